// Runs the started routines of a runtime once per frame, after the frame hooks.
#include "engine/routines/RoutineScheduler.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Console.h"
#include "engine/core/Time.h"

namespace fizz {

void SetCurrentRoutineFrame(int64_t frame);

namespace {
constexpr double kTimeEpsilon = 1e-6;  // frame times are floats; 6 x (1/60) must reach 0.1

void DestroyChain(Routine::Handle h) {
    while (h) {
        Routine::Handle child = h.promise().child;
        h.destroy();
        h = child;
    }
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_) DestroyChain(e.root);
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    if (!routine.Valid()) return {};
    Entry entry{nextId_++, &owner, owner.Token(), routine.Release()};
    entries_.push_back(entry);
    ++owner.routineCount_;
    // The frame under way, not the last routine step's: a routine started by a frame hook of
    // frame N must not count frame N, whose routine step is still to come.
    frame_ = owner.time().frameCount;
    SetCurrentRoutineFrame(frame_);
    size_t index = entries_.size() - 1;
    Step(entries_[index], true, 0.0, 0.0);
    uint64_t id = entries_[index].id;
    return RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (auto& e : entries_) {
        if (e.id == handle.id) e.stopped = true;
    }
}

void RoutineScheduler::StopAllOf(const Behaviour& owner) {
    // Deactivating or unloading many objects asks this of every behaviour; most have none.
    if (owner.routineCount_ == 0) return;
    for (auto& e : entries_) {
        if (e.owner == &owner) e.stopped = true;
    }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& e : entries_) {
        if (e.id == handle.id) return !e.stopped && !e.root.done();
    }
    return false;
}

size_t RoutineScheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](const Entry& e) { return !e.stopped && !e.root.done(); }));
}

bool RoutineScheduler::CheckCondition(Entry& entry, const std::function<bool()>& condition) {
    // A throwing condition ends its routine as an error in the routine's body does.
    try {
        return condition();
    } catch (const std::exception& ex) {
        console_.Log(std::string("A routine stopped with an error in its wait condition: ") + ex.what());
    } catch (...) {
        console_.Log("A routine stopped with an unknown error in its wait condition");
    }
    entry.stopped = true;
    return false;
}

void RoutineScheduler::Step(Entry& entry, bool firstRun, double scaledDelta, double realDelta) {
    if (entry.stopped || !entry.ownerToken->alive) {
        entry.stopped = true;
        return;
    }
    // Find the innermost routine: that is the one waiting.
    Routine::Handle leaf = entry.root;
    Routine::Handle parent{};
    while (leaf.promise().child) {
        parent = leaf;
        leaf = leaf.promise().child;
    }
    auto& p = leaf.promise();
    bool ready = firstRun;
    if (!ready && p.waitSetFrame < frame_) {
        switch (p.wait) {
            case WaitKind::None:
            case WaitKind::NextFrame:
                ready = true;
                break;
            case WaitKind::ScaledSeconds:
                p.remaining -= scaledDelta;
                ready = p.remaining <= kTimeEpsilon;
                break;
            case WaitKind::RealSeconds:
                p.remaining -= realDelta;
                ready = p.remaining <= kTimeEpsilon;
                break;
            case WaitKind::Until:
                ready = !p.until || CheckCondition(entry, p.until);
                if (entry.stopped) return;
                break;
            case WaitKind::Child:
                ready = false;
                break;
        }
    }
    if (!ready) return;
    // Resume the leaf; when it finishes, its parent continues at once, and so on up the chain.
    entry.running = true;
    for (;;) {
        leaf.promise().wait = WaitKind::None;
        leaf.promise().until = nullptr;
        leaf.resume();
        if (leaf.promise().error) {
            try {
                std::rethrow_exception(leaf.promise().error);
            } catch (const std::exception& ex) {
                console_.Log(std::string("A routine stopped with an error: ") + ex.what());
            } catch (...) {
                console_.Log("A routine stopped with an unknown error");
            }
            entry.stopped = true;
            break;
        }
        if (entry.stopped || !entry.ownerToken->alive) {
            entry.stopped = true;
            break;
        }
        // A child awaited just now starts at once, up to its first wait.
        if (!leaf.done() && leaf.promise().wait == WaitKind::Child) {
            parent = leaf;
            leaf = leaf.promise().child;
            continue;
        }
        if (!leaf.done() || !parent) break;
        parent.promise().child = {};
        leaf.destroy();
        leaf = parent;
        parent = {};
        for (Routine::Handle h = entry.root; h && h != leaf; h = h.promise().child) parent = h;
    }
    entry.running = false;
}

void RoutineScheduler::Advance(int64_t frame, double scaledDelta, double realDelta) {
    frame_ = frame;
    SetCurrentRoutineFrame(frame);
    size_t count = entries_.size();  // routines started during this pass wait for the next frame
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].root.done()) continue;
        Step(entries_[i], false, scaledDelta, realDelta);
    }
    Collect();
}

void RoutineScheduler::Collect() {
    auto dead = [](const Entry& e) { return !e.running && (e.stopped || e.root.done()); };
    bool anyDead = false;
    for (auto& e : entries_) {
        if (dead(e)) {
            DestroyChain(e.root);
            e.root = {};
            if (e.ownerToken->alive) --e.owner->routineCount_;
            anyDead = true;
        }
    }
    // Most frames end no routine: the list is walked once then.
    if (!anyDead) return;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.root; }),
                   entries_.end());
}

}  // namespace fizz
