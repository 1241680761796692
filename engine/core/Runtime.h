// The running game: time, input, random, clock, console, prefs store, the scene list with the
// active scene and the kept objects, and the frame loop that calls every hook in its order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Console.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/routines/RoutineScheduler.h"
#include "engine/scenefile/GameConfig.h"
#include "engine/scenefile/LoadError.h"

namespace fizz {

class TypeRegistry;
class Tweens;
class NavSurface;
struct CopyScratch;

struct RuntimeOptions {
    std::string contentRoot;  // folder of game.json; empty: no scene list (tests build scenes in code)
    std::string gameFile = "game.json";
    std::shared_ptr<PrefsStore> prefs;  // default: in memory
    std::shared_ptr<Clock> clock;       // default: the system clock
    uint64_t seed = 0;
    // Developer keys on or off; unset: FIZZ_DEVELOPER_MODE, else game.json's setting, else off.
    std::optional<bool> developerMode;
    // Registers the game's own types after the engine's (the apps pass RegisterGameTypes).
    std::function<void(TypeRegistry&)> registerTypes;
    // Makes the navigation surface of each scene (a NavSurfaceFactory; the apps pass the Recast
    // one). Null: agents walk straight to their destinations, as on the web check.
    std::unique_ptr<NavSurface> (*navigation)() = nullptr;
};

// An asynchronous scene load: progress runs from 0 to 1 over at least one frame.
struct SceneLoadOperation {
    int sceneIndex = -1;
    float progress = 0.0f;
    bool isDone = false;
    bool failed = false;
    std::string error;
};

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime running a frame on this thread, else the one constructed last and still alive.
    static Runtime* Current();

    Console& console() { return console_; }
    Time& time() { return time_; }
    Random& random() { return random_; }
    Clock& clock() { return *clock_; }
    Input& input() { return input_; }
    PrefsStore& prefs() { return *prefs_; }
    TypeRegistry& types() { return *types_; }
    RoutineScheduler& routines() { return routines_; }
    Lifecycle& lifecycle() { return lifecycle_; }
    Tweens& tweens() { return *tweens_; }
    const GameConfig& config() const { return config_; }
    const std::string& contentRoot() const { return options_.contentRoot; }
    auto navigationBackend() const { return options_.navigation; }
    // Whether the developer keys work in this run (see DeveloperMode.h).
    bool developerMode() const { return developerMode_; }

    // --- scenes ---
    // Reads game.json from the content root; false (with the errors logged) when it is broken.
    bool LoadGameConfig();
    int sceneCount() const { return static_cast<int>(config_.scenes.size()); }
    Scene* activeScene() const { return active_.get(); }
    int activeSceneIndex() const { return active_ ? active_->buildIndex() : -1; }
    // How many scenes have come in so far. A tool that keeps pointers into the active scene looks
    // again when this moves: a new scene may sit at the old one's address.
    uint64_t scenesSwappedIn() const { return scenesSwappedIn_; }
    // An asynchronous load is under way: the next frame builds the scene, the one after swaps it in.
    bool sceneLoadPending() const { return loadPending_; }
    Scene& keptScene() { return *kept_; }
    // Starts loading scene `index` of the list; the swap happens over the next frames. A number not
    // in the list logs a clear line, returns null, and the current scene keeps running.
    const SceneLoadOperation* LoadSceneAsync(int index);
    // Loads at once (tools and tests). False when the index or the file is bad; the current scene stays.
    // Asked from a hook, the scene is built at once but comes in at the start of the next frame.
    bool LoadScene(int index);
    // Builds a scene from a JSON document (fixtures); false with errors when it does not load.
    bool LoadSceneFromJson(const nlohmann::json& document, const std::string& name,
                           std::vector<LoadError>* errors = nullptr, int buildIndex = 0);
    // Builds scene `index` and a trial copy of each of its templates without running any hook;
    // returns every problem found, one line each (none: the scene is sound). The active scene is
    // not touched.
    std::vector<std::string> ValidateScene(int index);
    // Called after the new scene's objects are created and enabled and before they start. The
    // number returned ends the listening (RemoveSceneLoadedListener), for a listener that goes
    // before the runtime does.
    int AddSceneLoadedListener(std::function<void(Scene&)> listener);
    void RemoveSceneLoadedListener(int id);

