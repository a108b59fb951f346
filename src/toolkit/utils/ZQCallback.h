#pragma once
// The receiver of a later platform answer: a target object and one of its members taking the answer's
// value and text. The bridge keeps the target retained while the answer is pending, so an answer that
// arrives after the asking node was removed still reaches a live object.
#include <functional>
#include <type_traits>

#include "engine/base/Ref.h"

class ZQCallback {
public:
    using Member = std::function<void(eng::Ref* target, int value, const char* text)>;

    ZQCallback() = default;

    template <class T, class C>
        requires std::is_base_of_v<eng::Ref, T> && std::is_base_of_v<C, T>
    ZQCallback(T* target, void (C::*member)(int value, const char* text)) : m_target(target) {
        if (target && member) {
            m_member = [member](eng::Ref* t, int value, const char* text) {
                (static_cast<T*>(t)->*member)(value, text);
            };
        }
    }

    eng::Ref* getTarget() const { return m_target; }
    // A target and a member.
    bool isSet() const { return m_target && m_member; }
    void operator()(int value, const char* text) const {
        if (isSet()) m_member(m_target, value, text);
    }

private:
    eng::Ref* m_target = nullptr;
    Member m_member;
};
