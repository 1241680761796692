// The steps of an unlock sequence and its restore.
#include "game/progression/UnlockHandlersBaseClass.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/SceneKeys.h"
#include "game/progression/UnlockerHandler.h"

namespace fizz {

// Steps through a list of scene objects, one for each event, and keeps the number of steps taken
// in the prefs under a key made for the scene. While enabled, the behaviour has Step called by the
// event StepEvent picks. UnlockNextObj and UnlockNextUnlocker differ only in what they do with the
// object; TakeStep does the counting for both. Load shows the objects of steps already taken.
// ReadCounter keeps a saved count within 0 to kMaxSteps.
int UnlockHandlersBaseClass::ReadCounter() {
    const std::string key = SceneKey(PrefKey());
    const int saved = runtime().prefs().GetInt(key, 0);
    if (saved < 0) {
        runtime().console().Log(
            fmt::format("Unlock sequence \"{}\": the saved count {} is negative; it reads as 0", key, saved));
        return 0;
    }
    if (saved > kMaxSteps) {
        runtime().console().Log(fmt::format(
            "Unlock sequence \"{}\": the saved count {} is beyond {}; it reads as {}", key, saved, kMaxSteps,
            kMaxSteps));
        return kMaxSteps;
    }
    return saved;
}

template <class Act>
void UnlockHandlersBaseClass::TakeStep(Act act) {
    // Starts from the saved count, not from index, so a step is right even if Load has not run.
    index = ReadCounter();
    if (index < static_cast<int>(indexesOfUnlockers.size()))
        act(indexesOfUnlockers[static_cast<size_t>(index)].get());
    // Counted also when the list is used up.
    if (index < kMaxSteps) ++index;
    runtime().prefs().SetInt(SceneKey(PrefKey()), index);
    ExpectNext();
}

// Tells the scene's navigation which object comes next, before it is shown; a used-up list or an
// empty entry gives no call.
void UnlockHandlersBaseClass::ExpectNext() {
    if (index < 0 || index >= static_cast<int>(indexesOfUnlockers.size())) return;
    GameObject* next = indexesOfUnlockers[static_cast<size_t>(index)].get();
    if (SceneNavigation* nav = next ? scene().FindService<SceneNavigation>() : nullptr) nav->Anticipate(*next);
}

void UnlockHandlersBaseClass::UnlockNextObj() {
    TakeStep([](GameObject* o) {
        if (o) o->SetActive(true);
    });
}

void UnlockHandlersBaseClass::UnlockNextUnlocker() {
    TakeStep([](GameObject* o) {
        if (UnlockerHandler* handler = UnlockerHandler::Instance()) handler->GetUnlocker(o);
    });
}

// Restores without counting: a saved 2 with five entries activates entries 0 and 1 and announces
// entry 2.
void UnlockHandlersBaseClass::Load() {
    index = ReadCounter();
    for (int i = 0; i < index && i < static_cast<int>(indexesOfUnlockers.size()); ++i)
        if (GameObject* o = indexesOfUnlockers[static_cast<size_t>(i)].get()) o->SetActive(true);
    ExpectNext();
}

void UnlockHandlersBaseClass::OnEnable() {
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(StepEvent(*bus), this, &UnlockHandlersBaseClass::Step);
}

void UnlockHandlersBaseClass::OnDisable() { subscriptions_.Clear(); }

void UnlockHandlersBaseClass::Register(TypeRegistry& registry) {
    // Abstract: the six sequences register with Inherits<UnlockHandlersBaseClass>().
    registry.Behaviour<UnlockHandlersBaseClass>("UnlockHandlersBaseClass")
        .Field("indexesOfUnlockers", &UnlockHandlersBaseClass::indexesOfUnlockers);
}

}  // namespace fizz