    // A copy of a template in the active scene (or under parent): created and enabled at once when
    // active, started before its first frame. Null (with a console line) when it does not build.
    GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
    // Has the storage that `copies` copies of the template will take for their objects and
    // behaviours made now (see ObjectStorage::Reserve), for a load frame that knows a later frame
    // will make them all at once. Storage already waiting counts; nothing is built.
    void ReserveCopies(const Template& t, size_t copies);

    // --- frames ---
    void Frame(float realSeconds);
    void RunFrames(FrameDriver& driver, int count);
    // Work that must run each frame outside any behaviour (the outside services' callbacks).
    void AddFrameSystem(std::function<void(Runtime&)> system);

    // Runs the disabled and destroyed hooks of every object and commits the store. Also run by ~Runtime.
    void Shutdown();

    // The one instance of a manager type in the active scene, else among the kept objects.
    // A miss walks both scenes once; until a behaviour may have come onto an active object
    // (Lifecycle::appearances) or another scene comes in, asking again finds nothing without the
    // walk. Tools ask every frame for managers a scene does not have.
    template <class T>
    T* FindInstance() {
        const size_t slot = detail::TypeSlot<T>();
        if (slot < instances_.size()) {
            InstanceSlot& kept = instances_[slot];
            if (Behaviour* b = kept.found.get(); b && b->gameObject().activeInHierarchy())
                return static_cast<T*>(b);
            if (kept.missedAt == lifecycle_.appearances()) return nullptr;
        }
        T* found = active_ ? active_->FindObjectOfType<T>() : nullptr;
        if (!found) found = kept_->FindObjectOfType<T>();
        if (instances_.size() <= slot) instances_.resize(slot + 1);
        InstanceSlot& kept = instances_[slot];
        if (found) {
            kept.found = Ref<Behaviour>(found);
            kept.missedAt = kNoMiss;
        } else {
            kept.missedAt = lifecycle_.appearances();
        }
        return found;
    }

private:
    void ProcessSceneLoad();
    bool SwapInScene(std::unique_ptr<Scene> next);
    bool SwapOrDefer(std::unique_ptr<Scene> next);
    // Null with a message (and each load error) when the index or the file is bad.
    std::unique_ptr<Scene> BuildScene(int index, std::string& error, std::vector<LoadError>* errors = nullptr);
    void UnloadActiveScene();

    void ResolveDeveloperMode();

    RuntimeOptions options_;
    bool developerMode_ = false;
    Console console_;
    Time time_;
    Random random_;
    std::shared_ptr<Clock> clock_;
    Input input_;
    std::shared_ptr<PrefsStore> prefs_;
    std::unique_ptr<TypeRegistry> types_;
    RoutineScheduler routines_;
    Lifecycle lifecycle_;
    std::unique_ptr<Tweens> tweens_;
    std::unique_ptr<CopyScratch> copyScratch_;  // reused by every Instantiate
    GameConfig config_;

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::unique_ptr<Scene> loading_;  // built, waiting for its swap frame
    SceneLoadOperation loadOp_;
    bool loadPending_ = false;
    int loadStage_ = 0;

    std::vector<std::pair<int, std::function<void(Scene&)>>> sceneLoaded_;
    int nextSceneLoadedId_ = 1;
    std::vector<std::function<void(Runtime&)>> frameSystems_;
    // What FindInstance found for a type (by detail::TypeSlot), or when it last found nothing.
    static constexpr uint64_t kNoMiss = UINT64_MAX;
    struct InstanceSlot {
        Ref<Behaviour> found;
        uint64_t missedAt = kNoMiss;  // Lifecycle::appearances at the miss
    };
    std::vector<InstanceSlot> instances_;
    bool shutDown_ = false;
    bool inFrame_ = false;
    int swapping_ = 0;  // > 0 while a scene comes in (its hooks may ask for another)
    uint64_t scenesSwappedIn_ = 0;
};

// The static accessor of a manager class: `static EventManager* Instance() { return SingleInstance<EventManager>(); }`.
template <class T>
T* SingleInstance() {
    Runtime* rt = Runtime::Current();
    return rt ? rt->FindInstance<T>() : nullptr;
}

}  // namespace fizz
