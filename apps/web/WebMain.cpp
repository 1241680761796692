// The game in a browser page: one client session on the page's canvas, a frame per animation
// frame, saved in the page's localStorage, and a small hook through which the page (and its
// browser test) can find what is on screen.
#include <emscripten/emscripten.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/client/ClientSession.h"
#include "apps/client/platform/WebStorage.h"
#include "apps/client/ui/CanvasLayout.h"
#include "engine/camera/Camera.h"
#include "engine/core/Runtime.h"
#include "engine/widgets/Widgets.h"

namespace fizz::client {
namespace {

struct Page {
    LocalStorageSlots slots;
    ClientSession session;
    double firstFrameMs = -1;   // page time (ms since navigation) when the first frame was drawn
    double stepMsSum = 0;       // the game's and the drawing's own time per frame, measured
    long steps = 0;
    std::vector<float> stepMs;  // the latest frames, for percentiles
};

Page* page = nullptr;  // the page lives as long as the tab

void Frame() {
    const double start = emscripten_get_now();
    page->session.Step();
    page->session.Present();
    const double ms = emscripten_get_now() - start;
    if (page->firstFrameMs < 0) {
        page->firstFrameMs = emscripten_get_now();
        EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
    page->stepMsSum += ms;
    ++page->steps;
    if (page->stepMs.size() >= 4096) page->stepMs.erase(page->stepMs.begin(), page->stepMs.begin() + 2048);
    page->stepMs.push_back(static_cast<float>(ms));
}

GameObject* Find(const std::string& id) {
    Scene* scene = page->session.runtime().activeScene();
    return scene ? scene->FindByFileId(id) : nullptr;
}

// Page pixels (CSS, from the canvas's top left) of a point in drawing-buffer pixels from the bottom left.
nlohmann::json PagePoint(glm::vec2 buffer, double pixelRatio) {
    const glm::ivec2 screen = page->session.screen();
    return {{"x", buffer.x / pixelRatio}, {"y", (static_cast<double>(screen.y) - buffer.y) / pixelRatio}};
}

nlohmann::json Answer(const nlohmann::json& ask) {
    const std::string op = ask.value("op", "");
    const std::string id = ask.value("id", "");
    const double ratio = ask.value("pixelRatio", 1.0);
    Runtime& game = page->session.runtime();
    if (op == "state") {
        return {{"scene", game.activeSceneIndex()}, {"frames", page->session.framesRun()},
                {"firstFrameMs", page->firstFrameMs}};
    }
    if (op == "frameTimes") {
        std::vector<float> sorted = page->stepMs;
        std::sort(sorted.begin(), sorted.end());
        auto at = [&](double q) { return sorted.empty() ? 0.0 : static_cast<double>(sorted[static_cast<size_t>(q * static_cast<double>(sorted.size() - 1))]); };
        return {{"frames", page->steps}, {"meanMs", page->steps ? page->stepMsSum / static_cast<double>(page->steps) : 0.0},
                {"p50Ms", at(0.5)}, {"p99Ms", at(0.99)}, {"recent", sorted.size()}};
    }
    if (op == "resetFrameTimes") {
        page->stepMs.clear();
        page->stepMsSum = 0;
        page->steps = 0;
        return {{"ok", true}};
    }
    GameObject* object = Find(id);
    if (!object) return {{"error", "no object with id '" + id + "'"}};
    if (op == "object") {
        nlohmann::json out{{"active", object->activeInHierarchy()}};
        if (const Camera* camera = Camera::main())
            out["screen"] = PagePoint(glm::vec2(camera->WorldToScreenPoint(object->transform().position())), ratio);
        if (const Label* label = object->GetComponent<Label>()) out["text"] = label->text;
        return out;
    }
    if (op == "button") {
        // Where the button was laid out in the last frame: the middle of its rectangle.
        for (const ButtonRegion& region : page->session.buttons()) {
            if (&region.button->gameObject() != object) continue;
            const glm::vec4 clip = region.layerToClip * glm::vec4(region.min + region.size * 0.5f, 0.0f, 1.0f);
            const glm::vec2 ndc = glm::vec2(clip) / clip.w;
            return {{"screen", PagePoint((ndc + 1.0f) * 0.5f * glm::vec2(page->session.screen()), ratio)}};
        }
        return {{"error", "the button '" + id + "' is not on screen"}};
    }
    if (op == "press") {
        Button* button = object->GetComponent<Button>();
        if (!button) return {{"error", "no button on '" + id + "'"}};
        return {{"pressed", button->Press()}};
    }
    return {{"error", "unknown request '" + op + "'"}};
}

}  // namespace
}  // namespace fizz::client

// The page's hook: a JSON request in, a JSON answer out (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* fizz_hook(const char* request) {
    static std::string answer;
    using fizz::client::page;
    if (!page) {
        answer = R"({"error": "the game has not started"})";
        return answer.c_str();
    }
    const nlohmann::json ask = nlohmann::json::parse(request ? request : "", nullptr, false);
    answer = ask.is_object() ? fizz::client::Answer(ask).dump() : R"({"error": "the request is not a JSON object"})";
    return answer.c_str();
}

int main() {
    using namespace fizz::client;
    page = new Page();
    ClientOptions options;
    options.game = "/content";
    options.store.kind = fizz::app::StoreChoice::Kind::User;
    options.openStore = [](fizz::Console& console) -> std::shared_ptr<fizz::PrefsStore> {
        const bool heldElsewhere = EM_ASM_INT({ return Module.saveHeldElsewhere ? 1 : 0; }) != 0;
        return std::make_shared<fizz::SnapshotPrefsStore>(page->slots, console, heldElsewhere);
    };
    fizz::app::RunError error;
    if (!page->session.Open(options, error)) {
        std::fprintf(stderr, "fizzwright: %s\n", error.message.c_str());
        EM_ASM({ if (Module.showProblem) Module.showProblem(UTF8ToString($0)); }, error.message.c_str());
        return 1;
    }
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}
