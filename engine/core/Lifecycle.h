// The lifecycle of behaviours and objects in one place: when each hook runs (created, enabled,
// started, frame, disabled, destroyed), what activating, deactivating and destroying do, and the
// queues of started hooks, frame hooks and destroys that the runtime's frame works through.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace fizz {

class Behaviour;
class GameObject;
class Runtime;
class Scene;

class Lifecycle {
public:
    explicit Lifecycle(Runtime& runtime) : runtime_(runtime) {}
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Hooks run at once only on a live scene that is not building a template copy.
    static bool Live(const GameObject& object);

    // --- what objects and behaviours ask for ---
    // A behaviour joins its object; on a live active object it is created and enabled at once.
    void Attach(GameObject& object, std::unique_ptr<Behaviour> behaviour);
    void SetEnabled(Behaviour& b, bool value);
    void SetActive(GameObject& object, bool value);
    // After a reparent: hooks for a subtree that became active or inactive in the hierarchy.
    void HierarchyActiveChanged(GameObject& object, bool wasActiveInHierarchy);
    // Deferred to the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Behaviour& b);
    bool IsDestroying(const Behaviour& b) const;
    // A template copy just built: created (first time) then enabled, parents before children.
    void Instantiated(GameObject& root);
    // A loaded scene: every created hook, then every enabled hook, in file order.
    void RunLoadHooks(Scene& scene);
    // Disabled hooks of every object, then destroyed hooks, then the objects go: no destroyed hook
    // meets an object of the scene that is still enabled.
    void Unload(Scene& scene);

    // --- the frame's stages (the runtime calls them in its order) ---
    void RunPendingStarts();
    void RunFrameHooks();
    // Destroyed hooks may destroy more; goes on until nothing is queued.
    void FlushDestroys();
    // Drops what is gone or disabled from the frame order and the started queue.
    void CompactLists();

    // How many behaviours the frame visits (enabled, with a frame hook, or not yet known to have none).
    size_t FrameOrderSize() const { return frameOrder_.size(); }
    // Goes up whenever a behaviour may have come onto an object active in the hierarchy: one
    // attached, or an object switched on or moved under another parent. While it stands still a
    // look-up by type that found nothing active would find nothing again (Runtime::FindInstance
    // remembers its misses by it).
    uint64_t appearances() const { return appearances_; }

private:
    struct Entry {
        Behaviour* behaviour;
        std::shared_ptr<LifeToken> token;
    };
    // The frame's visit reads only its list: whether a behaviour's hook runs is kept here, beside
    // the pointer, and the lifecycle writes it wherever it changes what the behaviour's own flags
    // say (enabled and started, a hook found missing, destroyed). A visit that skips an entry
    // then reads no behaviour and no token, and one that runs it reads the behaviour alone.
    // Likewise the compaction after a behaviour was disabled reads the list alone, and only the
    // behaviours whose entries go: with many rooms a customer leaves every few frames, and
    // reading every listed behaviour for each would grow with the square of the rooms.
    struct FrameEntry {
        Behaviour* behaviour;
        uint64_t order;     // when first enabled: the frame order
        bool runs;          // enabled, started and with a frame hook
        bool gone;          // destroyed: behaviour points at freed memory
        bool stays;         // enabled and not known to lack a frame hook: compaction keeps it
    };

    void Create(Behaviour& b);
    void Enable(Behaviour& b);
    void Disable(Behaviour& b, bool endRoutines);
    void ActivateSubtree(GameObject& root);
    void DeactivateSubtree(GameObject& root);
    void QueueStart(Behaviour& b);
    void AddToFrameOrder(Behaviour& b);
    // Its entry in the frame order, null when it has none.
    FrameEntry* FrameEntryOf(const Behaviour& b);
    // After any of its flags changed: whether the frame runs its hook.
    void UpdateFrameEntry(const Behaviour& b);
    void MarkBehaviourDead(Behaviour& b);
    void DestroyObjectNow(GameObject& o);
    void DestroyBehaviourNow(Behaviour& b);

    // Subtree lists reused from frame to frame; one per nesting level, since a hook may
    // activate another subtree while one is being walked (a deque keeps the levels in place).
    std::vector<Ref<GameObject>>& TakeScratch();
    void ReturnScratch() { --scratchDepth_; }

    Runtime& runtime_;
    std::vector<FrameEntry> frameOrder_;  // ascending order
    uint64_t nextOrder_ = 1;
    size_t frameCursor_ = SIZE_MAX;  // the entry whose frame hook runs, while they run
    bool frameOrderDirty_ = false;   // something in it may have been disabled or gone
    std::vector<Entry> pendingStarts_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Behaviour>> destroyBehaviours_;
    std::vector<Ref<GameObject>> flushingObjects_;
    std::vector<Ref<Behaviour>> flushingBehaviours_;
    int flushDepth_ = 0;
    std::deque<std::vector<Ref<GameObject>>> scratch_;
    size_t scratchDepth_ = 0;
    uint64_t appearances_ = 0;
};

}  // namespace fizz
