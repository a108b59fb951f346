#pragma once
// The treatment rotations of the three ward rooms: which disease the treatment room starts for a
// patient of that room. Game thread only.
class SpritePatient;

// The next entry of the record's room rotation (surgery, ENT, medicine), written into the record's
// disease index; the room's counter wraps after its last entry. A record whose disease index is
// already set keeps it and the counter is untouched; so does a record of any other room. Null: −1.
int takeDiseaseFromRotation(SpritePatient* record);
