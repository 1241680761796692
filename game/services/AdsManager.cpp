// The facade's forwarding to MaxManager.
#include "game/services/AdsManager.h"

#include <utility>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/services/MaxManager.h"

namespace fizz {

// Passes ad requests on to whichever MaxManager exists at the moment of the call. Without one the
// request is dropped, and the void return gives the caller no sign of it.
AdsManager* AdsManager::Instance() { return SingleInstance<AdsManager>(); }

void AdsManager::showInter(const std::string& key) {
    if (MaxManager* max = MaxManager::Instance()) max->ShowInter(key);
}

void AdsManager::showRewarded(const std::string& key) {
    if (MaxManager* max = MaxManager::Instance()) max->ShowRewarded(key);
}

// If there is no MaxManager, act is destroyed without having been called.
void AdsManager::showRewarded(std::function<void()> act, const std::string& key) {
    if (MaxManager* max = MaxManager::Instance()) max->ShowRewarded(std::move(act), key);
}

void AdsManager::Register(TypeRegistry& registry) { registry.Behaviour<AdsManager>("AdsManager"); }

}  // namespace fizz
