#pragma once
// What travels with a touch callback besides the touches. Nothing yet: the toolkit carries its own
// event records, and the slot keeps delegate signatures stable if the engine ever needs to add one.

namespace eng {

class Event {};

}  // namespace eng
