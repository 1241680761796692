// Filling the passers-by pool and the two routines that send them, each starting the other.
#include "game/simulation/RandomCustomerCaller.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "game/core/PlayStats.h"
#include "game/simulation/CustomerAIManager.h"

namespace fizz {

// Fills a pool of inactive walkers once, then keeps a single chain of routines going: a side sends
// one walker, waits and starts the routine of the other side. The active flag is the only record
// of who is free: sending a walker activates it, and it can be sent again once it is inactive. The
// pool has to be filled before the first call, or the first turn finds nobody to send.
void RandomCustomerCaller::Start() {
    InitCustomerCaller();
    CallLeftCustomer();
}

void RandomCustomerCaller::InitCustomerCaller() {
    // The reasons share one flag, so only the first problem met is logged.
    auto warn = [this](const char* why) {
        if (warnedNoTemplate_) return;
        warnedNoTemplate_ = true;
        runtime().console().Log(
            fmt::format("Passers-by \"{}\": {}, so nobody walks along the street", gameObject().name, why));
    };
    if (!customerTemplate) {
        warn("no customerTemplate is set");
        return;
    }
    // Copies are appended, so a second call would add another 100 to those already there.
    customerPool.reserve(customerPool.size() + kPoolSize);
    for (int i = 0; i < kPoolSize; ++i) {
        GameObject* copy = runtime().Instantiate(*customerTemplate);
        if (!copy) {
            warn("its customerTemplate does not build");
            return;
        }
        CustomerAIManager* walker = copy->GetComponent<CustomerAIManager>();
        if (!walker) {
            // The copy is not in the pool yet, so it is destroyed here; otherwise it would stay in
            // the scene with nothing to control it.
            copy->Destroy();
            warn("its customerTemplate has no CustomerAIManager at its root");
            return;
        }
        copy->SetActive(false);
        customerPool.emplace_back(walker);
    }
}

void RandomCustomerCaller::CallLeftCustomer() { StartRoutine(SideRoutine(true)); }

void RandomCustomerCaller::CallRightCustomer() { StartRoutine(SideRoutine(false)); }

Routine RandomCustomerCaller::SideRoutine(bool fromLeft) {
    // Drawn anew for each turn. The send comes before the wait, so the first walker does not have
    // to wait 5 to 8 seconds.
    const float wait = runtime().random().Range(kMinWait, kMaxWait);
    if (fromLeft)
        Send(leftPostion, leftEndPostion, "left");
    else
        Send(rightPositon, rightEndPositon, "right");
    co_await WaitSeconds(wait);
    // The other side starts only after the wait, and this routine then ends, so the chain never
    // splits. It goes on even if nobody could be sent.
    if (fromLeft)
        CallRightCustomer();
    else
        CallLeftCustomer();
}

void RandomCustomerCaller::Send(const Ref<Transform>& start, const Ref<Transform>& end, const char* side) {
    CustomerAIManager* walker = nullptr;
    for (const Ref<CustomerAIManager>& entry : customerPool) {
        // Skips entries whose walker is gone as well as those still out walking. The search starts
        // at the front each time, so early entries are used most.
        if (CustomerAIManager* c = entry.get(); c && !c->gameObject().activeInHierarchy()) {
            walker = c;
            break;
        }
    }
    if (!walker) return;
    // Checked before the walker is activated, so a missing anchor leaves it free. Both sides share
    // the warning flag, so only the first side found lacking is named.
    if (!start || !end) {
        if (!warnedAnchors_) {
            warnedAnchors_ = true;
            runtime().console().Log(fmt::format(
                "Passers-by \"{}\": the {} start or end anchor is missing, so nobody is sent from there",
                gameObject().name, side));
        }
        return;
    }
    walker->gameObject().SetActive(true);
    walker->transform().SetPosition(start->position());
    walker->RandomWalk(end->position());
    scene().Service<PlayStats>().passersBy++;
}

void RandomCustomerCaller::Register(TypeRegistry& registry) {
    registry.Behaviour<RandomCustomerCaller>("RandomCustomerCaller")
        .Field("leftPostion", &RandomCustomerCaller::leftPostion)
        .Field("rightPositon", &RandomCustomerCaller::rightPositon)
        .Field("leftEndPostion", &RandomCustomerCaller::leftEndPostion)
        .Field("rightEndPositon", &RandomCustomerCaller::rightEndPositon)
        .Field("customerTemplate", &RandomCustomerCaller::customerTemplate);
}

}  // namespace fizz
