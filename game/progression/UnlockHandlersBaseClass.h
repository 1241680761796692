// An unlock sequence: objects made available one at a time, a step per raise of one bus event,
// counted per restaurant under the sequence's key. The counter is read at every step, so two
// sequences with the same key in one scene advance one shared count.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/EventManager.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class UnlockHandlersBaseClass : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    // More steps than any restaurant has milestones; a saved count beyond it is damaged.
    static constexpr int kMaxSteps = 1000000;

    std::vector<Ref<GameObject>> indexesOfUnlockers;
    int index = 0;  // steps taken, a copy of the saved count

    virtual std::string PrefKey() const = 0;
    // A step that activates the next object.
    virtual void UnlockNextObj();
    // A step that offers the next unlocker.
    virtual void UnlockNextUnlocker();
    // Re-activates the objects of the steps already taken.
    void Load();

    // The saved count, 0 when absent. A negative count reads as 0 (no step taken: the next event
    // takes the first step again); one beyond kMaxSteps reads as kMaxSteps (every list used up,
    // and counting on cannot overflow). Either gets a console line.
    int ReadCounter();

protected:
    // The event this sequence advances on, and the step it takes.
    virtual EventManager::Event<>& StepEvent(EventManager& bus) const = 0;
    virtual void Step() = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    template <class Act>
    void TakeStep(Act act);
    // The object of the next step is expected to come: the navigation builds ahead for it.
    void ExpectNext();

    Subscriptions subscriptions_;  // while enabled: a disabled sequence misses the events
};

}  // namespace fizz
