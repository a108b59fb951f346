#pragma once
// One callback slot of a toolkit node: a member function, called on the node's shared target.
//
// The target is kept by the node (ZQBase), not by the slot, because all slots of a node share it.
// The slot remembers the class its member belongs to, so that a slot whose member was bound for an
// earlier target is never called on an object of another class: call() then answers false and the
// caller skips it with a log line.
#include <functional>
#include <optional>
#include <type_traits>

#include "engine/base/Ref.h"

template <class Signature>
class ZQSlot;

template <class R, class... Args>
class ZQSlot<R(Args...)> {
public:
    ZQSlot() = default;

    // A null member empties the slot.
    template <class C>
    void bind(R (C::*member)(Args...)) {
        static_assert(std::is_polymorphic_v<C>, "a slot's class must be polymorphic (derive from eng::Ref)");
        if (!member) {
            m_call = nullptr;
            return;
        }
        m_call = [member](eng::Ref* target, Args... args) -> std::optional<Result> {
            C* object = dynamic_cast<C*>(target);
            if (!object) return std::nullopt;
            if constexpr (std::is_void_v<R>) {
                (object->*member)(args...);
                return Result{};
            } else {
                return Result{(object->*member)(args...)};
            }
        };
    }
    void clear() { m_call = nullptr; }
    bool isSet() const { return static_cast<bool>(m_call); }

    // Calls the member on target. Empty when the slot is empty, the target null or of another class.
    using Result = std::conditional_t<std::is_void_v<R>, bool, R>;
    std::optional<Result> call(eng::Ref* target, Args... args) const {
        if (!m_call || !target) return std::nullopt;
        return m_call(target, args...);
    }

private:
    std::function<std::optional<Result>(eng::Ref*, Args...)> m_call;
};
