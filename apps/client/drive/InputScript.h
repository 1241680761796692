// A replay of timed input for headless runs: taps at screen points, presses of a button by its
// object's id, key presses. Each event fires in the first frame whose game time has reached it.
//   {"events": [{"at": 2.5, "tap": [270, 480]}, {"at": 3, "press": "buyButton"}, {"frame": 200, "key": "Space"}]}
#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace fizz::client {

struct ScriptEvent {
    enum class Kind { Tap, Press, Key };
    Kind kind = Kind::Tap;
    long frame = 0;  // the frame (0 = the first) in which it fires
    glm::vec2 point{0.0f};  // tap: pixels from the bottom left
    std::string objectId;  // press
    fizz::Key key = fizz::Key::None;
};

class InputScript {
public:
    // Parses a script; on failure returns false and puts one message per problem in `errors`,
    // each naming the file, the JSON pointer and the reason. `framesPerSecond` turns "at" into frames.
    static bool Parse(const std::string& file, const std::string& text, double framesPerSecond, InputScript& out,
                      std::vector<std::string>& errors);
    static bool Load(const std::string& path, double framesPerSecond, InputScript& out, std::vector<std::string>& errors);

    // The events of one frame, in file order.
    std::vector<const ScriptEvent*> EventsAt(long frame) const;
    const std::vector<ScriptEvent>& events() const { return events_; }

private:
    std::vector<ScriptEvent> events_;
};

// "Space", "A".."Z", "Escape", "Return", "Left", "Right", "Up", "Down"; Key::None if unknown.
fizz::Key KeyByName(const std::string& name);

}  // namespace fizz::client
