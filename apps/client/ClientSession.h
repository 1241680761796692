// One run of the game client: the window (or off-screen surface), the game's runtime with its
// services and scene, and what draws and sounds it. Each Step is one frame: events and scripted
// input in, the game's frame, the picture out. Tests drive a session the same way the app does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/client/ClientOptions.h"
#include "apps/client/FrameReport.h"
#include "apps/client/drive/InputScript.h"
#include "apps/client/platform/Platform.h"
#include "apps/client/render/DrawList.h"
#include "apps/client/ui/CanvasLayout.h"
#include "engine/core/Console.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"

namespace fizz {
class Runtime;
class Button;
class LocalAdMediation;
class LocalNotificationService;
class LocalRatingPopup;
}  // namespace fizz

namespace fizz::client {

class ModelLibrary;
class SpriteLibrary;
class TextRasterizer;
class AudioOutput;
class Renderer;
class SceneView;
class NotificationToast;

class ClientSession {
public:
    static constexpr double kFixedStep = 1.0 / 60.0;

    ClientSession();
    ~ClientSession();
    ClientSession(const ClientSession&) = delete;
    ClientSession& operator=(const ClientSession&) = delete;

    // Opens the window and the run (store, runtime, services, scene); false with `error` set
    // (its exit code and line) when any of them cannot start.
    bool Open(const ClientOptions& options, app::RunError& error);
    void SetScript(InputScript script) { script_ = std::move(script); }

    // One frame, drawn but not yet shown. False once the player closed the window.
    bool Step();
    void Present() { platform_->Present(); }
    long framesRun() const { return frame_; }
    // What each off-screen frame cost.
    const FrameReport& report() const { return report_; }

    Runtime& runtime() { return run_->runtime(); }
    glm::ivec2 screen() const { return screen_; }
    // Where each pressable button of the last frame was laid out (the web page's test hook).
    const std::vector<ButtonRegion>& buttons() const { return buttons_; }
    // The last frame drawn, rows top to bottom, RGBA.
    std::vector<uint8_t> Pixels() const;

private:
    void FeedScript(std::vector<PointerEvent>& pointer, bool touchesAsMouse, bool toGame);
    void PressButtons(const std::vector<PointerEvent>& pointer);

    ClientOptions options_;
    Console console_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<app::Run> run_;
    LocalAdMediation* ads_ = nullptr;
    LocalNotificationService* notifications_ = nullptr;
    LocalRatingPopup* rating_ = nullptr;
    std::unique_ptr<ModelLibrary> models_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::unique_ptr<TextRasterizer> text_;
    std::unique_ptr<AudioOutput> audio_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<SceneView> view_;
    std::unique_ptr<NotificationToast> toast_;
    std::string savingNotice_;  // the store's notice last shown

    InputScript script_;
    struct PendingTap {
        glm::vec2 point;
        bool asMouse;
        bool toGame;
    };
    std::vector<PendingTap> tapsToRelease_;
    Ref<Button> heldButton_;
    std::vector<ButtonRegion> buttons_;
    std::vector<PointerEvent> pointer_;
    DrawList list_;
    FrameReport report_;
    VariableStepDriver pacing_;
    double lastRealSeconds_ = 0.0;
    glm::ivec2 screen_{0, 0};
    long frame_ = 0;
};

}  // namespace fizz::client
