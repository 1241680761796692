// Timed routines: coroutines owned by a behaviour that wait scaled or real seconds, one frame,
// a condition, or another routine.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/routines/Coroutine.h"

namespace fizz {

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, Until, Child };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double remaining = 0.0;
        int64_t waitSetFrame = -1;
        std::function<bool()> until;
        co::coroutine_handle<promise_type> child;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Frames come from a pool of freed frames of the same size class, so a routine started
        // again and again (a caller's loop, an effect per event) does not allocate each time.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine runs it as a child: the parent resumes when the child has finished.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    void await_suspend(Handle parent);
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// The frame number the scheduler is in, so that a wait set in frame F is first checked in F + 1.
int64_t CurrentRoutineFrame();

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0.0;
    std::function<bool()> until;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        auto& p = h.promise();
        p.wait = kind;
        p.remaining = std::isnan(seconds) ? 0.0 : seconds;  // a broken duration waits one frame, not forever
        p.until = std::move(until);
        p.waitSetFrame = CurrentRoutineFrame();
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the first frame in which the waited scaled time has accumulated.
inline detail::WaitAwaiter WaitSeconds(float seconds) { return {WaitKind::ScaledSeconds, seconds, {}}; }
// Like WaitSeconds, but on real time (runs on while the time scale is 0).
inline detail::WaitAwaiter WaitRealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds, {}}; }
inline detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0.0, {}}; }
// Checked once per frame from the next frame on.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {WaitKind::Until, 0.0, std::move(condition)};
}

// Identifies a started routine, to stop it.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace fizz
