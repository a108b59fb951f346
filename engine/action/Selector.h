#pragma once
// A timer callback with an identity: (target, member function) pairs compare equal when both are the
// same, so scheduling the same pair again finds the existing timer instead of adding a second one.
//
// The member pointer's bytes are the key (member pointers have no ordering and cannot be hashed, but
// they can be compared as bytes). Plain functions get an explicit key from the caller.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace eng {

class Selector {
public:
    using Function = std::function<void(float)>;

    Selector() = default;

    template <class T, class C>
    requires std::is_base_of_v<C, T> Selector(T* target, void (C::*member)(float))
        : m_function([target, member](float dt) { (target->*member)(dt); }), m_object(target) {
        static_assert(sizeof(member) <= sizeof(m_key), "member pointer larger than the key");
        std::memcpy(m_key.data(), &member, sizeof(member));
    }

    // A function whose identity is (object, id): equal pairs are the same callback.
    Selector(Function function, const void* object, uint64_t id)
        : m_function(std::move(function)), m_object(object) {
        std::memcpy(m_key.data(), &id, sizeof(id));
        m_key.back() = 1;  // member pointers leave the last byte 0, so an id never equals one
    }

    void operator()(float dt) const {
        if (m_function) m_function(dt);
    }
    explicit operator bool() const { return static_cast<bool>(m_function); }

    // Same callback: same object and same member (or id).
    bool operator==(const Selector& other) const {
        return m_object == other.m_object && m_key == other.m_key;
    }

    const void* object() const { return m_object; }

private:
    Function m_function;
    const void* m_object = nullptr;
    std::array<unsigned char, 2 * sizeof(void*) + 1> m_key{};
};

}  // namespace eng
