// One run of the game client: the window (or off-screen surface), the game's runtime with its
// services and scene, and what draws and sounds it. Each Step is one frame: events and scripted
// input in, the game's frame, the picture out. Tests drive a session the same way the app does.
#include "apps/client/ClientSession.h"

#include <chrono>
#include <filesystem>

#include "apps/client/audio/AudioOutput.h"
#include "apps/client/render/ModelLibrary.h"
#include "apps/client/render/Renderer.h"
#include "apps/client/render/SpriteLibrary.h"
#include "apps/client/text/TextRasterizer.h"
#include "apps/client/ui/AdOverlay.h"
#include "apps/client/ui/NotificationToast.h"
#include "apps/client/ui/RatingOverlay.h"
#include "apps/client/view/SceneView.h"
#include "engine/camera/AppSettings.h"
#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/widgets/Widgets.h"

namespace fizz::client {

ClientSession::ClientSession() { console_.AddSink(std::make_shared<StdoutSink>()); }

ClientSession::~ClientSession() = default;

bool ClientSession::Open(const ClientOptions& options, app::RunError& error) {
    options_ = options;

    WindowOptions window;
    window.size = options.size;
    window.headless = options.headless();
    platform_ = Platform::Open(window, error.message);
    if (!platform_) {
        error.exitCode = app::kExitFailed;
        return false;
    }
    screen_ = platform_->DrawableSize();

    app::RunSettings settings = RunSettingsFor(options);
    settings.screenSize = screen_;
    run_ = app::Run::Open(settings, error);
    if (!run_) return false;
    Runtime& game = run_->runtime();
    if (const LocalProviders* local = Services::Of(game) ? Services::Of(game)->Local() : nullptr) {
        ads_ = local->ads;
        notifications_ = local->notifications;
        rating_ = local->rating;
    }

    models_ = std::make_unique<ModelLibrary>();
    sprites_ = std::make_unique<SpriteLibrary>();
    std::vector<std::string> contentErrors;
    models_->LoadFolder((std::filesystem::path(game.contentRoot()) / "models").string(), contentErrors);
    sprites_->LoadFolder((std::filesystem::path(game.contentRoot()) / "sprites").string(), contentErrors);
    for (const auto& e : contentErrors) console_.Log(e);

    text_ = platform_->OpenText(console_);
    if (options.headless()) audio_ = std::make_unique<SilentAudio>();
    else audio_ = platform_->OpenAudio(console_);
    renderer_ = std::make_unique<Renderer>(*text_);
    view_ = std::make_unique<SceneView>(*models_, *sprites_);
    toast_ = std::make_unique<NotificationToast>();
    lastRealSeconds_ = platform_->RealSeconds();
    return true;
}

// A scripted tap: the finger goes down in one frame and up in the next and, where touches also
// arrive as mouse presses, the mouse does the same. The interface sees it as a pointer press.
void ClientSession::FeedScript(std::vector<PointerEvent>& pointer, bool touchesAsMouse, bool toGame) {
    Input& input = runtime().input();
    for (const auto& tap : tapsToRelease_) {
        if (tap.toGame) input.FeedTouch(Touch{0, TouchPhase::Ended, tap.point});
        if (tap.asMouse) input.FeedMouseButton(0, false, tap.point);
        pointer.push_back({false, tap.point});
    }
    tapsToRelease_.clear();
    for (const ScriptEvent* e : script_.EventsAt(frame_)) {
        switch (e->kind) {
            case ScriptEvent::Kind::Tap: {
                const bool asMouse = touchesAsMouse && toGame;
                if (toGame) input.FeedTouch(Touch{0, TouchPhase::Began, e->point});
                if (asMouse) input.FeedMouseButton(0, true, e->point);
                pointer.push_back({true, e->point});
                tapsToRelease_.push_back({e->point, asMouse, toGame});
                break;
            }
            case ScriptEvent::Kind::Press: {
                GameObject* target =
                    runtime().activeScene() ? runtime().activeScene()->FindByFileId(e->objectId) : nullptr;
                Button* b = target ? target->GetComponent<Button>() : nullptr;
                if (!b) console_.Log("script: no button on an object with id '" + e->objectId + "'");
                else if (!b->Press()) console_.Log("script: the button '" + e->objectId + "' cannot be pressed now");
                break;
            }
            case ScriptEvent::Kind::Key: input.FeedKey(e->key, true); break;
        }
    }
}

// Interface buttons take a press where it went down and fire when it comes up on them.
void ClientSession::PressButtons(const std::vector<PointerEvent>& pointer) {
    for (const auto& e : pointer) {
        Button* under = ButtonAt(buttons_, e.position, screen_);
        if (e.down) {
            heldButton_ = under;
        } else {
            if (heldButton_ && heldButton_.get() == under) heldButton_->Press();
            heldButton_ = nullptr;
        }
    }
}

bool ClientSession::Step() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    Input& input = runtime().input();
    const AppSettings& settings = AppSettings::Of(runtime());
    const bool touchesAsMouse = settings.simulateMouseWithTouches;
    // A full-screen ad or the rating popup takes every tap; the game underneath sees none of them.
    const bool adShowing = (ads_ && ads_->OnScreen()) || (rating_ && rating_->IsShowing());
    pointer_.clear();
    if (!platform_->PumpEvents(input, touchesAsMouse, !adShowing, pointer_)) return false;
    screen_ = platform_->DrawableSize();
    // The presses are the project's own work too: a tap on a button runs the game's handlers here.
    const double cpuInputStart = ThreadCpuMicroseconds();
    FeedScript(pointer_, touchesAsMouse, !adShowing);
    if (ads_ && AdOverlay::Handle(*ads_, pointer_, screen_)) pointer_.clear();
    if (rating_ && RatingOverlay::Handle(*rating_, pointer_, screen_)) pointer_.clear();
    PressButtons(pointer_);
    const double inputCpuUs = ThreadCpuMicroseconds() - cpuInputStart;

