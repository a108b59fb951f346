/*
 * Makes autoreleased text objects through the engine's creation helper.
 */
#include "src/toolkit/utils/ZQString.h"

ZQString* ZQString::create(const std::string& text) { return eng::createAutoreleased<ZQString>(text); }
