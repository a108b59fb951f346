/*
 * Holds just the factory, which hands out an autoreleased lobby layer.
 */
#include "src/game/lobby/LayerMoving.h"

LayerMoving* LayerMoving::create() { return eng::createAutoreleased<LayerMoving>(); }
