// Timed routines: coroutines owned by a behaviour that wait scaled or real seconds, one frame,
// a condition, or another routine.
#include "engine/routines/Routine.h"

namespace fizz {

namespace {
thread_local int64_t currentFrame = 0;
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
