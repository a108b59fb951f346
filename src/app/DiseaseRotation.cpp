/*
 * Picks a disease for a patient by stepping through the fixed order of the patient's room. Each of
 * the three ward rooms has its own global counter, so patients of one room do not move the
 * rotation of another.
 */
#include "src/app/DiseaseRotation.h"

#include <array>

#include "src/game/common/GameState.h"
#include "src/game/common/GameTypes.h"
#include "src/game/common/SpritePatient.h"

namespace {
// Steps the caller's counter in place and returns the entry it lands on. With three entries, a
// counter of −1 yields entries 0, 1, 2 and then 0 again; a counter outside the table also restarts
// at entry 0, so the index stays in range.
template <size_t N>
int advance(int& counter, const std::array<int, N>& order) {
    // The counter names the entry used last; past the last entry it starts again.
    if (counter >= static_cast<int>(N) - 1 || counter < -1) counter = -1;
    ++counter;
    return order[static_cast<size_t>(counter)];
}
}  // namespace

int takeDiseaseFromRotation(SpritePatient* record) {
    if (!record) return -1;
    // Only −1 counts as not yet chosen. Asking again for the same record therefore repeats the
    // first answer instead of using up another entry.
    if (record->getDiseaseIndex() != -1) return record->getDiseaseIndex();
    int disease = -1;
    switch (record->getRoomType()) {
        case CLICK_SURGERY_ROOM:
            disease = advance(g_lastSurgeryIndex, SURGERY_DISEASE_ORDER);
            break;
        case CLICK_ENT_ROOM:
            disease = advance(g_lastEntIndex, ENT_DISEASE_ORDER);
            break;
        case CLICK_MEDICINE_ROOM:
            disease = advance(g_lastMedicineIndex, MEDICINE_DISEASE_ORDER);
            break;
        default:
            return -1;
    }
    record->setDiseaseIndex(disease);
    return disease;
}
