// Offering unlockers, and the two restore passes of the scene start.
#include "game/progression/UnlockerHandler.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/SceneKeys.h"
#include "game/progression/UIUnlocker.h"
#include "game/progression/UnlockerBaseClass.h"

namespace fizz {

// Keeps the scene's unlockers in two containers that change together: a list for the restore
// passes and a map from object to key for offers. Unlockers add themselves in Awake, before Start
// reads the list, and leave when destroyed. During play, an unlocker that has just been unlocked
// calls GetUnlocker for each one that follows it.
UnlockerHandler* UnlockerHandler::Instance() { return SingleInstance<UnlockerHandler>(); }

void UnlockerHandler::RegisterUnlocker(UnlockerBaseClass* unlocker) {
    if (!unlocker) return;
    const GameObject* object = &unlocker->gameObject();
    if (unlockerKeys.count(object)) {
        runtime().console().Log(fmt::format(
            "UnlockerHandler: \"{}\" carries a second unlocker; only the first one is restored and offered",
            object->name));
        return;
    }
    unlockers.emplace_back(unlocker);
    unlockerKeys.emplace(object, unlocker->prefKey);
}

void UnlockerHandler::UnregisterUnlocker(UnlockerBaseClass* unlocker) {
    auto it = std::find_if(unlockers.begin(), unlockers.end(),
                           [&](const Ref<UnlockerBaseClass>& u) { return u.get() == unlocker; });
    // A refused second unlocker was never listed, so it stops here and leaves the map entry, which
    // belongs to the first one on that object.
    if (it == unlockers.end()) return;
    unlockers.erase(it);
    unlockerKeys.erase(&unlocker->gameObject());
}

void UnlockerHandler::GetUnlocker(GameObject* obj) {
    if (!obj) return;
    auto key = unlockerKeys.find(obj);
    if (key == unlockerKeys.end()) return;
    if (UnlockerBaseClass::ReadState(runtime(), key->second) == UnlockerBaseClass::kLocked) {
        obj->SetActive(true);
        runtime().prefs().SetInt(key->second, UnlockerBaseClass::kOffered);
        if (auto* unlocker = obj->GetComponent<UnlockerBaseClass>()) unlocker->ExpectUnlock();
    } else {
        obj->SetActive(false);
    }
}

void UnlockerHandler::Start() {
    // This comes before the passes so that they see the first unlocker as offered (-1 becomes 0).
    // If the panel key is still absent on the next start, the saved 0 makes this call hide it, and
    // the second pass shows it again.
    if (!runtime().prefs().HasKey(SceneKey(UIUnlocker::panelPrefKey))) GetUnlocker(firstUnlocker.get());
    // A copy: Load() may activate objects whose unlockers register only now.
    const std::vector<Ref<UnlockerBaseClass>> registered = unlockers;
    for (const Ref<UnlockerBaseClass>& ref : registered) {
        UnlockerBaseClass* u = ref.get();
        if (!u) continue;
        const int state = u->State();
        // State -1 is shown and hidden again, 0 stays shown, and 1 opens its objects and hides
        // through Load().
        u->gameObject().SetActive(true);
        if (state == UnlockerBaseClass::kUnlocked)
            u->Load();
        else if (state == UnlockerBaseClass::kLocked)
            u->gameObject().SetActive(false);
    }
    // Loading one unlocker may have hidden an offered one among its objects; offered ones show.
    for (const Ref<UnlockerBaseClass>& ref : registered) {
        if (UnlockerBaseClass* u = ref.get(); u && u->State() == UnlockerBaseClass::kOffered) {
            u->gameObject().SetActive(true);
            u->ExpectUnlock();
        }
    }
}

// The list and the map are not registered as fields, since they are filled at run time.
void UnlockerHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<UnlockerHandler>("UnlockerHandler").Field("firstUnlocker", &UnlockerHandler::firstUnlocker);
}

}  // namespace fizz
