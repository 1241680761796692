// The play journal's one writer: every milestone is stamped the same way, wherever it happens.
#include "game/core/PlayStats.h"

#include "game/core/MoneyHandler.h"

namespace fizz {

void PlayStats::Record(const char* kind, std::string id) {
    Runtime* rt = Runtime::Current();
    Scene* scene = rt ? rt->activeScene() : nullptr;
    if (!scene) return;
    const MoneyHandler* wallet = MoneyHandler::Instance();
    scene->Service<PlayStats>().journal.push_back(
        Event{rt->time().unscaledTime, kind, std::move(id), wallet ? wallet->Money() : 0});
}

}  // namespace fizz
