// A replay of timed input for headless runs: taps at screen points, presses of a button by its
// object's id, key presses. Each event fires in the first frame whose game time has reached it.
//   {"events": [{"at": 2.5, "tap": [270, 480]}, {"at": 3, "press": "buyButton"}, {"frame": 200, "key": "Space"}]}
#include "apps/client/drive/InputScript.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "apps/client/render/JsonErrors.h"
#include "engine/scenefile/JsonFile.h"

namespace fizz::client {

namespace {
// The latest moment a script may name: the longest run the command line allows.
constexpr double kLatestSeconds = 10000000.0;
}  // namespace

// Turns a JSON list of timed events into ScriptEvents tied to frame numbers, so a replay depends
// on the frame count and not on real time. Load reads the text and passes it to Parse, which
// checks every entry, converts seconds to frames and resolves key names through KeyByName. The
// caller then asks EventsAt for the events of each frame.
fizz::Key KeyByName(const std::string& name) {
    // Counts on Key listing A to Z in a row: "D" gives Key::A + 3. Lower-case letters match
    // nothing and end as Key::None.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
        return static_cast<fizz::Key>(static_cast<int>(fizz::Key::A) + (name[0] - 'A'));
    }
    static const std::pair<const char*, fizz::Key> named[] = {
        {"Space", fizz::Key::Space}, {"Escape", fizz::Key::Escape}, {"Return", fizz::Key::Return},
        {"Left", fizz::Key::Left},   {"Right", fizz::Key::Right},   {"Up", fizz::Key::Up},
        {"Down", fizz::Key::Down}};
    for (const auto& [text, key] : named) {
        if (name == text) return key;
    }
    return fizz::Key::None;
}

// Problems in single events are collected, so one run can report several of them. The events go
// into a local script, and out is written only when there were no errors, so a failed parse leaves
// it as it was.
bool InputScript::Parse(const std::string& file, const std::string& text, double framesPerSecond,
                        InputScript& out, std::vector<std::string>& errors) {
    using nlohmann::json;
    JsonErrors report(file, errors);
    nlohmann::json doc;
    if (!report.ParseWithList(text, "events", doc)) return false;
    InputScript script;
    const json& events = doc["events"];
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string at = fmt::format("/events/{}", i);
        const json& e = events[i];
        if (!e.is_object()) {
            report.Fail(at, "expected an object");
            continue;
        }
        ScriptEvent event;
        // When an event has both "frame" and "at", "frame" wins and "at" is not looked at.
        if (e.contains("frame")) {
            if (!e["frame"].is_number_integer() || e["frame"].get<long>() < 0)
                report.Fail(at + "/frame", "expected a frame number >= 0");
            else
                event.frame = e["frame"].get<long>();
        } else if (e.contains("at")) {
            // At 60 frames per second, 2.5 s gives 150, less the tiny margin, rounded up to 150,
            // minus 1: frame 149, which ends at 150/60 s. The margin keeps a product that rounding
            // left just above 150 from landing a frame late. A time of 0 would give -1 and is
            // raised to frame 0.
            const json& t = e["at"];
            // Bounded like a run's length, so the frame number always fits its integer.
            if (!t.is_number() || !(t.get<double>() >= 0 && t.get<double>() <= kLatestSeconds)) {
                report.Fail(at + "/at", "expected seconds from 0 to 10000000");
            } else {
                // The frame whose end time first reaches the moment (frame 0 ends at 1/fps).
                event.frame =
                    std::max(0L, static_cast<long>(std::ceil(t.get<double>() * framesPerSecond - 1e-6)) - 1);
            }
        } else {
            report.Fail(at, "needs \"at\" (seconds) or \"frame\"");
        }
        // Counting the keys present catches both an event with no action and one with several. The
        // branches below can then treat "key" as the only case left.
        const int kinds = static_cast<int>(e.contains("tap")) + static_cast<int>(e.contains("press")) +
                          static_cast<int>(e.contains("key"));
        if (kinds != 1) {
            report.Fail(at, "needs exactly one of \"tap\", \"press\" or \"key\"");
            continue;
        }
        if (e.contains("tap")) {
            const json& p = e["tap"];
            event.kind = ScriptEvent::Kind::Tap;
            if (!p.is_array() || p.size() != 2 || !IsFloatNumber(p[0]) || !IsFloatNumber(p[1]))
                report.Fail(at + "/tap", "expected [x, y] in pixels");
            else
                event.point = {p[0].get<float>(), p[1].get<float>()};
        } else if (e.contains("press")) {
            event.kind = ScriptEvent::Kind::Press;
            if (!e["press"].is_string() || e["press"].get<std::string>().empty())
                report.Fail(at + "/press", "expected an object id");
            else
                event.objectId = e["press"].get<std::string>();
        } else {
            event.kind = ScriptEvent::Kind::Key;
            event.key = e["key"].is_string() ? KeyByName(e["key"].get<std::string>()) : fizz::Key::None;
            if (event.key == fizz::Key::None)
                report.Fail(at + "/key", "expected a key name such as \"Space\" or \"D\"");
        }
        script.events_.push_back(event);
    }
    if (report.Any()) return false;
    out = std::move(script);
    return true;
}

bool InputScript::Load(const std::string& path, double framesPerSecond, InputScript& out,
                       std::vector<std::string>& errors) {
    std::string text;
    JsonProblem problem;
    // A file that cannot be read adds a single message and leaves out untouched. Otherwise the
    // path also serves as the file name in Parse's messages.
    if (!ReadContentText(path, text, problem)) {
        errors.push_back(fmt::format("{}: {}", path, problem.reason));
        return false;
    }
    return Parse(path, text, framesPerSecond, out, errors);
}

// Matches the frame number exactly, so a frame that is never asked for loses its events. The
// pointers refer to events_ and hold only while this script is neither changed nor destroyed.
std::vector<const ScriptEvent*> InputScript::EventsAt(long frame) const {
    std::vector<const ScriptEvent*> out;
    for (const auto& e : events_) {
        if (e.frame == frame) out.push_back(&e);
    }
    return out;
}

}  // namespace fizz::client
