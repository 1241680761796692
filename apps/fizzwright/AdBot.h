// simulate --ads: what the bot does about rewarded ads. With none it never asks for one; with
// watch it asks now and then (for the rich visitor's gift whenever a visitor stands there) and
// watches each to the end; with skip it closes each before the reward.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fizz {

class Runtime;

class AdBot {
public:
    enum class Mode { None, Watch, Skip };
    // "watch", "skip", "none"; nothing for anything else.
    static std::optional<Mode> ParseMode(const std::string& text);

    // Game seconds between two requests: a player who takes a boost now and then.
    static constexpr float kSecondsBetweenRequests = 60.0f;
    // The placement it asks under when the scene has no boost, shop or visitor to ask through.
    static constexpr const char* kPlacement = "TimeFasterRW";

    explicit AdBot(Mode mode) : mode_(mode) {}

    // Called once after every frame of the run.
    void Frame(Runtime& runtime);

private:
    Mode mode_;
    float sinceRequest_ = 0.0f;
    bool closed_ = false;  // the ad on screen was already closed
    int64_t askedVisit_ = 0;  // the rich visit last asked for, by its count
};

}  // namespace fizz
