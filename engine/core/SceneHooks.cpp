/*
 * Turns changes in a behaviour's state into calls of Awake, OnEnable and OnDisable, with flags on
 * the behaviour that stop a call from being repeated. Enable passes over a behaviour that Create
 * has not marked, so Create has to come first. The subtree and scene walks list their objects as
 * Refs before running any hook, then look at each object again when its turn comes, because an
 * earlier hook may have destroyed or deactivated it.
 */
#include "engine/core/SceneHooks.h"

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace fizz {

namespace {
void CollectPreOrder(GameObject& o, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(&o);
    for (Transform* c : o.transform().children()) CollectPreOrder(c->gameObject(), out);
}

template <class F>
void ForEachBehaviour(GameObject& o, F&& f) {
    // By index and with a liveness check: a hook may add or destroy behaviours.
    for (size_t i = 0; i < o.behaviours().size(); ++i) {
        // Fetched anew on each pass, as a hook that adds behaviours can move the list's storage.
        Behaviour* b = o.behaviours()[i].get();
        if (b && b->IsAlive()) f(*b);
    }
}
}  // namespace

bool SceneHooks::Live(const GameObject& object) {
    return object.scene().live_ && object.scene().constructing_ == 0;
}

void SceneHooks::Create(Behaviour& b) {
    if (b.created_ || b.destroying_) return;
    // Set before Awake, so a hook that leads back here does not run it twice.
    b.created_ = true;
    b.Awake();
}

void SceneHooks::Enable(Behaviour& b) {
    if (!b.created_ || !b.enabledSelf_ || b.hookEnabled_ || b.destroying_) return;
    if (!b.gameObject().activeInHierarchy()) return;
    // The flag, frame order and start queue are settled before OnEnable, which may itself disable
    // the behaviour.
    b.hookEnabled_ = true;
    Runtime& rt = b.runtime();
    rt.AddToFrameOrder(b);
    if (!b.started_) rt.QueueStart(b);
    b.OnEnable();
}

// OnDisable runs only to match an earlier enable, but routines are stopped on request either way.
void SceneHooks::Disable(Behaviour& b, bool endRoutines) {
    if (b.hookEnabled_) {
        b.hookEnabled_ = false;
        b.OnDisable();
    }
    if (endRoutines) b.runtime().routines().StopAllOf(b);
}

void SceneHooks::ActivateSubtree(GameObject& root) {
    std::vector<Ref<GameObject>> objects;
    CollectPreOrder(root, objects);
    for (auto& ref : objects) {
        GameObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        ForEachBehaviour(*o, [](Behaviour& b) {
            Create(b);
            Enable(b);
        });
    }
}

void SceneHooks::DeactivateSubtree(GameObject& root) {
    std::vector<Ref<GameObject>> objects;
    CollectPreOrder(root, objects);
    for (auto& ref : objects) {
        if (GameObject* o = ref.get()) ForEachBehaviour(*o, [](Behaviour& b) { Disable(b, true); });
    }
}

void SceneHooks::RunLoadHooks(Scene& scene) {
    std::vector<Ref<GameObject>> objects;
    for (GameObject* r : std::vector<GameObject*>(scene.roots())) CollectPreOrder(*r, objects);
    // Set after listing and before the hooks: objects the hooks create are not in the list, and
    // Live lets theirs run at once.
    scene.live_ = true;
    for (auto& ref : objects) {
        if (GameObject* o = ref.get(); o && o->activeInHierarchy()) ForEachBehaviour(*o, [](Behaviour& b) { Create(b); });
    }
    // A second pass, so each OnEnable here can count on the listed active objects having had their
    // Awake.
    for (auto& ref : objects) {
        if (GameObject* o = ref.get(); o && o->activeInHierarchy()) ForEachBehaviour(*o, [](Behaviour& b) { Enable(b); });
    }
}

}  // namespace fizz
