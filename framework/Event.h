#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace framework {

// One event of a control, with at most one handler: the owner connects the
// method named after the control and the event. Raising an event that has no
// handler does nothing and yields the result type's zero value (False for the
// Boolean events such as KeyDown or CellTextPaint).
template <class Signature>
class Event;

template <class R, class... Args>
class Event<R(Args...)> {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class F>
    void connect(F&& handler) { handler_ = std::forward<F>(handler); }
    void disconnect() { handler_ = nullptr; }
    bool isConnected() const { return static_cast<bool>(handler_); }

    R operator()(Args... args) const
    {
        if (!handler_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        // Copy first: a handler may replace itself (or close the owner) while it runs.
        auto handler = handler_;
        return handler(std::forward<Args>(args)...);
    }

private:
    std::function<R(Args...)> handler_;
};

// Binds a member function of an object that is owned through shared_ptr, so
// that an event arriving after the owner is gone does nothing.
template <class Owner, class R, class... Args>
std::function<R(Args...)> bindWeak(const std::shared_ptr<Owner>& owner, R (Owner::*method)(Args...))
{
    std::weak_ptr<Owner> weak = owner;
    return [weak, method](Args... args) -> R {
        if (auto self = weak.lock())
            return ((*self).*method)(std::forward<Args>(args)...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    };
}

} // namespace framework
