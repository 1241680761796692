// The lifecycle rules and their queues; ARCHITECTURE.md states the order and
// tests/engine/core/LifecycleTest.cpp pins it.
#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace fizz {

namespace {
// By index and with a liveness check: a hook may add or destroy behaviours.
template <class F>
void ForEachBehaviour(GameObject& o, F&& f) {
    for (size_t i = 0; i < o.behaviours().size(); ++i) {
        Behaviour* b = o.behaviours()[i].get();
        if (b && b->IsAlive()) f(*b);
    }
}

// Counts a nesting level for as long as it lives, also when a hook throws.
struct Nesting {
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;
    int& depth_;
};
}  // namespace

// A subtree list borrowed for one walk and handed back (emptied, capacity kept) when it ends.
class ScratchLease {
public:
    ScratchLease(std::deque<std::vector<Ref<GameObject>>>& lists, size_t& depth) : depth_(depth) {
        if (depth_ == lists.size()) lists.emplace_back();
        list_ = &lists[depth_++];
        list_->clear();
    }
    ~ScratchLease() {
        list_->clear();  // lets go of the objects' tokens
        --depth_;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    std::vector<Ref<GameObject>>& list() { return *list_; }

private:
    size_t& depth_;
    std::vector<Ref<GameObject>>* list_;
};

bool Lifecycle::Live(const GameObject& object) {
    return object.scene().live_ && object.scene().constructing_ == 0;
}

// --- single behaviours ---

void Lifecycle::Create(Behaviour& b) {
    if (b.state_.created || b.state_.destroying) return;
    b.state_.created = true;
    b.Awake();
}

void Lifecycle::Enable(Behaviour& b) {
    auto& s = b.state_;
    if (!s.created || !b.enabledSelf_ || s.hookEnabled || s.destroying) return;
    if (!b.gameObject().activeInHierarchy()) return;
    s.hookEnabled = true;
    AddToFrameOrder(b);
    if (!s.started) QueueStart(b);
    b.OnEnable();
}

void Lifecycle::Disable(Behaviour& b, bool endRoutines) {
    if (b.state_.hookEnabled) {
        b.state_.hookEnabled = false;
        UpdateFrameEntry(b);
        frameOrderDirty_ = true;
        b.OnDisable();
    }
    if (endRoutines) runtime_.routines().StopAllOf(b);
}

void Lifecycle::QueueStart(Behaviour& b) {
    if (b.state_.startQueued) return;
    b.state_.startQueued = true;
    pendingStarts_.push_back({&b, b.Token()});
}

void Lifecycle::AddToFrameOrder(Behaviour& b) {
    auto& s = b.state_;
    if (s.noFrameHook) return;
    if (s.inFrameOrder) {
        UpdateFrameEntry(b);  // disabled and enabled again before its entry went
        return;
    }
    s.inFrameOrder = true;
    const bool runs = s.hookEnabled && s.started;
    const bool stays = s.hookEnabled;
    if (s.frameOrder == 0) {
        s.frameOrder = nextOrder_++;
        frameOrder_.push_back({&b, s.frameOrder, runs, false, stays});
        return;
    }
    // Enabled again: back in its place, the order of first enabling.
    auto it = std::lower_bound(frameOrder_.begin(), frameOrder_.end(), s.frameOrder,
                               [](const FrameEntry& e, uint64_t order) { return e.order < order; });
    size_t at = static_cast<size_t>(it - frameOrder_.begin());
    frameOrder_.insert(it, {&b, s.frameOrder, runs, false, stays});
    if (frameCursor_ != SIZE_MAX && at <= frameCursor_) ++frameCursor_;
}

Lifecycle::FrameEntry* Lifecycle::FrameEntryOf(const Behaviour& b) {
    if (!b.state_.inFrameOrder) return nullptr;
    auto it = std::lower_bound(frameOrder_.begin(), frameOrder_.end(), b.state_.frameOrder,
                               [](const FrameEntry& e, uint64_t order) { return e.order < order; });
    return it != frameOrder_.end() && it->behaviour == &b && !it->gone ? &*it : nullptr;
}

void Lifecycle::UpdateFrameEntry(const Behaviour& b) {
    if (FrameEntry* e = FrameEntryOf(b)) {
        const auto& s = b.state_;
        e->runs = s.hookEnabled && s.started && !s.noFrameHook;
        e->stays = s.hookEnabled && !s.noFrameHook;
    }
}

void Lifecycle::MarkBehaviourDead(Behaviour& b) {
    if (FrameEntry* e = FrameEntryOf(b)) {
        e->runs = false;
        e->gone = true;
        e->stays = false;
    }
    b.MarkDead();
}

// --- what objects and behaviours ask for ---

void Lifecycle::Attach(GameObject& object, std::unique_ptr<Behaviour> behaviour) {
    ++appearances_;
    Behaviour* b = behaviour.get();
    b->gameObject_ = &object;
    b->runtime_ = &object.scene().runtime();
    object.behaviours_.push_back(std::move(behaviour));
    if (Live(object) && object.activeInHierarchy()) {
        Create(*b);
        Enable(*b);
    }
}

void Lifecycle::SetEnabled(Behaviour& b, bool value) {
    b.enabledSelf_ = value;
    if (!b.state_.created || !Live(b.gameObject())) return;
    if (value) Enable(b);
    else Disable(b, false);
}

void Lifecycle::SetActive(GameObject& object, bool value) {
    if (object.activeSelf_ == value) return;
    bool was = object.activeInHierarchy();
    object.activeSelf_ = value;
    HierarchyActiveChanged(object, was);
}

void Lifecycle::HierarchyActiveChanged(GameObject& object, bool wasActiveInHierarchy) {
    ++appearances_;  // counted on scenes not yet live too: a look-up reads every scene's objects
    if (!Live(object)) return;
    bool now = object.activeInHierarchy();
    if (now && !wasActiveInHierarchy) ActivateSubtree(object);
    else if (!now && wasActiveInHierarchy) DeactivateSubtree(object);
}

void Lifecycle::Destroy(GameObject& object) {
    if (object.destroying_ || !object.IsAlive()) return;
    object.destroying_ = true;
    destroyObjects_.emplace_back(&object);
}

void Lifecycle::Destroy(Behaviour& b) {
    if (b.state_.destroying || !b.IsAlive()) return;
    b.state_.destroying = true;
    destroyBehaviours_.emplace_back(&b);
}

bool Lifecycle::IsDestroying(const Behaviour& b) const { return b.state_.destroying; }

void Lifecycle::Instantiated(GameObject& root) {
    if (Live(root) && root.activeInHierarchy()) ActivateSubtree(root);
}

// --- subtrees and scenes ---

void Lifecycle::ActivateSubtree(GameObject& root) {
    ScratchLease lease(scratch_, scratchDepth_);
    CollectSubtree(root, lease.list());
    for (auto& ref : lease.list()) {
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        ForEachBehaviour(*o, [this](Behaviour& b) {
            Create(b);
            Enable(b);
        });
    }
}

void Lifecycle::DeactivateSubtree(GameObject& root) {
    ScratchLease lease(scratch_, scratchDepth_);
    CollectSubtree(root, lease.list());
    for (auto& ref : lease.list()) {
        if (GameObject* o = ref.get()) ForEachBehaviour(*o, [this](Behaviour& b) { Disable(b, true); });
    }
}

void Lifecycle::RunLoadHooks(Scene& scene) {
    ScratchLease lease(scratch_, scratchDepth_);
    auto& objects = lease.list();
    for (GameObject* r : scene.roots()) CollectSubtree(*r, objects);
    scene.live_ = true;
    for (auto& ref : objects) {
        if (GameObject* o = ref.get(); o && o->activeInHierarchy()) ForEachBehaviour(*o, [this](Behaviour& b) { Create(b); });
    }
    for (auto& ref : objects) {
        if (GameObject* o = ref.get(); o && o->activeInHierarchy()) ForEachBehaviour(*o, [this](Behaviour& b) { Enable(b); });
    }
    // Objects marked "keep" move to the kept objects now that they are live.
    objects.clear();
    for (GameObject* r : scene.roots()) objects.emplace_back(r);
    for (auto& ref : objects) {
        if (GameObject* r = ref.get(); r && r->keepRequested_) r->KeepAcrossLoads();
    }
}

void Lifecycle::Unload(Scene& scene) {
    {
        ScratchLease lease(scratch_, scratchDepth_);
        for (GameObject* r : scene.roots()) lease.list().emplace_back(r);
        for (auto& ref : lease.list()) {
            if (GameObject* r = ref.get(); r && r->activeInHierarchy()) DeactivateSubtree(*r);
        }
        lease.list().clear();
        for (GameObject* r : scene.roots()) lease.list().emplace_back(r);
        for (auto& ref : lease.list()) {
            if (GameObject* r = ref.get()) Destroy(*r);
        }
    }
    FlushDestroys();
    CompactLists();
}

// --- the frame's stages ---

void Lifecycle::RunPendingStarts() {
    size_t count = pendingStarts_.size();  // started hooks queued meanwhile run next frame
    for (size_t i = 0; i < count && i < pendingStarts_.size(); ++i) {
        Entry e = pendingStarts_[i];
        if (!e.token->alive) continue;
        auto& s = e.behaviour->state_;
        s.startQueued = false;
        if (s.started) continue;
        if (!s.hookEnabled) continue;  // queued again when next enabled
        s.started = true;
        UpdateFrameEntry(*e.behaviour);
        e.behaviour->Start();
    }
    pendingStarts_.erase(pendingStarts_.begin(),
                         pendingStarts_.begin() + static_cast<long>(std::min(count, pendingStarts_.size())));
}

namespace {
// Asks for `lines` cache lines from `at` on.
void PrefetchVisitLines(const void* at, int lines) {
    const char* p = static_cast<const char*>(at);
    for (int k = 0; k < lines; ++k) __builtin_prefetch(p + 64 * k);
}
}  // namespace

void Lifecycle::RunFrameHooks() {
    // Behaviours first enabled during this pass wait for the next frame; one enabled again takes
    // its old place and runs if that place is still ahead.
    // The cursor lives in a local between hooks; a hook sees it in frameCursor_, where an entry
    // added ahead of it moves it on.
    const uint64_t limit = nextOrder_;
    frameCursor_ = 0;
    for (size_t i = 0; i < frameOrder_.size(); ++i) {
        const FrameEntry& e = frameOrder_[i];
        if (e.order >= limit) break;
        if (!e.runs) continue;
        Behaviour* b = e.behaviour;
        // Each behaviour is on lines of its own, and with many rooms they no longer stay in the
        // cache from one frame to the next: the next one's first two lines (its hook and what
        // its hook reads first) are asked for while this one runs. Only a hint, a gone entry's
        // freed address included: a prefetch reads nothing.
        if (i + 1 < frameOrder_.size()) PrefetchVisitLines(frameOrder_[i + 1].behaviour, 2);
        frameCursor_ = i;
        b->Update();  // may add entries and so move the list
        i = frameCursor_;
        if (FrameEntry& ran = frameOrder_[i]; !ran.gone && b->state_.noFrameHook) {
            ran.runs = false;
            ran.stays = false;
            frameOrderDirty_ = true;
        }
    }
    frameCursor_ = SIZE_MAX;
}

void Lifecycle::DestroyBehaviourNow(Behaviour& b) {
    Disable(b, true);
    if (b.state_.created) b.OnDestroy();
    MarkBehaviourDead(b);
    auto& list = b.gameObject().behaviours_;
    list.erase(std::remove_if(list.begin(), list.end(), [&b](auto& p) { return p.get() == &b; }), list.end());
}

void Lifecycle::DestroyObjectNow(GameObject& o) {
    if (o.activeInHierarchy() && Live(o)) DeactivateSubtree(o);
    {
        ScratchLease lease(scratch_, scratchDepth_);
        auto& subtree = lease.list();
        CollectSubtree(o, subtree);
        for (auto& ref : subtree) {
            GameObject* s = ref.get();
            if (!s) continue;
            for (size_t i = 0; i < s->behaviours_.size(); ++i) {
                Behaviour* b = s->behaviours_[i].get();
                if (!b->IsAlive()) continue;
                b->state_.destroying = true;
                runtime_.routines().StopAllOf(*b);
                if (b->state_.created) b->OnDestroy();
            }
        }
        for (auto& ref : subtree) {
            GameObject* s = ref.get();
            if (!s) continue;
            for (auto& b : s->behaviours_) MarkBehaviourDead(*b);
            s->MarkDead();
        }
    }
    Scene& scene = o.scene();
    if (Transform* p = o.transform().parent()) {
        p->RemoveChild(&o.transform());
        o.transform().parent_ = nullptr;
    }
    auto owned = scene.TakeOwnership(&o);
    // Freed here; references hold only the token.
}

void Lifecycle::FlushDestroys() {
    Nesting nesting(flushDepth_);
    // The outermost pass reuses its lists; a pass nested inside a destroyed hook (a scene unload
    // it asked for outside a frame) takes its own.
    std::vector<Ref<Behaviour>> nestedBehaviours;
    std::vector<Ref<GameObject>> nestedObjects;
    auto& behaviours = flushDepth_ == 1 ? flushingBehaviours_ : nestedBehaviours;
    auto& objects = flushDepth_ == 1 ? flushingObjects_ : nestedObjects;
    while (!destroyObjects_.empty() || !destroyBehaviours_.empty()) {
        frameOrderDirty_ = true;
        behaviours.clear();
        std::swap(behaviours, destroyBehaviours_);
        for (auto& ref : behaviours) {
            if (Behaviour* b = ref.get()) DestroyBehaviourNow(*b);
        }
        behaviours.clear();
        objects.clear();
        std::swap(objects, destroyObjects_);
        for (auto& ref : objects) {
            if (GameObject* o = ref.get()) DestroyObjectNow(*o);
        }
        objects.clear();
    }
}

void Lifecycle::CompactLists() {
    auto dead = [](const Entry& e) { return !e.token->alive; };
    pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(), dead), pendingStarts_.end());
    if (!frameOrderDirty_ || frameCursor_ != SIZE_MAX) return;
    frameOrderDirty_ = false;
    auto out = [](const FrameEntry& e) {
        if (e.stays) return false;
        if (!e.gone) e.behaviour->state_.inFrameOrder = false;
        return true;
    };
    frameOrder_.erase(std::remove_if(frameOrder_.begin(), frameOrder_.end(), out), frameOrder_.end());
}

}  // namespace fizz
