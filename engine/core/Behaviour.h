// The base of every class attached to a scene object, with the hooks the runtime calls.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/routines/Routine.h"

namespace fizz {

class Runtime;
class Scene;
struct Time;

class Behaviour : public Object {
public:
    Behaviour() = default;
    ~Behaviour() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return gameObject_->transform(); }
    Scene& scene() const { return gameObject_->scene(); }
    Runtime& runtime() const { return *runtime_; }
    const Time& time() const;

    bool enabled() const { return enabledSelf_; }
    // Enabling or disabling runs the enabled or disabled hook when the object is active.
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return state_.hookEnabled; }

    // The name the type was registered under with the scene-file loader ("" if never registered).
    const std::string& TypeName() const;

    // Routines end when the object is deactivated or destroyed (not when only the behaviour is
    // disabled). Starting one on an inactive object logs a line and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Destroys this behaviour alone at the end of the frame.
    void Destroy();

protected:
    // Hooks, in the order written in ARCHITECTURE.md: created, enabled, started, frame, disabled, destroyed.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    // The frame hook. Private here so that no override calls this one: running it is how the
    // runtime learns that a behaviour has no frame hook, and the frame stops visiting it.
    virtual void Update();

    // Every flag below is written by the lifecycle alone.
    friend class Lifecycle;
    friend class GameObject;  // marks its behaviours gone when it goes
    struct State {
        bool created = false;      // Awake has run
        bool hookEnabled = false;  // OnEnable ran and OnDisable has not since
        bool started = false;
        bool startQueued = false;
        bool inFrameOrder = false;
        bool noFrameHook = false;  // Update is the one above
        bool destroying = false;
        uint64_t frameOrder = 0;   // when first enabled, 0 before
    };

    friend class RoutineScheduler;

    // The first line holds what a frame reads of every behaviour: the hook, the object, the
    // runtime (for the time: the object's own line need not be read for it) and the flags.
    GameObject* gameObject_ = nullptr;
    Runtime* runtime_ = nullptr;  // its object's scene's: an object changes scenes only within one runtime
    State state_;
    bool enabledSelf_ = true;
    uint32_t routineCount_ = 0;  // started and not yet collected; written by the scheduler
};

}  // namespace fizz
