// Timed routines: coroutines owned by a behaviour that wait scaled or real seconds, one frame,
// a condition, or another routine.
#include "engine/routines/Routine.h"

#include <new>

namespace fizz {

namespace {
thread_local int64_t currentFrame = 0;

// Freed coroutine frames, kept by size class (multiples of kFrameGrain up to kPooledFrameMax)
// for the next routine of that class. Per thread, as the scheduler is; a thread gives its
// frames back when it ends.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kPooledFrameMax = 2048;
constexpr std::size_t kFrameClasses = kPooledFrameMax / kFrameGrain;

struct FreeFrame {
    FreeFrame* next;
};

struct FramePool {
    FreeFrame* free[kFrameClasses] = {};
    ~FramePool() {
        for (FreeFrame*& head : free) {
            while (head) ::operator delete(std::exchange(head, head->next));
        }
    }
};
thread_local FramePool framePool;

std::size_t FrameClass(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain - 1; }
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (size == 0 || size > kPooledFrameMax) return ::operator new(size);
    const std::size_t c = FrameClass(size);
    if (FreeFrame* frame = framePool.free[c]) {
        framePool.free[c] = frame->next;
        return frame;
    }
    return ::operator new((c + 1) * kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    if (size == 0 || size > kPooledFrameMax) {
        ::operator delete(frame);
        return;
    }
    const std::size_t c = FrameClass(size);
    framePool.free[c] = new (frame) FreeFrame{framePool.free[c]};
}

int64_t CurrentRoutineFrame() { return currentFrame; }
void SetCurrentRoutineFrame(int64_t frame) { currentFrame = frame; }

void Routine::await_suspend(Handle parent) {
    auto& p = parent.promise();
    p.wait = WaitKind::Child;
    p.child = Release();
    p.waitSetFrame = currentFrame;
}

}  // namespace fizz