    double step = kFixedStep;
    if (!options_.headless()) {
        // Keep to the game's frame-rate target when the display does not pace us.
        if (settings.targetFrameRate > 0) {
            platform_->SleepSeconds(1.0 / settings.targetFrameRate - (platform_->RealSeconds() - lastRealSeconds_));
        }
        const double now = platform_->RealSeconds();
        pacing_.Measure(now - lastRealSeconds_);
        step = pacing_.NextFrameSeconds();
        lastRealSeconds_ = now;
    }
    const double cpuStart = ThreadCpuMicroseconds();
    const long long allocsStart = AllocationsSoFar();
    const auto gameStart = Clock::now();
    run_->Frame(step);
    const auto gameEnd = Clock::now();
    const double cpuGameEnd = ThreadCpuMicroseconds();
    for (const ScriptEvent* e : script_.EventsAt(frame_)) {
        if (e->kind == ScriptEvent::Kind::Key) input.FeedKey(e->key, false);
    }

    list_.Clear();
    buttons_.clear();
    view_->Gather(runtime(), screen_, list_, buttons_);
    // A scene that just came in: the glyphs of every text it holds now, before they show.
    if (const UiLayers* warm = view_->TakeTextsToWarm()) renderer_->WarmText(*warm);
    const double now = runtime().time().unscaledTime;
    if (notifications_) {
        for (const auto& due : notifications_->TakeDue()) toast_->Push(due.notification.title, due.notification.text, now);
    }
    // While the save cannot be written the player hears it once, and again if the reason changes.
    if (std::string notice = runtime().prefs().SavingNotice(); notice != savingNotice_) {
        if (!notice.empty()) toast_->Push("Saving", notice, now);
        savingNotice_ = std::move(notice);
    }
    toast_->Build(screen_, now, list_.layers);
    if (rating_) RatingOverlay::Build(*rating_, screen_, list_.layers);
    if (ads_) AdOverlay::Build(*ads_, screen_, list_.layers);
    view_->PlaySounds(runtime(), *audio_);
    const auto viewEnd = Clock::now();
    const double cpuViewEnd = ThreadCpuMicroseconds();
    const long long allocsViewEnd = AllocationsSoFar();
    renderer_->Draw(list_, screen_);
    const auto drawn = Clock::now();
    if (options_.headless()) {
        renderer_->Finish();
        const auto end = Clock::now();
        const RenderStats& r = renderer_->stats();
        auto us = [](auto from, auto to) { return std::chrono::duration<double, std::micro>(to - from).count(); };
        FrameCost cost;
        cost.frameUs = us(start, end);
        // Only this thread's CPU clock, over the parts that are the project's own work: the window
        // system's events and the OpenGL calls between them (and the rasterizer's threads) are not.
        cost.cpuUs = inputCpuUs + (cpuViewEnd - cpuStart) + r.prepareCpuUs;
        cost.gameUs = us(gameStart, gameEnd);
        cost.viewUs = us(gameEnd, viewEnd);
        cost.prepareUs = r.prepareSeconds * 1e6;
        cost.submitUs = r.submitSeconds * 1e6;
        cost.finishUs = us(drawn, end);
        cost.gameCpuUs = cpuGameEnd - cpuStart;
        cost.viewCpuUs = cpuViewEnd - cpuGameEnd;
        cost.prepareCpuUs = r.prepareCpuUs;
        cost.inputCpuUs = inputCpuUs;
        if (allocsStart >= 0 && r.prepareAllocs >= 0) cost.allocs = allocsViewEnd - allocsStart + r.prepareAllocs;
        cost.drawCalls = r.drawCalls;
        cost.uniformUploads = r.uniformUploads;
        cost.vertexArrayBinds = r.vertexArrayBinds;
        report_.Add(cost);
    }
    ++frame_;
    return true;
}

std::vector<uint8_t> ClientSession::Pixels() const { return renderer_->ReadPixels(screen_); }

}  // namespace fizz::client
