// Tweens and delayed calls: they animate a transform, an opacity, a camera size or any float over
// time with an ease, and run a completion callback. Advanced once per frame after the routines.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace fizz {

class Runtime;
class Transform;
class OpacityGroup;
class Label;
class Image;
class Tweens;

// A handle to a running tween; chain its setters right after making it. Setters on a tween
// that has ended (or whose Tweens is gone) do nothing.
class Tween {
public:
    Tween() = default;
    Tween& SetEase(Ease ease);
    // Only before the tween has begun; negative counts as 0.
    Tween& SetDelay(float seconds);
    Tween& OnComplete(std::function<void()> callback);
    // true: runs on real time, also while the time scale is 0.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Ends it quietly (no setter, no callback) once `owner` is gone, like a destroyed target.
    Tween& SetLink(const Object& owner);
    bool IsActive() const;
    // Ends it now; with complete, jumps to the end value and runs the completion callback.
    void Kill(bool complete = false);
    uint64_t id() const { return id_; }

private:
    friend class Tweens;
    Tween(Tweens* owner, std::shared_ptr<LifeToken> ownerLife, uint64_t id)
        : owner_(owner), ownerLife_(std::move(ownerLife)), id_(id) {}
    Tweens* Owner() const { return ownerLife_ && ownerLife_->alive ? owner_ : nullptr; }
    Tweens* owner_ = nullptr;
    std::shared_ptr<LifeToken> ownerLife_;
    uint64_t id_ = 0;
};

class Tweens {
public:
    explicit Tweens(Runtime& runtime);
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Each starts from the target's value when the tween begins (after its delay). Default ease OutQuad.
    Tween Move(Transform& target, glm::vec3 worldTo, float duration);
    Tween MoveLocal(Transform& target, glm::vec3 localTo, float duration);
    Tween Scale(Transform& target, glm::vec3 localScaleTo, float duration);
    // World rotation, the short way round; lands on exactly these Euler angles.
    Tween Rotate(Transform& target, glm::vec3 eulerDegreesTo, float duration);
    // Shakes the local position around where it is and returns there: amount, vibrato (shakes per
    // second), elasticity (0..1, clamped: how far it swings back past the rest position).
    Tween PunchPosition(Transform& target, glm::vec3 punch, float duration, int vibrato = 10,
                        float elasticity = 1.0f);
    Tween Fade(OpacityGroup& target, float alphaTo, float duration);
    Tween Fade(Label& target, float alphaTo, float duration);
    Tween Fade(Image& target, float alphaTo, float duration);
    // A float from a value to a value through a setter; `owner` (optional) ends it quietly when gone.
    Tween Float(float from, float to, float duration, std::function<void(float)> setter,
                const Object* owner = nullptr);
    // A camera's orthographic size through its setter (the camera type lives with the camera code).
    Tween OrthoSize(const Object& camera, std::function<float()> get, std::function<void(float)> set,
                    float to, float duration);
    // Calls back after the seconds have passed (scaled time unless ignoreTimeScale).
    Tween DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale = false);

    // Stops every tween and delayed call without completing them.
    void KillAll();
    size_t ActiveCount() const;

    // Tweens that exist when it is called move on; those made meanwhile (by callbacks) wait for
    // the next call. Callbacks may make and kill tweens, KillAll included.
    void Advance(float scaledDelta, float realDelta);

private:
    friend class Tween;
    struct Item;
    Item* Find(uint64_t id) const;
    Item& NewItem(int kind, float duration);
    Tween Handle(const Item& item);
    // Move, MoveLocal, Scale and Rotate: a transform towards a vector.
    Tween TransformTween(int kind, Transform& target, glm::vec3 to, float duration);
    void Step(Item& item, float delta);
    void Begin(Item& item);
    void Apply(Item& item, float eased);
    void Complete(Item& item);
    void Kill(Item& item, bool complete);
    bool TargetAlive(const Item& item) const;
    // Recycles ended items unless a callback is running (it may be one of theirs).
    void Settle();

    Runtime& runtime_;
    std::vector<std::unique_ptr<Item>> items_;  // ascending ids
    std::vector<std::unique_ptr<Item>> spare_;
    std::shared_ptr<LifeToken> life_;
    int busy_ = 0;
    uint64_t nextId_ = 1;
};

}  // namespace fizz
