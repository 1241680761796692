// Tweens and delayed calls: one flat list of items advanced in creation order, recycled through
// a spare list so steady play makes no allocation beyond the callbacks' own.
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

namespace {

// Frame times are floats: 60 steps of 1/60 must reach 1 second.
constexpr double kTweenTimeEpsilon = 1e-6;

// Unscoped with an int base because the header, which can't see this enum, passes kinds as plain
// int. The kind decides which target pointer and which from/to fields of an item hold anything, so
// a new kind needs its case in Begin, Apply and Complete; their default branches do nothing.
enum Kind : int {
    kMove,
    kMoveLocal,
    kScale,
    kRotate,
    kPunch,
    kFadeGroup,
    kFadeLabel,
    kFadeImage,
    kFloat,
    kOrtho,
    kDelay
};

// The fraction isn't clamped, so an elastic ease carries the value past its end: Mix(0, 10, 1.1)
// gives 11.
float Mix(float a, float b, float t) { return a + (b - a) * t; }
glm::vec3 Mix(glm::vec3 a, glm::vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

// An item's plain values, apart from what it owns (lives and callbacks): resetting an ended item
// assigns these in one go instead of building a whole fresh item, whose four callbacks and two
// lives cost more than the rest together (every payment ends a delayed call for each button).
struct TweenItemValues {
    // An ended item can stay in the list until Settle runs, so code that walks the list has to
    // look at the state first.
    enum class State { Running, Ended };

    uint64_t id = 0;
    int kind = kDelay;
    State state = State::Running;
    Ease ease = Ease::OutQuad;
    bool ignoreTimeScale = false;
    // Set when the delay has run out. Until then the from values aren't captured and SetDelay
    // still works.
    bool begun = false;
    double duration = 0.0;
    double delayLeft = 0.0;
    double elapsed = 0.0;

    // At most one of these is set, to match the kind. They own nothing, so targetLife must be
    // checked before one is followed.
    Transform* transform = nullptr;
    OpacityGroup* group = nullptr;
    Label* label = nullptr;
    Image* image = nullptr;

    glm::vec3 fromV{0.0f};
    // The end value for moves and scales, Euler degrees for a rotation, and for a punch the offset
    // added to fromV.
    glm::vec3 toV{0.0f};
    glm::quat fromQ{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat toQ{1.0f, 0.0f, 0.0f, 0.0f};
    float fromF = 0.0f;
    float toF = 0.0f;
    int punchSwings = 2;
    float elasticity = 1.0f;
};
static_assert(std::is_trivially_copyable_v<TweenItemValues>, "an item's plain values are reset by assignment");

// Held by unique_ptr, so an Item& stays valid when a callback makes a tween and the list's storage
// grows.
struct Tweens::Item : TweenItemValues {
    std::shared_ptr<LifeToken> targetLife;  // null: no target to outlive
    std::shared_ptr<LifeToken> linkLife;

    std::function<void(float)> setter;
    std::function<float()> getter;
    std::function<void()> action;  // a delayed call's callback
    std::function<void()> onComplete;

    // As a fresh item: every member added here is let go here too.
    void Reset() {
        // The cast assigns the plain part alone. The id returns to 0, which no running tween has,
        // since numbering starts at 1.
        static_cast<TweenItemValues&>(*this) = TweenItemValues{};
        targetLife.reset();
        linkLife.reset();
        setter = nullptr;
        getter = nullptr;
        action = nullptr;
        onComplete = nullptr;
    }
};

// --- the handle ---

Tween& Tween::SetEase(Ease ease) {
    // Both lookups can come back null: the owner when the Tweens is gone, the item when the tween
    // has ended. A stale handle therefore does nothing. Changing the ease midway takes effect at
    // the next step, from the time already elapsed.
    if (Tweens* t = Owner())
        if (auto* item = t->Find(id_)) item->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Replaces the remaining delay rather than adding to it. Not-a-number fails the comparison and
    // counts as 0.
    if (Tweens* t = Owner())
        if (auto* item = t->Find(id_); item && !item->begun)
            item->delayLeft = seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (Tweens* t = Owner())
        if (auto* item = t->Find(id_)) item->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    if (Tweens* t = Owner())
        if (auto* item = t->Find(id_)) item->ignoreTimeScale = ignoreTimeScale;
    return *this;
}

Tween& Tween::SetLink(const Object& owner) {
    // Kept apart from the target's life, so a linked tween ends when either one is gone. A second
    // link replaces the first.
    if (Tweens* t = Owner())
        if (auto* item = t->Find(id_)) item->linkLife = owner.Token();
    return *this;
}

// A tween still waiting out its delay counts as active; one running its own completion callback
// does not, as Complete marks it ended first.
bool Tween::IsActive() const {
    Tweens* t = Owner();
    return t && t->Find(id_) != nullptr;
}

void Tween::Kill(bool complete) {
    if (Tweens* t = Owner())
        if (auto* item = t->Find(id_)) t->Kill(*item, complete);
}

// --- the list ---

Tweens::Tweens(Runtime& runtime) : runtime_(runtime), life_(std::make_shared<LifeToken>()) {}

// Handles that outlive this object share the token, so from here on their Owner() is null. Pending
// tweens are dropped without completing.
Tweens::~Tweens() { life_->End(); }

// The binary search relies on ascending ids: NewItem appends rising ones and Settle keeps the
// order.
Tweens::Item* Tweens::Find(uint64_t id) const {
    auto it =
        std::lower_bound(items_.begin(), items_.end(), id,
                         [](const std::unique_ptr<Item>& item, uint64_t key) { return item->id < key; });
    if (it == items_.end() || (*it)->id != id || (*it)->state != Item::State::Running) return nullptr;
    return it->get();
}

Tweens::Item& Tweens::NewItem(int kind, float duration) {
    std::unique_ptr<Item> item;
    if (!spare_.empty()) {
        item = std::move(spare_.back());
        spare_.pop_back();
    } else {
        item = std::make_unique<Item>();
    }
    // A recycled item gets a new id, so an old handle to its former tween finds nothing instead of
    // steering the new one.
    item->id = nextId_++;
    item->kind = kind;
    item->duration = duration > 0.0f ? duration : 0.0;  // also not-a-number: ends on its first advance
    items_.push_back(std::move(item));
    return *items_.back();
}

Tween Tweens::Handle(const Item& item) { return Tween(this, life_, item.id); }

Tween Tweens::TransformTween(int kind, Transform& target, glm::vec3 to, float duration) {
    // The start value isn't read here. Begin reads it after the delay, so a tween delayed behind
    // another starts from where that one left the target.
    Item& item = NewItem(kind, duration);
    item.transform = &target;
    item.targetLife = TokenOf(&target);
    item.toV = to;
    return Handle(item);
}

Tween Tweens::Move(Transform& target, glm::vec3 worldTo, float duration) {
    return TransformTween(kMove, target, worldTo, duration);
}

Tween Tweens::MoveLocal(Transform& target, glm::vec3 localTo, float duration) {
    return TransformTween(kMoveLocal, target, localTo, duration);
}

Tween Tweens::Scale(Transform& target, glm::vec3 localScaleTo, float duration) {
    return TransformTween(kScale, target, localScaleTo, duration);
}

Tween Tweens::Rotate(Transform& target, glm::vec3 eulerDegreesTo, float duration) {
    return TransformTween(kRotate, target, eulerDegreesTo, duration);
}

Tween Tweens::PunchPosition(Transform& target, glm::vec3 punch, float duration, int vibrato,
                            float elasticity) {
    Item& item = NewItem(kPunch, duration);
    item.transform = &target;
    item.targetLife = TokenOf(&target);
    item.toV = punch;
    // Out and back at least once, however short or slow the shake.
    double swings = static_cast<double>(vibrato) * item.duration;
    // Vibrato 10 over 0.5 s gives 5 swings; over 0.1 s it would give 1 and is raised to 2. The cap
    // keeps the cast within int range.
    item.punchSwings = swings > 2.0 ? static_cast<int>(std::min(swings, 1e6)) : 2;
    item.elasticity = elasticity > 0.0f ? std::min(elasticity, 1.0f) : 0.0f;
    return Handle(item);
}

Tween Tweens::Fade(OpacityGroup& target, float alphaTo, float duration) {
    Item& item = NewItem(kFadeGroup, duration);
    item.group = &target;
    item.targetLife = TokenOf(&target);
    item.toF = alphaTo;
    return Handle(item);
}

Tween Tweens::Fade(Label& target, float alphaTo, float duration) {
    Item& item = NewItem(kFadeLabel, duration);
    item.label = &target;
    item.targetLife = TokenOf(&target);
    item.toF = alphaTo;
    return Handle(item);
}

Tween Tweens::Fade(Image& target, float alphaTo, float duration) {
    Item& item = NewItem(kFadeImage, duration);
    item.image = &target;
    item.targetLife = TokenOf(&target);
    item.toF = alphaTo;
    return Handle(item);
}

Tween Tweens::Float(float from, float to, float duration, std::function<void(float)> setter,
                    const Object* owner) {
    Item& item = NewItem(kFloat, duration);
    // The caller supplies the start, so Begin has nothing to read for this kind.
    item.fromF = from;
    item.toF = to;
    item.setter = std::move(setter);
    // Without an owner the token stays null, which TargetAlive takes as alive.
    if (owner) item.targetLife = owner->Token();
    return Handle(item);
}

Tween Tweens::OrthoSize(const Object& camera, std::function<float()> get, std::function<void(float)> set,
                        float to, float duration) {
    Item& item = NewItem(kOrtho, duration);
    item.getter = std::move(get);
    item.setter = std::move(set);
    item.targetLife = camera.Token();
    item.toF = to;
    return Handle(item);
}

Tween Tweens::DelayedCall(float seconds, std::function<void()> callback, bool ignoreTimeScale) {
    // The wait is the item's duration, not its delay, so the call fires through Complete like a
    // finished tween. SetDelay adds to it: 1 s with a delay of 0.5 s fires after 1.5 s.
    Item& item = NewItem(kDelay, seconds);
    item.action = std::move(callback);
    item.ignoreTimeScale = ignoreTimeScale;
    return Handle(item);
}

size_t Tweens::ActiveCount() const {
    return static_cast<size_t>(
        std::count_if(items_.begin(), items_.end(),
                      [](const std::unique_ptr<Item>& item) { return item->state == Item::State::Running; }));
}

void Tweens::KillAll() {
    // Marking is enough even inside a callback: Advance skips ended items, and the outermost pass
    // recycles them.
    for (auto& item : items_) item->state = Item::State::Ended;
    Settle();
}

void Tweens::Settle() {
    // Compacting now would shift the indexes Advance is walking and could reset the item whose
    // callback is running. Nested calls count up, so the work waits for the outermost one.
    if (busy_ > 0) return;
    size_t kept = 0;
    const size_t firstEnded = spare_.size();  // the items ended since the last call go after it
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->state == Item::State::Running) {
            // Running items slide towards the front in their old order. With 1 running, 2 ended
            // and 3 running, item 3 moves into slot 1 and kept ends at 2.
            if (kept != i) items_[kept] = std::move(items_[i]);
            ++kept;
        } else {
            spare_.push_back(std::move(items_[i]));
        }
    }
    // Cuts off the null pointers left by the moves, which Find would follow if a released capture
    // called back into this list.
    items_.resize(kept);
    // Their callbacks' captures are released only once the list is whole again.
    for (size_t i = firstEnded; i < spare_.size(); ++i) spare_[i]->Reset();
}

// --- running ---

namespace {

// A callback that throws ends its tween's work for this call, not the frame.
template <class F>
void Guarded(Runtime& runtime, F&& call) {
    try {
        call();
    } catch (const std::exception& ex) {
        runtime.console().Log(std::string("A tween callback stopped with an error: ") + ex.what());
    } catch (...) {
        runtime.console().Log("A tween callback stopped with an unknown error");
    }
}

// The punch's offset (in units of the punch) at progress p: swings alternate out and back past
// rest (scaled by the elasticity), each smaller than the one before, the last ending at rest.
float PunchOffset(float p, int swings, float elasticity) {
    if (!(p > 0.0f) || p >= 1.0f) return 0.0f;
    // The offset at the end of swing k. With 5 swings and elasticity 1 the keys are 1, -0.8, 0.6,
    // -0.4 and 0; with elasticity 0 the backward ones stop at rest.
    auto key = [&](int k) -> float {
        if (k <= 0 || k >= swings) return 0.0f;
        float amplitude = static_cast<float>(swings - k + 1) / static_cast<float>(swings);
        return (k % 2 == 1) ? amplitude : -amplitude * elasticity;
    };
    float u = p * static_cast<float>(swings);
    // Rounding can bring u up to swings itself; the limit keeps k + 1 within the last key.
    int k = std::min(static_cast<int>(u), swings - 1);
    float s = u - static_cast<float>(k);
    // Smoothstep has no slope at either end, so the motion slows into each turn. For p = 0.3 and 5
    // swings, u is 1.5, halfway from 1 to -0.8, which gives 0.1.
    float smooth = s * s * (3.0f - 2.0f * s);
    return Mix(key(k), key(k + 1), smooth);
}

}  // namespace

bool Tweens::TargetAlive(const Item& item) const {
    return (!item.targetLife || item.targetLife->alive) && (!item.linkLife || item.linkLife->alive);
}

void Tweens::Advance(float scaledDelta, float realDelta) {
    // Holds off recycling for the whole pass, so indexes and item references stay good while
    // callbacks make or kill tweens.
    ++busy_;
    size_t count = items_.size();  // made during this pass: they wait for the next one
    for (size_t i = 0; i < count && i < items_.size(); ++i) {
        Item& item = *items_[i];
        if (item.state != Item::State::Running) continue;
        Step(item, item.ignoreTimeScale ? realDelta : scaledDelta);
    }
    --busy_;
    Settle();
}

void Tweens::Step(Item& item, float delta) {
    // Checked before the raw target pointers are used. The item ends with no end value written and
    // no callback run.
    if (!TargetAlive(item)) {
        item.state = Item::State::Ended;
        return;
    }
    // Negative or not-a-number time counts as 0. The step still goes on, so a tween of no duration
    // and no delay completes even while scaled time stands still.
    double step = delta > 0.0f ? static_cast<double>(delta) : 0.0;
    if (!item.begun) {
        item.delayLeft -= step;
        if (item.delayLeft > kTweenTimeEpsilon) return;
        // With 0.010 s of delay left and a 0.016 s frame, 0.006 s goes to the tween. A remainder
        // within the epsilon gives 0.
        step = std::max(0.0, -item.delayLeft);  // the part of the frame after the delay counts
        Begin(item);
        // Begin may have called a getter, which could have killed this tween or destroyed its
        // target.
        if (item.state != Item::State::Running || !TargetAlive(item)) {
            item.state = Item::State::Ended;
            return;
        }
    }
    item.elapsed += step;
    // Past this test the duration is above 0, so the division below is sound.
    if (item.elapsed + kTweenTimeEpsilon >= item.duration) {
        Complete(item);
        return;
    }
    Apply(item, EvaluateEase(item.ease, static_cast<float>(item.elapsed / item.duration)));
}

void Tweens::Begin(Item& item) {
    item.begun = true;
    switch (item.kind) {
        case kMove:
            item.fromV = item.transform->position();
            break;
        case kMoveLocal:
        case kPunch:
            item.fromV = item.transform->localPosition();
            break;
        case kScale:
            item.fromV = item.transform->localScale();
            break;
        case kRotate: {
            // The transform's own Euler convention gives the end rotation.
            Transform& t = *item.transform;
            // The target is turned to the end angles just long enough to read them as a
            // quaternion, then put back. A quaternion drops full turns, so 370 degrees is
            // approached as 10; Complete then sets the angles as given.
            item.fromQ = t.rotation();
            t.SetEulerAngles(item.toV);
            item.toQ = t.rotation();
            t.SetRotation(item.fromQ);
            break;
        }
        case kFadeGroup:
            item.fromF = item.group->alpha;
            break;
        case kFadeLabel:
            item.fromF = item.label->color.w;
            break;
        case kFadeImage:
            item.fromF = item.image->color.w;
            break;
        case kOrtho:
            // If there is no getter, or it throws, the start stays 0.
            if (item.getter) Guarded(runtime_, [&] { item.fromF = item.getter(); });
            break;
        default:
            break;
    }
}

void Tweens::Apply(Item& item, float e) {
    switch (item.kind) {
        case kMove:
            item.transform->SetPosition(Mix(item.fromV, item.toV, e));
            break;
        case kMoveLocal:
            item.transform->SetLocalPosition(Mix(item.fromV, item.toV, e));
            break;
        case kScale:
            item.transform->SetLocalScale(Mix(item.fromV, item.toV, e));
            break;
        case kRotate:
            item.transform->SetRotation(glm::slerp(item.fromQ, item.toQ, e));
            break;
        case kPunch: {
            // An ease that overshoots is held at 0 or 1, where the punch offset is zero.
            float clamped = std::clamp(e, 0.0f, 1.0f);
            item.transform->SetLocalPosition(
                item.fromV + item.toV * PunchOffset(clamped, item.punchSwings, item.elasticity));
            break;
        }
        case kFadeGroup:
            item.group->alpha = Mix(item.fromF, item.toF, e);
            break;
        case kFadeLabel:
            item.label->color.w = Mix(item.fromF, item.toF, e);
            break;
        case kFadeImage:
            item.image->color.w = Mix(item.fromF, item.toF, e);
            break;
        case kFloat:
        case kOrtho:
            if (item.setter) {
                float value = Mix(item.fromF, item.toF, e);
                Guarded(runtime_, [&] { item.setter(value); });
            }
            break;
        default:
            break;
    }
}

void Tweens::Complete(Item& item) {
    // Ended before any callback runs, so a callback that kills its own tween finds nothing and
    // can't complete it twice. Callers keep busy_ raised, so the item isn't recycled meanwhile.
    item.state = Item::State::Ended;
    // Exactly the end value, not the last eased step.
    switch (item.kind) {
        case kMove:
            item.transform->SetPosition(item.toV);
            break;
        case kMoveLocal:
            item.transform->SetLocalPosition(item.toV);
            break;
        case kScale:
            item.transform->SetLocalScale(item.toV);
            break;
        case kRotate:
            item.transform->SetEulerAngles(item.toV);
            break;
        case kPunch:
            // fromV is captured in Begin. Completing a punch still in its delay must leave the
            // target alone, or it would jump to the zero position.
            if (item.begun) item.transform->SetLocalPosition(item.fromV);
            break;
        case kFadeGroup:
            item.group->alpha = item.toF;
            break;
        case kFadeLabel:
            item.label->color.w = item.toF;
            break;
        case kFadeImage:
            item.image->color.w = item.toF;
            break;
        case kFloat:
        case kOrtho:
            if (item.setter) Guarded(runtime_, [&] { item.setter(item.toF); });
            break;
        default:
            break;
    }
    // Moved out first: a callback may make tweens that reuse this item.
    auto action = std::move(item.action);
    auto onComplete = std::move(item.onComplete);
    // Guarded separately, so a delayed call that throws still gets its completion callback.
    if (action) Guarded(runtime_, action);
    if (onComplete) Guarded(runtime_, onComplete);
}

void Tweens::Kill(Item& item, bool complete) {
    // With the target or link gone there is nothing to write to, so even a completing kill ends
    // quietly. Settle may recycle the item, which must not be used after it.
    if (!complete || !TargetAlive(item)) {
        item.state = Item::State::Ended;
        Settle();
        return;
    }
    // A kill can come from outside Advance, where nothing else would stop a callback's own kills
    // from recycling this item.
    ++busy_;
    Complete(item);
    --busy_;
    Settle();
}

}  // namespace fizz
