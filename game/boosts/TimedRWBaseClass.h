// The timed boosts' shared part: the free first use, the runs bought by rewarded ads, and the
// countdown on real time with its label, ticket and idle marker.
#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/widgets/Widgets.h"
#include "game/core/EventManager.h"
#include "game/core/Subscriptions.h"

namespace fizz {

class TypeRegistry;

class TimedRWBaseClass : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    ~TimedRWBaseClass() override = 0;

    static constexpr float kFreeSeconds = 60.0f;

    Ref<Button> adButton;
    Ref<Button> freeButton;
    Ref<GameObject> tmBoost;  // shown while idle
    Ref<Label> tmpro;         // the countdown, shown while running
    Ref<GameObject> ticket;   // shown while running
    bool firstFree = false;
    // Never reset between runs: a run ends a little below zero and the next adds to that.
    float remainingTime = 0.0f;
    RoutineHandle countdownRoutine;

    // The key that marks that this boost has run at least once (whole game, no scene number).
    virtual const char* firstTimeTag() const = 0;
    virtual void OnAdButtonClicked() = 0;
    virtual void OnSliderRoutineStart() = 0;
    virtual void OnSliderRoutineEnd();

    void OnFreeButtonClicked();
    // Runs the boost for `timex` seconds, or extends the running one.
    void SliderWork(float timex);
    bool IsRunning() const { return static_cast<bool>(countdownRoutine); }

    // "MM:SS" of a remaining time: minutes 0-59 (whole hours dropped) and whole seconds.
    static std::string CountdownText(float seconds);

protected:
    // The bus event whose seconds run or extend this boost.
    virtual EventManager::Event<float>& BoostEvent(EventManager& bus) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    Routine DoubleTimeSliderRoutine(float runSeconds);

    Subscriptions subscriptions_;
};

}  // namespace fizz
