#include "apps/client/ClientApp.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "apps/client/audio/SdlMixerAudio.h"
#include "apps/client/drive/InputScript.h"
#include "apps/client/platform/Platform.h"
#include "apps/client/render/ModelLibrary.h"
#include "apps/client/render/Renderer.h"
#include "apps/client/render/Screenshot.h"
#include "apps/client/render/SpriteLibrary.h"
#include "apps/client/text/SdlTtfRasterizer.h"
#include "apps/client/ui/AdOverlay.h"
#include "apps/client/ui/NotificationToast.h"
#include "apps/client/view/SceneView.h"
#include "apps/fizzwright/TemporaryStore.h"
#include "engine/camera/AppSettings.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/SceneNavigation.h"
#include "engine/navigation/recast/RecastNavSurface.h"
#include "engine/prefs/sqlite/SqlitePrefsStore.h"
#include "engine/services/LocalAdMediation.h"
#include "engine/services/LocalNotifications.h"
#include "engine/services/Services.h"
#include "engine/widgets/Widgets.h"
#include "game/GameTypes.h"

namespace fizz::client {
namespace {

constexpr double kFixedStep = 1.0 / 60.0;

// A scripted tap: the finger goes down in one frame and up in the next and, where touches also
// arrive as mouse presses, the mouse does the same. The interface sees it as a pointer press.
class TapFeeder {
public:
    void Down(Input& input, glm::vec2 point, bool asMouse, bool toGame, std::vector<PointerEvent>& pointer) {
        if (toGame) input.FeedTouch(Touch{0, TouchPhase::Began, point});
        if (asMouse) input.FeedMouseButton(0, true, point);
        pointer.push_back({true, point});
        pending_.push_back({point, asMouse, toGame});
    }
    void ReleasePending(Input& input, std::vector<PointerEvent>& pointer) {
        for (const auto& p : pending_) {
            if (p.toGame) input.FeedTouch(Touch{0, TouchPhase::Ended, p.point});
            if (p.asMouse) input.FeedMouseButton(0, false, p.point);
            pointer.push_back({false, p.point});
        }
        pending_.clear();
    }

private:
    struct Pending {
        glm::vec2 point;
        bool asMouse;
        bool toGame;
    };
    std::vector<Pending> pending_;
};

// Interface buttons take a press where it went down and fire when it comes up on them.
class ButtonPresser {
public:
    void Handle(const std::vector<PointerEvent>& events, const std::vector<ButtonRegion>& buttons, glm::ivec2 screen) {
        for (const auto& e : events) {
            Button* under = ButtonAt(buttons, e.position, screen);
            if (e.down) {
                held_ = under;
            } else {
                if (held_ && held_.get() == under) held_->Press();
                held_ = nullptr;
            }
        }
    }
private:
    Ref<Button> held_;
};

}  // namespace

int RunClient(const ClientOptions& options) {
    SceneNavigation::SetSurfaceFactory(&CreateRecastNavSurface);
    Console console;
    console.AddSink(std::make_shared<StdoutSink>());

    InputScript script;
    if (!options.script.empty()) {
        std::vector<std::string> errors;
        if (!InputScript::Load(options.script, 1.0 / kFixedStep, script, errors)) {
            for (const auto& e : errors) std::fprintf(stderr, "fizzwright-client: %s\n", e.c_str());
            return 2;
        }
    }

    cli::TemporaryStore temporary;  // declared before the store: removed after it closes
    if (options.fresh) temporary.path = cli::MakeTemporaryStorePath("fizzwright-client");
    const std::string storePath = options.fresh ? temporary.path : options.save.empty() ? DefaultPrefsPath() : options.save;
    if (storePath.empty()) {
        std::fprintf(stderr, "fizzwright-client: no temporary file for the prefs store\n");
        return 1;
    }
    int exitCode = 0;
    {
        WindowOptions window;
        window.size = options.size;
        window.headless = options.headless();
        std::string error;
        auto platform = Platform::Open(window, error);
        if (!platform) {
            std::fprintf(stderr, "fizzwright-client: %s\n", error.c_str());
            return 1;
        }

        RuntimeOptions runtimeOptions;
        runtimeOptions.contentRoot = options.contentRoot;
        runtimeOptions.gameFile = options.gameFile;
        runtimeOptions.registerTypes = RegisterGameTypes;
        runtimeOptions.prefs = std::make_shared<SqlitePrefsStore>(storePath, console);
        runtimeOptions.seed = options.seed;
        std::shared_ptr<ManualClock> manualClock;
        if (options.headless()) {
            manualClock = std::make_shared<ManualClock>(SystemClock().NowUtcSeconds());
            runtimeOptions.clock = manualClock;
        }
        Runtime runtime(runtimeOptions);
        runtime.console().AddSink(std::make_shared<StdoutSink>());
        runtime.input().SetScreenSize(platform->DrawableSize());
        // The services come before the scene, whose behaviours may ask for them as they wake. A
        // fresh run leaves no analytics log or notification schedule behind: without a data
        // folder they stay in memory.
        EnvironmentLookup environment = SystemEnvironment;
        if (options.fresh) {
            environment = [](const char* name) -> std::optional<std::string> {
                const std::string n = name;
                return n == "HOME" || n == "XDG_DATA_HOME" ? std::nullopt : SystemEnvironment(name);
            };
        }
        Services* services = runtime.LoadGameConfig() ? &Services::InstallLocal(runtime, environment) : nullptr;
        if (!services || !runtime.LoadScene(options.scene)) {
            std::fprintf(stderr, "fizzwright-client: scene %d does not load (see above)\n", options.scene);
            exitCode = 1;
        } else {
            auto* localAds = dynamic_cast<LocalAdMediation*>(&services->Ads());
            auto* localNotifications = dynamic_cast<LocalNotificationService*>(&services->Notifications());
            NotificationToast toast;
            ModelLibrary models;
            std::vector<std::string> modelErrors;
            models.LoadFolder((std::filesystem::path(options.contentRoot) / "models").string(), modelErrors);
            SpriteLibrary sprites;
            sprites.LoadFolder((std::filesystem::path(options.contentRoot) / "sprites").string(), modelErrors);
            for (const auto& e : modelErrors) console.Log(e);

            SdlTtfRasterizer text(console);
            std::unique_ptr<AudioOutput> audio;
            if (options.headless()) audio = std::make_unique<SilentAudio>();
            else audio = std::make_unique<SdlMixerAudio>(console);
            Renderer renderer(text);
            SceneView view(models, sprites);
            TapFeeder taps;
            ButtonPresser presser;
            DrawList list;
            std::vector<ButtonRegion> buttons;
            std::vector<PointerEvent> pointer;

            VariableStepDriver pacing;
            double last = platform->RealSeconds();
            for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
                Input& input = runtime.input();
                const AppSettings& settings = AppSettings::Of(runtime);
                const bool touchesAsMouse = settings.simulateMouseWithTouches;
                pointer.clear();
                const bool adShowing = localAds && localAds->OnScreen();
                if (!platform->PumpEvents(input, touchesAsMouse, !adShowing, pointer)) break;
                const glm::ivec2 screen = platform->DrawableSize();
                taps.ReleasePending(input, pointer);
                for (const ScriptEvent* e : script.EventsAt(frame)) {
                    switch (e->kind) {
                        case ScriptEvent::Kind::Tap: taps.Down(input, e->point, touchesAsMouse && !adShowing, !adShowing, pointer); break;
                        case ScriptEvent::Kind::Press: {
                            GameObject* target = runtime.activeScene() ? runtime.activeScene()->FindByFileId(e->objectId) : nullptr;
                            Button* b = target ? target->GetComponent<Button>() : nullptr;
                            if (!b) console.Log("script: no button on an object with id '" + e->objectId + "'");
                            else if (!b->Press()) console.Log("script: the button '" + e->objectId + "' cannot be pressed now");
                            break;
                        }
                        case ScriptEvent::Kind::Key: input.FeedKey(e->key, true); break;
                    }
                }
                // A full-screen ad takes every tap; the game underneath sees none of them.
                if (localAds && AdOverlay::Handle(*localAds, pointer, screen)) pointer.clear();
                presser.Handle(pointer, buttons, screen);

                double step = kFixedStep;
                if (!options.headless()) {
                    // Keep to the game's frame-rate target when the display does not pace us.
                    if (settings.targetFrameRate > 0) platform->SleepSeconds(1.0 / settings.targetFrameRate - (platform->RealSeconds() - last));
                    const double now = platform->RealSeconds();
                    pacing.Measure(now - last);
                    step = pacing.NextFrameSeconds();
                    last = now;
                } else {
                    manualClock->Advance(kFixedStep);
                }
                runtime.Frame(static_cast<float>(step));
                for (const ScriptEvent* e : script.EventsAt(frame)) {
                    if (e->kind == ScriptEvent::Kind::Key) input.FeedKey(e->key, false);
                }

                list = DrawList{};
                buttons.clear();
                view.Gather(runtime, screen, list, buttons);
                const double now = runtime.time().unscaledTime;
                if (localNotifications) {
                    for (const auto& due : localNotifications->TakeDue()) toast.Push(due.notification.title, due.notification.text, now);
                }
                toast.Build(screen, now, list.layers);
                if (localAds) AdOverlay::Build(*localAds, screen, list.layers);
                view.PlaySounds(runtime, *audio);
                renderer.Draw(list, screen);
                const bool lastFrame = options.frames >= 0 && frame + 1 == options.frames;
                if (lastFrame && !options.screenshot.empty()) {
                    if (!WritePng(options.screenshot, screen.x, screen.y, renderer.ReadPixels(screen))) {
                        std::fprintf(stderr, "fizzwright-client: cannot write %s\n", options.screenshot.c_str());
                        exitCode = 1;
                    } else {
                        std::printf("wrote %s (%dx%d, frame %ld)\n", options.screenshot.c_str(), screen.x, screen.y, frame + 1);
                    }
                }
                platform->Present();
            }
        }
    }
    return exitCode;
}

}  // namespace fizz::client
