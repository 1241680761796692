// The timed boosts' shared part: which button the scene start offers, the run and its extension,
// and the countdown that follows real time and stands still while an ad holds the time scale at 0.
#include "game/boosts/TimedRWBaseClass.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/PlayStats.h"

namespace fizz {

TimedRWBaseClass::~TimedRWBaseClass() = default;

namespace {
template <class W>
void Show(const Ref<W>& widget, bool shown) {
    if (W* w = widget.get()) w->gameObject().SetActive(shown);
}
}  // namespace

namespace {
// Truncated like the whole-second parts of a time span; a run ends just below zero, which
// reads 00:00 rather than a negative count.
long long CountdownWholeSeconds(float seconds) { return seconds > 0.0f ? static_cast<long long>(seconds) : 0; }
}  // namespace

std::string TimedRWBaseClass::CountdownText(float seconds) {
    const long long whole = CountdownWholeSeconds(seconds);
    return fmt::format("{:02}:{:02}", (whole / 60) % 60, whole % 60);
}

void TimedRWBaseClass::OnSliderRoutineEnd() { countdownRoutine = {}; }

void TimedRWBaseClass::OnFreeButtonClicked() { SliderWork(kFreeSeconds); }

void TimedRWBaseClass::SliderWork(float timex) {
    if (!std::isfinite(timex)) {
        // A broken duration from a scene control would make the countdown endless, or leave
        // remainingTime not a number, so every later run would end at once.
        runtime().console().Log(fmt::format("{}: a run of {} seconds is ignored", TypeName(), timex));
        return;
    }
    if (countdownRoutine) {
        remainingTime += timex;
        return;
    }
    countdownRoutine = StartRoutine(DoubleTimeSliderRoutine(timex));
}

Routine TimedRWBaseClass::DoubleTimeSliderRoutine(float runSeconds) {
    remainingTime += runSeconds;
    if (GameObject* t = ticket.get()) t->SetActive(true);
    Show(freeButton, false);
    Show(adButton, true);
    Show(tmpro, true);
    if (GameObject* idle = tmBoost.get()) idle->SetActive(false);
    runtime().prefs().SetInt(firstTimeTag(), 1);
    OnSliderRoutineStart();
    PlayStats* stats = PlayStats::Current();
    double* secondsRun = nullptr;  // this boost's entry in the stats, found on the first real second
    // The label changes once a second: it is written then, not formatted again every frame.
    const fizz::Label* shownOn = nullptr;
    long long shownSeconds = -1;
    while (remainingTime >= 0.0f) {
        const float scale = this->time().timeScale();
        if (scale != 0.0f) {
            const float real = this->time().deltaTime / scale;
            remainingTime -= real;
            if (stats) {
                if (!secondsRun) secondsRun = &stats->boostSeconds[TypeName()];
                *secondsRun += static_cast<double>(real);
            }
        }
        if (fizz::Label* label = tmpro.get()) {
            const long long whole = CountdownWholeSeconds(remainingTime);
            if (label != shownOn || whole != shownSeconds) {
                label->text = CountdownText(remainingTime);
                shownOn = label;
                shownSeconds = whole;
            }
        }
        co_await NextFrame();
    }
    if (GameObject* idle = tmBoost.get()) idle->SetActive(true);
    if (GameObject* t = ticket.get()) t->SetActive(false);
    Show(tmpro, false);
    OnSliderRoutineEnd();
}

void TimedRWBaseClass::Start() {
    Show(tmpro, false);
    const bool usedOnce = runtime().prefs().HasKey(firstTimeTag());
    const bool offerFree = firstFree && !usedOnce;
    Show(adButton, !offerFree);
    Show(freeButton, offerFree);
}

void TimedRWBaseClass::OnEnable() {
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(BoostEvent(*bus), this, &TimedRWBaseClass::SliderWork);
}

void TimedRWBaseClass::OnDisable() {
    subscriptions_.Clear();
    // Hiding the boost ends its countdown with it; its effect must not outlive the countdown.
    if (countdownRoutine) OnSliderRoutineEnd();
}

void TimedRWBaseClass::Register(TypeRegistry& registry) {
    // Abstract: the two boosts register with Inherits<TimedRWBaseClass>() to take these.
    registry.Behaviour<TimedRWBaseClass>("TimedRWBaseClass")
        .Field("adButton", &TimedRWBaseClass::adButton)
        .Field("freeButton", &TimedRWBaseClass::freeButton)
        .Field("tmBoost", &TimedRWBaseClass::tmBoost)
        .Field("tmpro", &TimedRWBaseClass::tmpro)
        .Field("ticket", &TimedRWBaseClass::ticket)
        .Field("firstFree", &TimedRWBaseClass::firstFree)
        .Field("remainingTime", &TimedRWBaseClass::remainingTime)
        .Operation("OnFreeButtonClicked", &TimedRWBaseClass::OnFreeButtonClicked)
        .Operation("OnAdButtonClicked", &TimedRWBaseClass::OnAdButtonClicked)
        .Operation("SliderWork", &TimedRWBaseClass::SliderWork);
}

}  // namespace fizz
