// The running game: time, input, random, clock, console, prefs store, the scene list with the
// active scene and the kept objects, and the frame loop that calls every hook in its order.
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <set>

#include "engine/core/DeveloperMode.h"
#include "engine/core/HeapWarming.h"
#include "engine/core/ObjectStorage.h"
#include "engine/scenefile/FragmentPlan.h"
#include "engine/scenefile/SceneLoader.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"

namespace fizz {

void RegisterEngineTypes(TypeRegistry& registry);

namespace {
// Live runtimes of this thread in construction order: the newest is the current one, whatever
// order they are destroyed in. During a frame the framing runtime is current.
thread_local std::vector<Runtime*> liveRuntimes;
thread_local Runtime* framing = nullptr;

std::string NotInListMessage(int index, int count) {
    if (count == 0) return fmt::format("Scene {} is not in the scene list (the list is empty)", index);
    return fmt::format("Scene {} is not in the scene list (it has {} scene{}, 0 to {})", index, count,
                       count == 1 ? "" : "s", count - 1);
}
}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      random_(options_.seed),
      clock_(options_.clock ? options_.clock : std::make_shared<SystemClock>()),
      prefs_(options_.prefs ? options_.prefs : std::make_shared<MemoryPrefsStore>()),
      types_(std::make_unique<TypeRegistry>()),
      routines_(console_),
      lifecycle_(*this),
      tweens_(std::make_unique<Tweens>(*this)) {
    liveRuntimes.push_back(this);
    kept_ = std::make_unique<Scene>(*this, -1, "Kept");
    kept_->live_ = true;
    RegisterEngineTypes(*types_);
    if (options_.registerTypes) options_.registerTypes(*types_);
    // Nobody listens to the console yet: a bad value is said once, when game.json loads.
    std::string unheard;
    developerMode_ = fizz::ResolveDeveloperMode(options_.developerMode, std::getenv(kDeveloperModeVariable),
                                                config_, unheard);
}

void Runtime::ResolveDeveloperMode() {
    std::string warning;
    developerMode_ = fizz::ResolveDeveloperMode(options_.developerMode, std::getenv(kDeveloperModeVariable),
                                                config_, warning);
    if (!warning.empty()) console_.Log(warning);
}

Runtime::~Runtime() {
    Shutdown();
    tweens_.reset();
    active_.reset();
    kept_.reset();
    liveRuntimes.erase(std::remove(liveRuntimes.begin(), liveRuntimes.end(), this), liveRuntimes.end());
    if (framing == this) framing = nullptr;
}

Runtime* Runtime::Current() {
    if (framing) return framing;
    return liveRuntimes.empty() ? nullptr : liveRuntimes.back();
}

bool Runtime::LoadGameConfig() {
    std::vector<LoadError> readErrors;
    nlohmann::json doc;
    std::string path = options_.contentRoot + "/" + options_.gameFile;
    if (!SceneLoader::ReadJsonFile(path, doc, readErrors)) {
        for (auto& e : readErrors) console_.Log(e.ToString());
        return false;
    }
    std::vector<std::string> errors;
    GameConfig parsed;
    if (!ParseGameConfig(doc, path, parsed, errors)) {
        for (auto& e : errors) console_.Log(e);
        return false;
    }
    config_ = std::move(parsed);
    ResolveDeveloperMode();
    return true;
}

int Runtime::AddSceneLoadedListener(std::function<void(Scene&)> listener) {
    sceneLoaded_.emplace_back(nextSceneLoadedId_, std::move(listener));
    return nextSceneLoadedId_++;
}

void Runtime::RemoveSceneLoadedListener(int id) {
    for (auto it = sceneLoaded_.begin(); it != sceneLoaded_.end(); ++it) {
        if (it->first == id) {
            sceneLoaded_.erase(it);
            return;
        }
    }
}

std::unique_ptr<Scene> Runtime::BuildScene(int index, std::string& error, std::vector<LoadError>* errorsOut) {
    if (index < 0 || index >= sceneCount()) {
        error = NotInListMessage(index, sceneCount());
        return nullptr;
    }
    std::string rel = config_.scenes[static_cast<size_t>(index)];
    std::string path = options_.contentRoot + "/" + rel;
    std::vector<LoadError> errors;
    nlohmann::json doc;
    auto scene = std::make_unique<Scene>(*this, index, rel);
    scene->file = path;
    if (SceneLoader::ReadJsonFile(path, doc, errors)) {
        SceneLoader loader(*scene, *types_, config_, options_.contentRoot, path, errors);
        loader.LoadDocument(doc);
    }
    if (errorsOut) *errorsOut = errors;
    if (!errors.empty()) {
        error = fmt::format("Scene {} ({}) did not load:", index, rel);
        for (auto& e : errors) error += "\n  " + e.ToString();
        return nullptr;
    }
    return scene;
}

std::vector<std::string> Runtime::ValidateScene(int index) {
    std::vector<std::string> problems;
    std::string error;
    std::vector<LoadError> errors;
    auto scene = BuildScene(index, error, &errors);
    if (!scene) {
        if (errors.empty()) problems.push_back(error);
        for (auto& e : errors) problems.push_back(e.ToString());
        return problems;
    }
    // A trial copy may name further templates; each is tried once, until none is new.
    std::set<std::string> tried;
    for (;;) {
        const Template* t = nullptr;
        for (auto& [name, candidate] : scene->templates_) {
            if (!tried.count(name)) {
                t = candidate.get();
                break;
            }
        }
        if (!t) break;
        tried.insert(t->name);
        std::vector<LoadError> copyErrors;
        SceneLoader loader(*scene, *types_, config_, options_.contentRoot, t->file, copyErrors);
        scene->constructing_++;
        GameObject* root = loader.BuildCopy(*t, nullptr);
        scene->constructing_--;
        if (root) scene->DiscardUnstarted(root);
        for (auto& e : copyErrors) problems.push_back(fmt::format("Scene {} template \"{}\": {}", index, t->name, e.ToString()));
    }
    return problems;
}

bool Runtime::LoadScene(int index) {
    std::string error;
    auto scene = BuildScene(index, error);
    if (!scene) {
        console_.Log(error);
        return false;
    }
    return SwapOrDefer(std::move(scene));
}

bool Runtime::SwapOrDefer(std::unique_ptr<Scene> next) {
    if (!inFrame_ && swapping_ == 0) return SwapInScene(std::move(next));
    // Asked from a hook: swapping now would free the caller and the lists being walked, so the
    // built scene comes in at the start of the next frame, as an asynchronous load does.
    loadOp_ = SceneLoadOperation{};
    loadOp_.sceneIndex = next->buildIndex();
    loadOp_.progress = 0.9f;
    loading_ = std::move(next);
    loadPending_ = true;
    loadStage_ = 1;
    return true;
}

bool Runtime::LoadSceneFromJson(const nlohmann::json& document, const std::string& name,
                                std::vector<LoadError>* errorsOut, int buildIndex) {
    std::vector<LoadError> errors;
    auto scene = std::make_unique<Scene>(*this, buildIndex, name);
    scene->file = name;
    SceneLoader loader(*scene, *types_, config_, options_.contentRoot, name, errors);
    loader.LoadDocument(document);
    if (errorsOut) *errorsOut = errors;
    if (!errors.empty()) {
        for (auto& e : errors) console_.Log(e.ToString());
        return false;
    }
    return SwapOrDefer(std::move(scene));
}

const SceneLoadOperation* Runtime::LoadSceneAsync(int index) {
    if (index < 0 || index >= sceneCount()) {
        console_.Log(NotInListMessage(index, sceneCount()));
        return nullptr;
    }
    loadOp_ = SceneLoadOperation{};
    loadOp_.sceneIndex = index;
    loadPending_ = true;
    loadStage_ = 0;
    loading_.reset();
    return &loadOp_;
}

void Runtime::ProcessSceneLoad() {
    if (!loadPending_) return;
    if (loadStage_ == 0) {
        // First frame: read and build the new scene; the old one keeps running meanwhile.
        std::string error;
        loading_ = BuildScene(loadOp_.sceneIndex, error);
        if (!loading_) {
            console_.Log(error);
            loadOp_.failed = true;
            loadOp_.error = error;
            loadOp_.isDone = true;
            loadOp_.progress = 1.0f;
            loadPending_ = false;
            return;
        }
        loadOp_.progress = 0.9f;
        loadStage_ = 1;
        return;
    }
    // Next frame: the swap. Done first: a hook of the new scene may start another load.
    loadPending_ = false;
    loadOp_.progress = 1.0f;
    loadOp_.isDone = true;
    SwapInScene(std::move(loading_));
}

void Runtime::UnloadActiveScene() {
    if (!active_) return;
    lifecycle_.Unload(*active_);
    active_.reset();
}

bool Runtime::SwapInScene(std::unique_ptr<Scene> next) {
    ++swapping_;
    tweens_->KillAll();
    UnloadActiveScene();
    // What the old scene wrote, up to its destroyed hooks, is durable before the new one runs.
    prefs_->Commit();
    prefs_->OnSceneChange();
    instances_.clear();
    time_.SetTimeScale(1.0f);
    active_ = std::move(next);
    ++scenesSwappedIn_;
    lifecycle_.RunLoadHooks(*active_);
    // A copy: a listener may add or remove listeners (a handler destroyed by another's call is
    // still called this once, as it was listening when the scene came in).
    for (auto& listener : std::vector<std::pair<int, std::function<void(Scene&)>>>(sceneLoaded_))
        listener.second(*active_);
    lifecycle_.RunPendingStarts();
    prefs_->Commit();
    --swapping_;
    return true;
}

GameObject* Runtime::Instantiate(const Template& t, Transform* parent) {
    Scene* scene = parent ? &parent->gameObject().scene() : active_.get();
    if (!scene) {
        console_.Log("Cannot make a copy of template \"" + t.name + "\": no scene is loaded");
        return nullptr;
    }
    std::vector<LoadError> errors;
    SceneLoader loader(*scene, *types_, config_, options_.contentRoot, t.file, errors);
    if (!copyScratch_) copyScratch_ = std::make_unique<CopyScratch>();
    loader.UseScratch(*copyScratch_);
    scene->constructing_++;
    GameObject* root = nullptr;
    if (t.plan && t.plan->copiesReserved) {
        ObjectStorage::TakingReserved taking;
        root = loader.BuildCopy(t, parent);
    } else {
        root = loader.BuildCopy(t, parent);
    }
    scene->constructing_--;
    if (!root) {
        console_.Log("Template \"" + t.name + "\" did not build:");
        for (auto& e : errors) console_.Log("  " + e.ToString());
        return nullptr;
    }
    lifecycle_.Instantiated(*root);
    return root;
}

void Runtime::ReserveCopies(const Template& t, size_t copies) {
    std::shared_ptr<const FragmentPlan> plan = PlanOf(t, *types_, config_);
    // In the order a copy makes them: each object, then its token, then each behaviour and its
    // token, with the object's behaviour list where it is made (reserved ahead for several, grown
    // by the first for one).
    std::vector<size_t> sizes;
    constexpr size_t kListEntry = sizeof(BehaviourList::value_type);
    for (const ObjectPlan& object : plan->objects) {
        sizes.push_back(sizeof(GameObject));
        sizes.push_back(Object::TokenStorageSize());
        const size_t count = object.behaviours.size();
        if (count > 1) sizes.push_back(count * kListEntry);
        for (const BehaviourPlan& b : object.behaviours) {
            if (!b.info || !b.info->makeBehaviour) continue;
            sizes.push_back(b.info->size);
            sizes.push_back(Object::TokenStorageSize());
            if (count == 1) sizes.push_back(kListEntry);
        }
    }
    plan->copiesReserved = true;
    // The heap is warmed first: its large requests also gather the small free blocks an unloaded
    // scene left scattered, so the blocks made next lie side by side, copy after copy, in memory
    // already mapped. It is warmed for the objects and for what the copies allocate besides
    // (names, lists, path buffers made in their hooks), about a third of their objects' bytes.
    size_t objectBytes = 0;
    for (size_t size : sizes) objectBytes += size;
    WarmHeap(objectBytes * copies * 3 / 2);
    ObjectStorage::Reserve(sizes, copies);
}

void Runtime::AddFrameSystem(std::function<void(Runtime&)> system) { frameSystems_.push_back(std::move(system)); }

void Runtime::Frame(float realSeconds) {
    if (shutDown_) return;
    Runtime* saved = framing;
    framing = this;
    inFrame_ = true;
    if (!(realSeconds >= 0.0f)) realSeconds = 0.0f;
    time_.unscaledDeltaTime = realSeconds;
    time_.deltaTime = realSeconds * time_.timeScale();
    time_.unscaledTime += realSeconds;
    time_.time += time_.deltaTime;
    time_.frameCount++;

    ProcessSceneLoad();
    input_.Sample();
    for (auto& system : frameSystems_) system(*this);
    lifecycle_.RunPendingStarts();
    lifecycle_.RunFrameHooks();
    routines_.Advance(time_.frameCount, time_.deltaTime, time_.unscaledDeltaTime);
    tweens_->Advance(time_.deltaTime, time_.unscaledDeltaTime);
    lifecycle_.FlushDestroys();
    lifecycle_.CompactLists();
    prefs_->Commit();
    inFrame_ = false;
    framing = saved;
}

void Runtime::RunFrames(FrameDriver& driver, int count) {
    for (int i = 0; i < count; ++i) Frame(driver.NextFrameSeconds());
}

void Runtime::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    Runtime* saved = framing;
    framing = this;
    tweens_->KillAll();
    UnloadActiveScene();
    for (GameObject* root : std::vector<GameObject*>(kept_->roots())) root->Destroy();
    lifecycle_.FlushDestroys();
    lifecycle_.CompactLists();
    prefs_->Commit();
    framing = saved;
}

}  // namespace fizz
