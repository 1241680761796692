// The local notification provider: channels, a schedule kept in a JSON file, due notifications.
#include "engine/services/LocalNotifications.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Console.h"

namespace fizz {

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Keeps notification channels and scheduled notifications in memory and mirrors them to a JSON
// file, so both survive a restart. The constructor loads the file once; after that, each change to
// the lists or the id counter rewrites it whole through Save. Nothing here fires by itself: the
// caller polls Due or TakeDue, which compare fire times with the clock given at construction. An
// empty path_ turns the file off, and the service then works from memory alone.
constexpr int64_t kMaxEpochMs = int64_t{100000} * 365 * 24 * 3600 * 1000;

// Anything finer than a millisecond is cut off, so a fire time read back from the file can differ
// slightly from the one that was scheduled.
int64_t ToEpochMilliseconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::chrono::system_clock::time_point FromEpochMilliseconds(int64_t ms) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds(ms)));
}

// Throws a readable reason when the entry is not as written by Save.
const Json& Field(const Json& object, const char* name, bool (Json::*isType)() const noexcept,
                  const char* what) {
    // The result refers into `object`, so the parsed document must outlive it; Load copies each
    // value out at once. A missing field and one of the wrong type give the same error, which Load
    // catches.
    const auto it = object.find(name);
    if (it == object.end() || !((*it).*isType)()) {
        throw std::runtime_error(std::string("\"") + name + "\" should be " + what);
    }
    return *it;
}

// Puts a file that could not be read where it will not be overwritten: name.bad, name.bad1, ...
std::string MoveAside(const std::string& path) {
    // The first free name gets the only rename attempt. An empty result means the file is still at
    // its old path, either because that rename failed or because all 1000 names were taken.
    for (int n = 0; n < 1000; ++n) {
        const std::string target = path + ".bad" + (n == 0 ? std::string() : std::to_string(n));
        std::error_code ec;
        if (fs::exists(target, ec)) continue;
        fs::rename(path, target, ec);
        return ec ? std::string() : target;
    }
    return {};
}

}  // namespace

LocalNotificationService::LocalNotificationService(std::string schedulePath, Console& console, Clock clock)
    : path_(std::move(schedulePath)), console_(console), clock_(std::move(clock)) {
    // This has to come before any call to Due, which calls the clock without checking it.
    if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
    Load();
}

// Everything is read into local lists and copied to the members only at the end, so an error
// halfway through a file leaves no partial schedule behind.
void LocalNotificationService::Load() {
    if (path_.empty()) return;
    std::error_code ec;
    // No file yet is the normal first run, not an error, so nothing is logged.
    if (!fs::exists(path_, ec)) return;
    std::vector<NotificationChannel> channels;
    std::vector<ScheduledNotification> scheduled;
    int nextId = 1;
    try {
        std::ifstream in(path_, std::ios::binary);
        if (!in) throw std::runtime_error("it cannot be opened");
        const Json root = Json::parse(in);
        if (!root.is_object()) throw std::runtime_error("it is not a JSON object");
        const int64_t storedNextId =
            Field(root, "nextId", &Json::is_number_integer, "an integer").get<int64_t>();
        // Read as 64 bits and checked before narrowing, so a huge number in the file is rejected
        // instead of wrapping into a valid-looking int.
        if (storedNextId < 1 || storedNextId >= std::numeric_limits<int>::max())
            throw std::runtime_error("\"nextId\" is out of range");
        nextId = static_cast<int>(storedNextId);
        for (const Json& c : Field(root, "channels", &Json::is_array, "an array")) {
            if (!c.is_object()) throw std::runtime_error("a channel is not an object");
            channels.push_back({Field(c, "id", &Json::is_string, "a string").get<std::string>(),
                                Field(c, "name", &Json::is_string, "a string").get<std::string>(),
                                Field(c, "description", &Json::is_string, "a string").get<std::string>(),
                                Field(c, "importance", &Json::is_number_integer, "an integer").get<int>()});
        }
        for (const Json& n : Field(root, "notifications", &Json::is_array, "an array")) {
            if (!n.is_object()) throw std::runtime_error("a notification is not an object");
            ScheduledNotification s;
            const int64_t id = Field(n, "id", &Json::is_number_integer, "an integer").get<int64_t>();
            s.channelId = Field(n, "channel", &Json::is_string, "a string").get<std::string>();
            s.notification.title = Field(n, "title", &Json::is_string, "a string").get<std::string>();
            s.notification.text = Field(n, "text", &Json::is_string, "a string").get<std::string>();
            s.notification.smallIcon = Field(n, "smallIcon", &Json::is_string, "a string").get<std::string>();
            const int64_t fireMs =
                Field(n, "fireTime", &Json::is_number_integer, "an integer").get<int64_t>();
            // Ids count up from 1; times beyond a few thousand years would overflow the clock.
            if (id < 1 || id >= std::numeric_limits<int>::max())
                throw std::runtime_error("a notification id is out of range");
            s.id = static_cast<int>(id);
            if (fireMs < -kMaxEpochMs || fireMs > kMaxEpochMs)
                throw std::runtime_error("a fire time is out of range");
            s.notification.fireTime = FromEpochMilliseconds(fireMs);
            // Keeps new ids clear of loaded ones even if the stored counter lags: nextId 3 with a
            // notification 7 gives 8. The id check above leaves room for the + 1.
            nextId = std::max(nextId, s.id + 1);
            scheduled.push_back(std::move(s));
        }
    } catch (const std::exception& e) {
        // If the move fails, path_ is cleared below, which makes every later Save return at once
        // and so protects the unreadable file.
        const std::string aside = MoveAside(path_);
        console_.Log("notifications: the schedule '" + path_ + "' cannot be read (" + e.what() + "); " +
                     (aside.empty()
                          ? std::string("it is left in place and the schedule starts empty in memory only")
                          : "it was moved to '" + aside + "' and the schedule starts empty"));
        // Never overwrite a file that could not be moved away.
        if (aside.empty()) path_.clear();
        return;
    }
    channels_ = std::move(channels);
    scheduled_ = std::move(scheduled);
    nextId_ = nextId;
}

