// The reminder: every scene start holding it schedules one more local notification for a minute
// later, on the game's one channel; earlier ones stay scheduled.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/services/LocalNotifications.h"

namespace fizz {

class TypeRegistry;

class MobileNatification : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    static constexpr int kMinutesUntilReminder = 1;

    static NotificationChannel Channel();
    // The reminder for a scene that starts at `now`.
    static Notification Reminder(std::chrono::system_clock::time_point now);

protected:
    void Start() override;
};

}  // namespace fizz
