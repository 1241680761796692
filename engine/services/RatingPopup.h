// The rate-the-game popup: interface, local provider (a popup state the client draws) and
// recorder.
#pragma once

#include <memory>

#include "engine/services/CallbackQueue.h"
#include "engine/services/RandomSource.h"

namespace fizz {

class Console;

class RatingPopupService {
public:
    virtual ~RatingPopupService() = default;
    // Asks the platform to show its popup now; the platform may decline and says nothing back.
    virtual void ShowNow() = 0;
};

struct RatingPopupSettings {
    double showDelaySeconds = 0.5;  // the platform's round trip before the popup appears
    double declineRate = 0.0;       // chance that the platform declines (its own quota)
};

// The popup appears after the delay unless the platform declines, or it is already up; either
// way the caller hears nothing, as with the platforms' review prompts.
class LocalRatingPopup final : public RatingPopupService {
public:
    LocalRatingPopup(const RatingPopupSettings& settings, std::shared_ptr<CallbackQueue> queue,
                     RandomSource random, Console& console);
    ~LocalRatingPopup() override;
    LocalRatingPopup(const LocalRatingPopup&) = delete;
    LocalRatingPopup& operator=(const LocalRatingPopup&) = delete;

    void ShowNow() override;

    bool IsShowing() const { return showing_; }
    // The player closed the popup (the client's close control).
    void Dismiss() { showing_ = false; }
    int TimesShown() const { return timesShown_; }
    RatingPopupSettings& Settings() { return settings_; }

private:
    RatingPopupSettings settings_;
    std::shared_ptr<CallbackQueue> queue_;
    RandomSource random_;
    Console& console_;
    bool showing_ = false;
    int timesShown_ = 0;
};

class RecordingRatingPopup final : public RatingPopupService {
public:
    void ShowNow() override { ++showRequests; }
    int showRequests = 0;
};

}  // namespace fizz