// Writes a temporary file beside the real one and renames it over the target, so a failed write
// leaves the previous schedule intact.
void LocalNotificationService::Save() {
    if (path_.empty()) return;
    Json root = {{"nextId", nextId_}, {"channels", Json::array()}, {"notifications", Json::array()}};
    for (const auto& c : channels_) {
        root["channels"].push_back(
            {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    }
    for (const auto& s : scheduled_) {
        root["notifications"].push_back({{"id", s.id},
                                         {"channel", s.channelId},
                                         {"title", s.notification.title},
                                         {"text", s.notification.text},
                                         {"smallIcon", s.notification.smallIcon},
                                         {"fireTime", ToEpochMilliseconds(s.notification.fireTime)}});
    }
    // With the default handler, dump throws on text that is not valid UTF-8; here the bad bytes
    // are replaced in the file, while memory keeps the original text.
    const std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    const std::string temporary = path_ + ".tmp";
    std::error_code ec;
    const auto parent = fs::path(path_).parent_path();
    // The error code is not checked here because a missing directory makes opening the temporary
    // file fail, which `ok` picks up.
    if (!parent.empty()) fs::create_directories(parent, ec);
    bool ok = false;
    {
        // The inner block closes the stream before the rename, since some platforms refuse to
        // rename an open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushed before the state is tested, so that a write error still sitting in the buffer,
        // such as a full disk, is noticed.
        out.flush();
        ok = static_cast<bool>(out);
    }
    if (ok) {
        fs::rename(temporary, path_, ec);
        ok = !ec;
    }
    if (!ok) {
        // The lists are untouched, and the next Save writes all of them, so a later success also
        // covers this change.
        fs::remove(temporary, ec);
        console_.Log("notifications: cannot write the schedule '" + path_ + "'; it is kept in memory");
    }
}

void LocalNotificationService::RegisterNotificationChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    if (it != channels_.end()) {
        // Registering an identical channel again costs no file write; a changed one replaces the
        // old entry in its place.
        if (*it == channel) return;
        *it = channel;
    } else {
        channels_.push_back(channel);
    }
    Save();
}

// Returns the new notification's id, or -1 when the channel is not registered; in that case no id
// is used up and nothing is saved.
int LocalNotificationService::SendNotification(const Notification& notification,
                                               const std::string& channelId) {
    const bool known = std::any_of(channels_.begin(), channels_.end(),
                                   [&](const NotificationChannel& c) { return c.id == channelId; });
    if (!known) {
        console_.Log("notifications: no channel '" + channelId + "' is registered; the notification \"" +
                     notification.title + "\" is dropped");
        return -1;
    }
    // The counter is saved along with the schedule, so ids carry on after a restart even when
    // earlier notifications have been taken.
    const int id = nextId_++;
    scheduled_.push_back({id, channelId, notification});
    Save();
    return id;
}

// Returns copies and leaves the schedule as it is, so the same notifications are reported again
// until TakeDue removes them. A fire time equal to now counts as due.
std::vector<ScheduledNotification> LocalNotificationService::Due() const {
    const auto now = clock_();
    std::vector<ScheduledNotification> due;
    for (const auto& s : scheduled_) {
        if (s.notification.fireTime <= now) due.push_back(s);
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const ScheduledNotification& a, const ScheduledNotification& b) {
                         // Earliest first, with equal times ordered by id: ids 7 and 3 due at the
                         // same moment come out as 3, 7.
                         return a.notification.fireTime != b.notification.fireTime
                                    ? a.notification.fireTime < b.notification.fireTime
                                    : a.id < b.id;
                     });
    return due;
}

std::vector<ScheduledNotification> LocalNotificationService::TakeDue() {
    std::vector<ScheduledNotification> due = Due();
    // Polling with nothing due stops here and does not touch the file.
    if (due.empty()) return due;
    // By id, so one that came due after the list was made is not dropped unseen.
    const auto taken = [&](const ScheduledNotification& s) {
        return std::any_of(due.begin(), due.end(),
                           [&](const ScheduledNotification& d) { return d.id == s.id; });
    };
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(), taken), scheduled_.end());
    // Saved before the list is handed over, so once the write succeeds, a restart does not deliver
    // these again.
    Save();
    return due;
}

}  // namespace fizz
