// The daily bonus: a seven-day track shared by every restaurant, offered two seconds after the
// first scene start of a new UTC day of the month, each claim shrinking the panel away.
#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/widgets/Widgets.h"

namespace fizz {

class TypeRegistry;

class DailyBonus : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr const char* kSaveDayKey = "saveDay";
    static constexpr const char* kDailyKey = "daily";
    static constexpr int kDays = 7;
    static constexpr float kOpenDelaySeconds = 2.0f;  // game time
    static constexpr float kShrinkSeconds = 1.5f;

    Ref<GameObject> dailyBonusPanel;
    glm::vec4 taken{1.0f};
    glm::vec4 beingTaken{1.0f};
    std::vector<Ref<Image>> dayTakenImage;  // day 0 first
    Ref<GameObject> giftImageOpen;
    Ref<GameObject> giftImageClose;
    int saveDay = 0;  // the day of the month stored at the previous scene start
    int daily = 0;    // days claimed so far, and the index of the day offered now

    void OpenDailyPanel();
    void ClaimBonus();

protected:
    void Start() override;

private:
    // The stored days, read whatever type they were stored as; a damaged value is said and read
    // as the nearest sound one, so the panel is offered at most once a day and nothing crashes.
    int ReadSaveDay();
    int ReadDaily();
    void ColourDays();
    // The completion of the shrink for the claimed day; every day's closes the panel.
    void OnClaimed(int day);
};

}  // namespace fizz
