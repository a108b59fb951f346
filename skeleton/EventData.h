#pragma once
// A named event of a skeleton with its default values, and one firing of it from an animation.
#include <string>

namespace skel {

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct Event {
    const EventData* data = nullptr;
    float time = 0;  // within the animation
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

}  // namespace skel
