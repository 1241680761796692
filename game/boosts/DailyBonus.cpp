// The daily bonus: the new-day test at scene start, the delayed opening, the days' colours, and
// the claims that advance the track at once while the panel shrinks away.
#include "game/boosts/DailyBonus.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"

namespace fizz {

int DailyBonus::ReadSaveDay() {
    const PrefsStore& prefs = runtime().prefs();
    if (!prefs.HasKey(kSaveDayKey)) return 0;
    const std::optional<double> day = prefs.GetNumber(kSaveDayKey);
    if (day && *day >= 1.0 && *day <= 31.0 && std::trunc(*day) == *day) return static_cast<int>(*day);
    // 0 never equals a real day: the day counts as new, once, and today is stored over it.
    runtime().console().Log("DailyBonus: the stored \"saveDay\" is no day of the month; today counts as a new day");
    return 0;
}

int DailyBonus::ReadDaily() {
    const PrefsStore& prefs = runtime().prefs();
    if (!prefs.HasKey(kDailyKey)) return 0;
    const std::optional<double> claimed = prefs.GetNumber(kDailyKey);
    if (claimed && *claimed >= 0.0 && *claimed <= kDays && std::trunc(*claimed) == *claimed)
        return static_cast<int>(*claimed);
    // A count past the end reads as the finished track; anything else starts it again, since
    // there is no way to tell how far it had come.
    const int read = claimed && *claimed > kDays ? kDays : 0;
    runtime().console().Log(fmt::format("DailyBonus: the stored \"daily\" is no count of 0 to {}; read as {}", kDays, read));
    return read;
}

void DailyBonus::Start() {
    saveDay = ReadSaveDay();
    const Clock& clock = runtime().clock();
    if (clock.NowUtcSeconds() < 0) {
        // A clock before 1970 is broken, not a date: nothing is stored, so the next start with a
        // sound clock decides as if this one had not happened.
        runtime().console().Log("DailyBonus: the clock reads before 1970; the daily bonus waits for a sound date");
        if (GameObject* panel = dailyBonusPanel.get()) panel->SetActive(false);
        return;
    }
    const int today = clock.DayOfMonthUtc();
    runtime().prefs().SetInt(kSaveDayKey, today);
    daily = ReadDaily();
    // Only the day of the month counts: the 5th of one month is the same day as the 5th of another.
    if (today == saveDay) {
        if (GameObject* panel = dailyBonusPanel.get()) panel->SetActive(false);
        return;
    }
    if (daily > kDays - 1) return;
    // The delayed opening ends with this object, like every call linked to it.
    runtime().tweens().DelayedCall(kOpenDelaySeconds, [this] { OpenDailyPanel(); }).SetLink(*this);
    ColourDays();
    runtime().prefs().SetInt(kDailyKey, daily);
}

void DailyBonus::ColourDays() {
    const int count = static_cast<int>(dayTakenImage.size());
    if (count < kDays)
        runtime().console().Log(fmt::format("DailyBonus on \"{}\": {} day images instead of {}; the missing days are not coloured",
                                            gameObject().name, count, kDays));
    for (int day = 0; day <= daily && day < count; ++day) {
        if (Image* image = dayTakenImage[static_cast<size_t>(day)].get()) image->color = day < daily ? taken : beingTaken;
    }
}

void DailyBonus::OpenDailyPanel() {
    if (daily == kDays - 1) {
        if (GameObject* closed = giftImageClose.get()) closed->SetActive(false);
        if (GameObject* open = giftImageOpen.get()) open->SetActive(true);
    }
    if (GameObject* panel = dailyBonusPanel.get()) panel->SetActive(true);
}

void DailyBonus::ClaimBonus() {
    if (daily < 0 || daily > kDays - 1) return;
    const int day = daily;
    if (GameObject* panel = dailyBonusPanel.get()) {
        runtime()
            .tweens()
            .Scale(panel->transform(), glm::vec3(0.0f), kShrinkSeconds)
            .SetEase(Ease::InOutElastic)
            .OnComplete([this, day] { OnClaimed(day); })
            .SetLink(*this);
    }
    // At once, before the shrink ends: a tap while it shrinks claims the next day.
    ++daily;
    runtime().prefs().SetInt(kDailyKey, daily);
}

void DailyBonus::OnClaimed(int) {
    // The seven days' completions are one and the same: the panel goes.
    if (GameObject* panel = dailyBonusPanel.get()) panel->SetActive(false);
}

void DailyBonus::Register(TypeRegistry& registry) {
    registry.Behaviour<DailyBonus>("DailyBonus")
        .Field("dailyBonusPanel", &DailyBonus::dailyBonusPanel)
        .Field("taken", &DailyBonus::taken)
        .Field("beingTaken", &DailyBonus::beingTaken)
        .Field("dayTakenImage", &DailyBonus::dayTakenImage)
        .Field("giftImageOpen", &DailyBonus::giftImageOpen)
        .Field("giftImageClose", &DailyBonus::giftImageClose)
        .Field("saveDay", &DailyBonus::saveDay)
        .Field("daily", &DailyBonus::daily)
        .Operation("OpenDailyPanel", &DailyBonus::OpenDailyPanel)
        .Operation("ClaimBonus", &DailyBonus::ClaimBonus);
}

}  // namespace fizz
