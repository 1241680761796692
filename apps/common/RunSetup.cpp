// One run of the game: paths checked first, then the store, the runtime with its configuration,
// the services and the first scene, each failure a clear line and an exit code.
#include "apps/common/RunSetup.h"

#include <fmt/format.h>

#include <chrono>

#include "apps/common/PathChecks.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#if !defined(__EMSCRIPTEN__)
#include "engine/prefs/sqlite/SqlitePrefsStore.h"
#endif
#include "engine/services/Services.h"
#include "engine/services/ServicesConfig.h"
#include "game/GameTypes.h"

namespace fizz::app {

namespace {

// The outside services as the game configures them, dated by the run's clock and kept in
// memory: such a run leaves no analytics log or notification schedule behind.
void InstallServicesInMemory(Runtime& runtime) {
    // The services' settings come out of the runtime's configuration, so Open calls this only
    // after LoadGameConfig has succeeded.
    ServicesConfig config = ParseServicesConfig(runtime.config().services, runtime.console());
    config.productAnalyticsLog.clear();
    config.notificationSchedule.clear();
    // The lambda outlives this function, so it captures a pointer to the runtime rather than
    // anything local. It asks the runtime's clock on each call, so on a manual clock the services
    // see simulated time; it must not be called once the runtime is gone.
    Runtime* rt = &runtime;
    WallClock clock = [rt] {
        return std::chrono::system_clock::time_point(std::chrono::seconds(rt->clock().NowUtcSeconds()));
    };
    Services::Install(runtime, Services::CreateLocal(config, ServiceFolders{{}, runtime.contentRoot()},
                                                     runtime.console(), clock));
}

}  // namespace

// Contradictions are found before out is touched, so a false return leaves the caller's choice as
// it was.
bool ReadStoreChoice(Arguments& args, StoreChoice::Kind byDefault, StoreChoice& out) {
    const auto save = args.Value("--save");
    const bool fresh = args.Has("--fresh"), user = args.Has("--user-save");
    if (user && (save || fresh)) {
        args.error = std::string("--user-save and ") + (save ? "--save" : "--fresh") + " exclude each other";
        return false;
    }
    if (save && save->empty()) {
        args.error = "--save needs a file name";
        return false;
    }
    out = StoreChoice{};
    if (save) {
        out.kind = StoreChoice::Kind::File;
        out.path = *save;
        // Beside --save, --fresh no longer picks a temporary store: it becomes the demand that the
        // file not exist yet, which CheckSaveFile enforces when the run is opened.
        out.mustBeNew = fresh;
    } else {
        // fresh and user cannot both be true here, as that pair was refused above, so the order of
        // the two tests decides nothing.
        out.kind = fresh ? StoreChoice::Kind::Temporary : user ? StoreChoice::Kind::User : byDefault;
    }
    return true;
}

// Each stage builds on the one before. A failure after the run object exists destroys it on
// return, and a temporary store's folder goes with it.
std::unique_ptr<Run> Run::Open(const RunSettings& settings, RunError& error) {
    // Fills error and hands back a null pointer that converts to the return type, so each failure
    // is a single return statement.
    const auto fail = [&error](int code, std::string message) {
        error = {code, std::move(message)};
        return nullptr;
    };
    RuntimeOptions options;
    std::string problem;
    if (!ResolveGame(settings.game, options.contentRoot, options.gameFile, problem))
        return fail(kExitBadArguments, problem);
    // Looks at the store's kind alone, so a File path is checked even when openStore is set and
    // the file will not be played on.
    if (settings.store.kind == StoreChoice::Kind::File &&
        !CheckSaveFile(settings.store.path, settings.store.mustBeNew, problem))
        return fail(kExitBadArguments, problem);

    // The constructor is private, which make_unique cannot reach, hence the plain new.
    std::unique_ptr<Run> run(new Run());
    // The store is opened before the runtime and its console exist, so it reports to a console of
    // its own that feeds the same sinks.
    for (const auto& sink : settings.sinks) run->storeConsole_.AddSink(sink);
    if (settings.openStore) {
        options.prefs = settings.openStore(run->storeConsole_);
    } else {
#if defined(__EMSCRIPTEN__)
        // SQLite is not part of the browser build: only an in-memory store without openStore.
        if (settings.store.kind != StoreChoice::Kind::Memory)
            return fail(kExitFailed, "this build keeps no store files; it needs a store of its own");
#else
        // Folders left by killed runs are cleared on User and File runs as well, not only when a
        // new temporary store is made. A Memory run leaves the disk alone.
        if (settings.store.kind != StoreChoice::Kind::Memory)
            TemporaryStore::SweepLeftovers(TemporaryStore::TemporaryFolder());
        switch (settings.store.kind) {
            case StoreChoice::Kind::User:
                run->storePath_ = DefaultPrefsPath();
                break;
            case StoreChoice::Kind::File:
                run->storePath_ = settings.store.path;
                break;
            case StoreChoice::Kind::Temporary:
                // The folder and its lock belong to the run's temporary_ member, so they last
                // until the run is destroyed.
                if (!run->temporary_.Create(problem))
                    return fail(kExitFailed, "no temporary prefs store: " + problem);
                run->storePath_ = run->temporary_.path();
                break;
            case StoreChoice::Kind::Memory:
                break;
        }
        if (settings.store.kind != StoreChoice::Kind::Memory)
            options.prefs = std::make_shared<SqlitePrefsStore>(run->storePath_, run->storeConsole_);
#endif
    }

    options.registerTypes = RegisterGameTypes;
    options.navigation = settings.navigation;
    options.seed = settings.seed;
    options.developerMode = settings.developerMode;
    if (settings.manualClock) {
        // The run and the options share this one clock, so advancing it in Frame moves the time
        // the runtime is given. Without manualClock, clock_ stays null and Frame skips that step.
        run->clock_ = std::make_shared<ManualClock>(SystemClock().NowUtcSeconds());
        options.clock = run->clock_;
    }
    run->runtime_ = std::make_unique<Runtime>(options);
    Runtime& runtime = *run->runtime_;
    // The sinks have to be in place before the configuration and the scene load, since the "see
    // above" in the failure messages points to lines logged through them.
    for (const auto& sink : settings.sinks) runtime.console().AddSink(sink);
    if (settings.screenSize.x > 0 && settings.screenSize.y > 0)
        runtime.input().SetStartScreenSize(settings.screenSize);

    if (!runtime.LoadGameConfig())
        return fail(kExitFailed, "the game's configuration does not load (see above)");
    // The services come before the scene, whose behaviours may ask for them as they wake.
    switch (settings.services) {
        case ServicesChoice::None:
            break;
        case ServicesChoice::InMemory:
            InstallServicesInMemory(runtime);
            break;
        case ServicesChoice::UserData:
            Services::InstallLocal(runtime);
            break;
    }
    // A negative number skips this block, and the run is returned with no scene loaded.
    if (settings.scene >= 0) {
        // Checked this late because the count comes from the runtime. With three scenes, 3 is
        // refused and the message names 0 to 2. It counts as a bad argument, while a listed scene
        // that fails to load is a failed run.
        if (settings.scene >= runtime.sceneCount()) {
            return fail(kExitBadArguments, fmt::format("scene {} is not in the scene list (0 to {})",
                                                       settings.scene, runtime.sceneCount() - 1));
        }
        if (!runtime.LoadScene(settings.scene))
            return fail(kExitFailed, fmt::format("scene {} does not load (see above)", settings.scene));
    }
    return run;
}

// Defaulted here and not in the header, where Runtime is only forward-declared: unique_ptr needs
// the complete type to delete it.
Run::~Run() = default;

void Run::Frame(double seconds) {
    // The clock moves before the frame runs, so code in the frame that asks for the time already
    // gets the advanced one.
    if (clock_) clock_->Advance(seconds);
    runtime_->Frame(static_cast<float>(seconds));
}

}  // namespace fizz::app
