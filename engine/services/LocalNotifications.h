// The local notification service (channels, scheduled notifications): interface, the local
// provider that keeps its schedule in a JSON file and hands due notifications to the client, and
// the recorder.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fizz {

class Console;

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;  // the platform's default importance
    bool operator==(const NotificationChannel&) const = default;
};

struct Notification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::chrono::system_clock::time_point fireTime;
    bool operator==(const Notification&) const = default;
};

struct ScheduledNotification {
    int id = 0;
    std::string channelId;
    Notification notification;
    bool operator==(const ScheduledNotification&) const = default;
};

class NotificationService {
public:
    virtual ~NotificationService() = default;
    // Registering an identifier again replaces that channel's name, description and importance.
    virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
    // Returns the notification's id, or -1 when it was refused (no such channel).
    virtual int SendNotification(const Notification& notification, const std::string& channelId) = 0;
};

// The schedule survives restarts in its file, written whole after every change (through a
// temporary file, so a crash mid-write leaves the old schedule). A file that cannot be read is
// moved aside with a console line and never overwritten.
class LocalNotificationService final : public NotificationService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // An empty path keeps the schedule in memory only.
    LocalNotificationService(std::string schedulePath, Console& console, Clock clock = {});

    void RegisterNotificationChannel(const NotificationChannel& channel) override;
    int SendNotification(const Notification& notification, const std::string& channelId) override;

    // Notifications whose fire time has come, earliest first (by id when equal): what the client
    // has to show now. They stay scheduled until taken.
    std::vector<ScheduledNotification> Due() const;
    // The same, and they leave the schedule (saved): the client takes them as it shows them.
    std::vector<ScheduledNotification> TakeDue();

    const std::vector<NotificationChannel>& Channels() const { return channels_; }
    const std::vector<ScheduledNotification>& Scheduled() const { return scheduled_; }

private:
    void Load();
    void Save();

    std::string path_;
    Console& console_;
    Clock clock_;
    std::vector<NotificationChannel> channels_;
    std::vector<ScheduledNotification> scheduled_;
    int nextId_ = 1;
};

class RecordingNotifications final : public NotificationService {
public:
    void RegisterNotificationChannel(const NotificationChannel& channel) override {
        channels.push_back(channel);
    }
    int SendNotification(const Notification& notification, const std::string& channelId) override {
        sent.push_back({static_cast<int>(sent.size()) + 1, channelId, notification});
        return sent.back().id;
    }
    std::vector<NotificationChannel> channels;  // every registration, in order
    std::vector<ScheduledNotification> sent;
};

}  // namespace fizz
