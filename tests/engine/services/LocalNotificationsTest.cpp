// The local notification service: channels, the schedule kept in its file across runs, due
// notifications for the client, and schedules that cannot be read.
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/core/Console.h"
#include "engine/services/LocalNotifications.h"

namespace fizz {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

// Drives the notification service against a file in a scratch folder, with a clock the tests move
// by hand. Open builds a new service over the same path each time, so a second Open stands for a
// later run and knows only what the file kept. SceneStarts registers its channel before it sends,
// because a send on an unregistered channel is refused. Console lines end up in the sink, where
// the tests check either a complaint or silence.
const NotificationChannel kChannel{"channel_id", "Default Channel", "Generic notifications", 3};

class LocalNotificationsTest : public ::testing::Test {
protected:
    LocalNotificationsTest() { console.AddSink(sink); }
    std::unique_ptr<LocalNotificationService> Open() {
        // The clock lambda reads the fixture's now whenever it is called, so changing now also
        // moves time for a service that is already open.
        return std::make_unique<LocalNotificationService>(path, console, [this] { return now; });
    }
    // What the game does when a scene starts.
    void SceneStarts(NotificationService& service) {
        service.RegisterNotificationChannel(kChannel);
        // The fire time is counted from the current now, so starts at 0 s and 30 s give reminders
        // at 60 s and 90 s.
        service.SendNotification({"Fizzwright!", "Play a game", "icon_1", now + 1min}, "channel_id");
    }
    static std::vector<TimePoint> FireTimes(const std::vector<ScheduledNotification>& list) {
        std::vector<TimePoint> out;
        for (const auto& s : list) out.push_back(s.notification.fireTime);
        return out;
    }

    test::ScratchFolder folder;
    // Built from folder, which therefore has to be declared first. Nothing here creates the data
    // subfolder, so the service must do so when it saves.
    std::string path = folder.File("data/notifications.json");
    TimePoint now = TimePoint(std::chrono::seconds(1767225600));
    Console console;
    std::shared_ptr<CaptureSink> sink = std::make_shared<CaptureSink>();
};

TEST_F(LocalNotificationsTest, TwoSceneStartsThirtySecondsApartLeaveTwoRemindersThatOutliveARestart) {
    const TimePoint start = now;
    {
        auto service = Open();
        SceneStarts(*service);
        now += 30s;
        SceneStarts(*service);
        // The clock stands at 30 s and the earliest reminder is set for 60 s.
        EXPECT_TRUE(service->Due().empty());
    }
    auto reopened = Open();  // the game was closed: the schedule is in the data folder
    EXPECT_EQ(reopened->Channels(), std::vector<NotificationChannel>{kChannel})
        << "registered again, kept once";
    ASSERT_EQ(reopened->Scheduled().size(), 2u);
    EXPECT_EQ(reopened->Scheduled()[1].notification,
              (Notification{"Fizzwright!", "Play a game", "icon_1", start + 90s}));
    EXPECT_EQ(reopened->Scheduled()[1].channelId, "channel_id");

    now = start + 60s;
    // A reminder is due at exactly its fire time; the one at 90 s still waits.
    EXPECT_EQ(FireTimes(reopened->Due()), std::vector<TimePoint>{start + 60s});
    EXPECT_EQ(reopened->Due().size(), 1u) << "asking does not take";
    now = start + 120s;
    EXPECT_EQ(FireTimes(reopened->TakeDue()), (std::vector<TimePoint>{start + 60s, start + 90s}));
    EXPECT_TRUE(reopened->TakeDue().empty());
    // A fresh service reads the file, so an empty list here means TakeDue wrote the removal and
    // did not just drop the entries from memory.
    EXPECT_TRUE(Open()->Scheduled().empty()) << "taking is saved";

    SceneStarts(*reopened);
    // The schedule was empty before this send, so the next id cannot be worked out from the
    // entries that remain.
    EXPECT_GT(reopened->Scheduled().back().id, 2) << "ids are never reused";
    EXPECT_TRUE(sink->lines.empty());
}

TEST_F(LocalNotificationsTest, ANotificationOnAnUnknownChannelIsRefused) {
    auto service = Open();
    EXPECT_EQ(service->SendNotification({"Fizzwright!", "Play a game", "icon_1", now}, "channel_id"), -1);
    EXPECT_TRUE(service->Scheduled().empty());
    EXPECT_TRUE(sink->Contains("no channel 'channel_id' is registered"));
}

TEST_F(LocalNotificationsTest, AScheduleThatCannotBeReadIsMovedAsideAndANewOneStarts) {
    // The last case holds the largest signed 64-bit number: it parses as JSON, but that many
    // seconds do not fit a system clock with finer ticks.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "{\"nextId\": "},
        {"not an object", "[]"},
        {"field of the wrong type", R"({"nextId": 2, "channels": [], "notifications": [{"id": "1"}]})"},
        {"fire time beyond any clock",
         R"({"nextId": 2, "channels": [], "notifications": [{"id": 1, "channel": "c",
            "title": "t", "text": "x", "smallIcon": "i", "fireTime": 9223372036854775807}]})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        // Clears the schedule and the .bad file of the previous case, so each check sees only its
        // own files.
        std::filesystem::remove_all(folder.File("data"));
        std::filesystem::create_directories(folder.File("data"));
        test::WriteText(path, text);
        sink->lines.clear();
        auto service = Open();
        EXPECT_TRUE(service->Scheduled().empty());
        EXPECT_TRUE(sink->Contains("cannot be read")) << name;
        EXPECT_EQ(test::ReadText(path + ".bad"), text) << "kept as it was";
        SceneStarts(*service);
        EXPECT_EQ(Open()->Scheduled().size(), 1u) << "the new schedule is saved";
    }
}

}  // namespace
}  // namespace fizz
