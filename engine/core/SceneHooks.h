// The lifecycle rules in one place: which hooks run, in which order, when objects load, become
// active or inactive, and when behaviours are enabled or disabled.
#pragma once

namespace fizz {

class Behaviour;
class GameObject;
class Scene;

class SceneHooks {
public:
    // Hooks run at once only on a live scene that is not building a template copy.
    static bool Live(const GameObject& object);
    static void Create(Behaviour& b);
    static void Enable(Behaviour& b);
    static void Disable(Behaviour& b, bool endRoutines);
    // Created (first time) then enabled, behaviour by behaviour, parents before children.
    static void ActivateSubtree(GameObject& root);
    static void DeactivateSubtree(GameObject& root);
    // A loaded scene: every created hook, then every enabled hook, in file order.
    static void RunLoadHooks(Scene& scene);
};

}  // namespace fizz
