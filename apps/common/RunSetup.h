// One run of the game as both programs and the tests start it: the prefs store, the clock, the
// game's configuration, the outside services, the navigation backend and the first scene.
#pragma once

#include <glm/glm.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/Arguments.h"
#include "apps/common/TemporaryStore.h"
#include "engine/core/Console.h"
#include "engine/navigation/NavSurface.h"
#include "engine/navigation/recast/RecastNavSurface.h"

namespace fizz {
class ManualClock;
class PrefsStore;
class Runtime;
}  // namespace fizz

namespace fizz::app {

// Exit codes both programs share: a wrong argument (an unknown option, a path that cannot be
// what it names, a scene not in the list) is 2; a game or a machine that fails is 1.
constexpr int kExitFailed = 1;
constexpr int kExitBadArguments = 2;

// Which prefs store a run plays on.
struct StoreChoice {
    enum class Kind {
        User,       // the player's own ($XDG_DATA_HOME/fizzwright/prefs.sqlite and the like)
        File,       // `path` (--save FILE)
        Temporary,  // a new store that goes when the run ends (--fresh)
        Memory,     // nothing on disk (validate's trial runs)
    };
    Kind kind = Kind::Memory;
    std::string path;        // File only
    bool mustBeNew = false;  // File only: --fresh --save FILE, which never overwrites a file
};

// Reads --save FILE, --fresh and --user-save; with none of them the store is `byDefault`. False
// with args.error set when they contradict each other.
bool ReadStoreChoice(Arguments& args, StoreChoice::Kind byDefault, StoreChoice& out);

enum class ServicesChoice {
    None,      // no outside services (validate)
    InMemory,  // local providers that write no file: no analytics log, no notification schedule
    UserData,  // local providers writing under the user's data folder, as the player's game does
};

struct RunSettings {
    // --game PATH: a game.json or the folder holding one. Empty: content/game.json of the
    // working folder, else this checkout's.
    std::string game;
    StoreChoice store;
    // A durable store the program brings itself (the browser's, which has no files to keep):
    // when set it is played on instead of the file `store` names, given the store's console.
    std::function<std::shared_ptr<PrefsStore>(Console&)> openStore;
    ServicesChoice services = ServicesChoice::InMemory;
    uint64_t seed = 0;
    // The developer keys: unset, game.json's setting or FIZZ_DEVELOPER_MODE decides (off by default).
    std::optional<bool> developerMode;
    // Off-screen and simulated runs: the clock starts at the system time and moves only with Frame.
    bool manualClock = false;
#if defined(__EMSCRIPTEN__)
    NavSurfaceFactory navigation = nullptr;  // the browser build has no Recast: agents walk straight
#else
    NavSurfaceFactory navigation = &CreateRecastNavSurface;  // null: agents walk straight
#endif
    int scene = -1;                                          // the first scene; -1: none is loaded
    glm::ivec2 screenSize{0, 0};  // given to input before the scene wakes; 0: unset
    // Where the store's and the game's console lines go.
    std::vector<std::shared_ptr<ConsoleSink>> sinks;
};

struct RunError {
    int exitCode = 0;
    std::string message;  // one line, without the program's name
};

class Run {
public:
    // A run ready for its first frame, or null with `error` set (every load error is logged to
    // the sinks first). A path that cannot be used is refused before anything is opened.
    static std::unique_ptr<Run> Open(const RunSettings& settings, RunError& error);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Runtime& runtime() { return *runtime_; }
    // Moves a manual clock by `seconds`, then runs one frame of that length. (The clock takes the
    // step as given: a double 1/60 and a float one add up to whole seconds in different frames.)
    void Frame(double seconds);
    // The store file played on (empty for an in-memory store).
    const std::string& storePath() const { return storePath_; }

private:
    Run() = default;

    // Declared in the order they must go: the runtime (and its store) before the folder it sits in.
    TemporaryStore temporary_;
    Console storeConsole_;
    std::string storePath_;
    std::shared_ptr<ManualClock> clock_;
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace fizz::app
