// The scene's registry of unlockers: it offers them on request and restores them all when the
// scene starts, and offers the first one in a restaurant that was never opened.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace fizz {

class TypeRegistry;
class UnlockerBaseClass;

class UnlockerHandler : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static UnlockerHandler* Instance();

    Ref<GameObject> firstUnlocker;
    std::vector<Ref<UnlockerBaseClass>> unlockers;  // in registration order
    // Each registered unlocker's object to its key. The objects are only compared, never reached
    // through this map: an unlocker leaves it when it is destroyed.
    std::map<const GameObject*, std::string> unlockerKeys;

    // An object registers once; a second registration is a fault of the scene, reported and ignored.
    void RegisterUnlocker(UnlockerBaseClass* unlocker);
    void UnregisterUnlocker(UnlockerBaseClass* unlocker);
    // Offers the unlocker on `obj`: a locked one is shown and saved as offered; one already
    // offered or unlocked is hidden. An object that is no registered unlocker is left alone.
    void GetUnlocker(GameObject* obj);

protected:
    void Start() override;
};

}  // namespace fizz
