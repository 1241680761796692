// The unlockers' shared steps: registering at creation, unlocking, offering the next ones, restoring.
#include "game/progression/UnlockerBaseClass.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/PlayStats.h"
#include "game/progression/UnlockerHandler.h"

namespace fizz {

// Carries an unlocker from locked (-1) through offered (0) to unlocked (1), with the saved value
// under prefKey as the state that this class and UnlockerHandler share. Awake gives a new key its
// -1 and registers with the handler, which later shows the unlocker and saves 0. Unlock then opens
// its objects, asks the handler to offer the next unlockers and saves 1. On a later start the
// handler calls Load for the visible result alone.
int UnlockerBaseClass::ReadState(Runtime& runtime, const std::string& key) {
    const int state = runtime.prefs().GetInt(key, kOffered);
    if (state == kLocked || state == kOffered || state == kUnlocked) return state;
    runtime.console().Log(fmt::format(
        "Unlocker \"{}\": the saved state {} is not -1, 0 or 1; it is offered again (saved as 0)", key, state));
    runtime.prefs().SetInt(key, kOffered);
    return kOffered;
}

int UnlockerBaseClass::State() const { return ReadState(runtime(), prefKey); }

void UnlockerBaseClass::Awake() {
    if (prefKey.empty())
        runtime().console().Log(fmt::format(
            "Unlocker on \"{}\": prefKey is empty; it shares its saved state with every other such unlocker",
            gameObject().name));
    // A saved 0 or 1 is kept. Without this write a new unlocker would read as 0, so the handler
    // would show it at scene start and hide it when its turn came.
    if (!runtime().prefs().HasKey(prefKey)) runtime().prefs().SetInt(prefKey, kLocked);
    if (UnlockerHandler* handler = UnlockerHandler::Instance()) {
        // The handler copies prefKey here, so the key must be final by now.
        handler->RegisterUnlocker(this);
        registeredWith_ = handler;
    } else
        runtime().console().Log(fmt::format(
            "Unlocker on \"{}\": no UnlockerHandler in the scene; it is never restored or offered",
            gameObject().name));
}

void UnlockerBaseClass::OnDestroy() {
    if (UnlockerHandler* handler = registeredWith_.get()) handler->UnregisterUnlocker(this);
}

void UnlockerBaseClass::Unlock() {
    if (State() == kUnlocked) return;
    // Objects open before the next unlockers are offered: an unlocker among them may register only
    // when activated, and GetUnlocker ignores an unregistered object.
    for (const Ref<GameObject>& o : toUnlock)
        if (GameObject* g = o.get()) g->SetActive(true);
    UnlockUnlocker();
    // After the base UnlockUnlocker() these two calls change nothing. They matter for an override
    // that does not hide or save.
    gameObject().SetActive(false);
    SaveUnlocked();
}

void UnlockerBaseClass::UnlockUnlocker() {
    if (UnlockerHandler* handler = UnlockerHandler::Instance()) {
        for (const Ref<GameObject>& o : toUnlockUnlockers) handler->GetUnlocker(o.get());
    }
    gameObject().SetActive(false);
    SaveUnlocked();
}

void UnlockerBaseClass::SaveUnlocked() {
    PrefsStore& prefs = runtime().prefs();
    // Unlock() can come here twice; this return keeps the first unlock time and a single "unlock"
    // record.
    if (prefs.GetInt(prefKey, kLocked) == kUnlocked) return;
    prefs.SetInt(prefKey, kUnlocked);
    if (PlayStats* stats = PlayStats::Current()) stats->unlockTimes[prefKey] = runtime().time().unscaledTime;
    PlayStats::Record("unlock", prefKey);
}

// Offers nothing and saves nothing: the next unlockers are restored from their own keys.
void UnlockerBaseClass::Load() {
    for (const Ref<GameObject>& o : toUnlock)
        if (GameObject* g = o.get()) g->SetActive(true);
    gameObject().SetActive(false);
}

void UnlockerBaseClass::ExpectUnlock() {
    SceneNavigation* nav = scene().FindService<SceneNavigation>();
    if (!nav) return;
    for (const Ref<GameObject>& o : toUnlock)
        if (GameObject* g = o.get()) nav->Anticipate(*g, SceneNavigation::Expected::Soon);
}

void UnlockerBaseClass::Register(TypeRegistry& registry) {
    registry.Behaviour<UnlockerBaseClass>("UnlockerBaseClass")
        .Field("toUnlock", &UnlockerBaseClass::toUnlock)
        .Field("toUnlockUnlockers", &UnlockerBaseClass::toUnlockUnlockers)
        .Field("prefKey", &UnlockerBaseClass::prefKey)
        .Operation("Unlock", &UnlockerBaseClass::Unlock);
}

}  // namespace fizz
