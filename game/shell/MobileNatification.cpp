// The reminder's channel and notification, sent when the scene starts.
#include "game/shell/MobileNatification.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/services/Services.h"

namespace fizz {

NotificationChannel MobileNatification::Channel() {
    return {"channel_id", "Default Channel", "Generic notifications", 3};
}

Notification MobileNatification::Reminder(std::chrono::system_clock::time_point now) {
    return {"Fizzwright!", "Play a game", "icon_1", now + std::chrono::minutes(kMinutesUntilReminder)};
}

void MobileNatification::Start() {
    Services* services = Services::Of(runtime());
    if (!services) return;
    // The runtime's clock, so a simulated or tested run dates its reminders by its own time.
    const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(runtime().clock().NowUtcSeconds()));
    const NotificationChannel channel = Channel();
    services->Notifications().RegisterNotificationChannel(channel);
    services->Notifications().SendNotification(Reminder(now), channel.id);
}

void MobileNatification::Register(TypeRegistry& registry) {
    registry.Behaviour<MobileNatification>("MobileNatification");
}

}  // namespace fizz
