/*
 * Creates patients through the shared factory templates, with or without a picture file.
 */
#include "src/game/common/SpritePatient.h"

SpritePatient* SpritePatient::create() { return eng::createAutoreleased<SpritePatient>(); }

SpritePatient* SpritePatient::create(const std::string& file) {
    return createWithPicture<SpritePatient>(file);
}
