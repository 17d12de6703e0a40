#pragma once
// Routines: operations that wait across frames, written as C++20 coroutines.
//
//   Routine SocialC::Sharez() {
//       share(...);
//       co_await nextFrame();
//   }
//
// The first step runs at once, in the frame that starts the routine; each
// `co_await nextFrame()` resumes in the following frame. A routine dies with its
// component and with nothing else: a scene load ends the routines of the components it
// destroys, while those of objects kept across scenes go on, as their delayed calls do.

#include <coroutine>
#include <exception>
#include <utility>

namespace wr {

class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    void resume() {
        if (!done()) handle_.resume();
    }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    std::coroutine_handle<promise_type> handle_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() { return {}; }

}  // namespace wr
