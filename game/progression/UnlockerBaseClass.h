// What every unlocker shares: the objects it opens, the unlockers it offers next, and its state
// (-1 locked, 0 offered, 1 unlocked) under its own key, which carries no scene number.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace fizz {

class PrefsStore;
class TypeRegistry;
class UnlockerHandler;

class UnlockerBaseClass : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr int kLocked = -1;
    static constexpr int kOffered = 0;
    static constexpr int kUnlocked = 1;

    std::vector<Ref<GameObject>> toUnlock;           // activated when unlocked
    std::vector<Ref<GameObject>> toUnlockUnlockers;  // offered when unlocked
    std::string prefKey;

    // Opens the objects, offers the next unlockers, hides itself and saves 1. An unlocker that is
    // already unlocked does nothing: a second press of the same button in one frame must not
    // offer its next unlockers twice (the second offer would hide them again).
    virtual void Unlock();
    // Offers the next unlockers and saves this one as unlocked.
    virtual void UnlockUnlocker();
    // The unlocked look at scene start, without sound, effect or money.
    void Load();
    // Offered: what it opens is expected to come, and the navigation builds ahead for it.
    void ExpectUnlock();

    // The saved state under `key`, 0 when absent. A value other than -1, 0 and 1 is damaged: it
    // reads as offered (the marker is shown and must be bought again, nothing opens by itself, and
    // the chain after it is not lost), is saved back as 0, and gets a console line.
    static int ReadState(Runtime& runtime, const std::string& key);
    int State() const;

protected:
    // Saves this unlocker as unlocked; the first time, the run's statistics note when.
    void SaveUnlocked();

    void Awake() override;
    void OnDestroy() override;

private:
    // The handler this one registered with, so that it leaves that one's list when destroyed:
    // looked up again, a handler that is inactive or mid-unload would not be found, the object's
    // entry would stay, and a scene unload would walk the whole scene once per unlocker.
    Ref<UnlockerHandler> registeredWith_;
};

}  // namespace fizz
