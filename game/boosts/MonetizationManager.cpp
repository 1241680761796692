// The rich visitor's timer, visit, gift, coin fly and the delayed credit after the reward.
#include "game/boosts/MonetizationManager.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/PlayStats.h"
#include "game/core/UtilMath.h"
#include "game/services/AdsManager.h"
#include "game/services/MaxManager.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ScenePositionHandler.h"

namespace fizz {

MonetizationManager* MonetizationManager::Instance() { return SingleInstance<MonetizationManager>(); }

// The handle is not cleared when a visit ends, so a set handle alone proves nothing; the runtime
// is asked whether it still runs.
bool MonetizationManager::Visiting() const { return showRoutine && runtime().routines().IsRunning(showRoutine); }

void MonetizationManager::Update() {
    timer += time().deltaTime;
    // The overshoot is dropped, so a frame that reaches 50.02 starts again from 0, not 0.02. The
    // timer keeps counting during a visit: at time scale 1.5 the stay takes 30 game seconds, which
    // still ends before the next 50 are up.
    if (timer >= TimetoShow) {
        BeginVisit();
        timer = 0.0f;
    }
}

void MonetizationManager::BeginVisit() {
    if (richManOBJ) showRoutine = StartRoutine(ShowRichMan(richManOBJ));
    ComputeGift();
}

// Payments of 100 give 300, while payments of 30 give 90 and are raised to 124; with no
// ManagerHolder the gift is the minimum. The result stays in moneyAmount, which Credit pays out
// later.
void MonetizationManager::ComputeGift() {
    const ManagerHolder* registry = ManagerHolder::Instance();
    const float payments = registry ? registry->GetCurrentPayments() : 0.0f;
    moneyAmount = kGiftFactor * payments;
    if (moneyAmount < kMinimumGift) moneyAmount = kMinimumGift;
    if (Label* label = moneyText.get()) label->text = UtilMath::ConvertToKFormat(moneyAmount);
}

// The visitor is taken by value so that the coroutine keeps its own reference across the wait.
Routine MonetizationManager::ShowRichMan(Ref<GameObject> visitor) {
    ScenePositionHandler* anchors = ScenePositionHandler::Instance();
    // The anchor is requested under the visitor's pointer, and the same pointer gives it back,
    // either after the stay or in OnRWGoldManCallBack.
    Transform* spot = anchors && visitor ? anchors->GetMonetizationObjects(visitor.get()) : nullptr;
    if (!spot) {
        // Every anchor taken (or none in the scene): the visitor stays away this time.
        co_return;
    }
    visitor->SetActive(true);
    visitor->transform().SetPosition(spot->position());
    if (PlayStats* stats = PlayStats::Current()) ++stats->richVisits;
    ComputeGift();
    // Game time at the scale in force now: 20 seconds of real time unless the scale changes.
    co_await WaitSeconds(time().timeScale() * kStaySeconds);
    // Both objects are looked up again, since either may have gone during the wait.
    if (ScenePositionHandler* h = ScenePositionHandler::Instance()) h->RemoveMonetizationObject(visitor.get());
    if (GameObject* v = visitor.get()) v->SetActive(false);
}

// Nothing is paid here; the credit is scheduled only by OnRWGoldManCallBack.
void MonetizationManager::WatchAdd() { AdsManager::showRewarded(MaxManager::kRichManPlacement); }

void MonetizationManager::OnRWGoldManCallBack() {
    CoinFly();
    if (GameObject* panel = rwpanel.get()) panel->SetActive(false);
    if (GameObject* visitor = richManOBJ.get()) visitor->SetActive(false);
    // The link ends the pending call with this object, which the captured `this` relies on. Credit
    // reads moneyAmount when it runs, not now.
    runtime().tweens().DelayedCall(kCreditDelaySeconds, [this] { Credit(); }, true).SetLink(*this);
    // A stopped routine never reaches its own clean-up after the wait, so the anchor is released
    // here. If the stay has already ended, the routine has done that itself.
    if (Visiting()) {
        StopRoutine(showRoutine);
        if (ScenePositionHandler* h = ScenePositionHandler::Instance()) h->RemoveMonetizationObject(richManOBJ.get());
    }
}

void MonetizationManager::Credit() {
    // Truncated toward zero; a gift beyond the money limit is held there by the wallet.
    const double amount = std::isfinite(moneyAmount) ? std::trunc(static_cast<double>(moneyAmount)) : 0.0;
    // The bound is tested before the cast because converting a double outside the int64_t range is
    // undefined. An amount of 372.9 pays 372, and a non-finite one pays 0.
    const int64_t gift = amount > 9.0e18 ? INT64_MAX : static_cast<int64_t>(amount);
    if (MoneyHandler* wallet = MoneyHandler::Instance()) wallet->MoneyCollected(gift);
    if (PlayStats* stats = PlayStats::Current()) {
        ++stats->richGifts;
        // The stats add the gift as computed, even if the wallet holds less of it at its limit.
        stats->richGiftMoney += gift;
    }
}

void MonetizationManager::CoinFly() {
    glm::vec3 centre(0.0f);
    if (const Camera* camera = Camera::main()) {
        const glm::vec2 pixels = camera->pixelSize();
        // The scatter offsets are added after this conversion, so they are world units, not
        // pixels. Without a main camera the coins scatter around the world origin.
        centre = camera->ScreenToWorldPoint(
            glm::vec3(std::floor(pixels.x / 2.0f), std::floor(pixels.y / 2.0f), 0.0f));
    }
    const Transform* icon = coinIconTransform.get();
    Random& random = runtime().random();
    for (const Ref<Transform>& ref : coins) {
        Transform* coin = ref.get();
        if (!coin) continue;
        const float x = random.Range(-kCoinOffset, kCoinOffset);
        const float y = random.Range(-kCoinOffset, kCoinOffset);
        coin->SetPosition(centre + glm::vec3(x, y, 0.0f));
        coin->gameObject().SetActive(true);
        // The pop grows the coin from zero, so the scale left at 1 by an earlier fly must be reset
        // first.
        coin->SetLocalScale(glm::vec3(0.0f));
        runtime().tweens().Scale(*coin, glm::vec3(1.0f), kCoinPopSeconds);
        const float duration = random.Range(kCoinFlyMinSeconds, kCoinFlyMaxSeconds);
        // With these ranges a coin lands 0.7 to 1.1 seconds after the start, and the shortest
        // delay lets it set off 0.1 seconds before its pop is done.
        const float delay = random.Range(kCoinDelayMinSeconds, kCoinDelayMaxSeconds);
        const glm::vec3 to = icon ? icon->position() : centre;
        // The completion holds a reference and checks it on landing, because this tween is not
        // linked to the manager.
        Ref<Transform> landed(coin);
        runtime().tweens().Move(*coin, to, duration).SetDelay(delay).OnComplete([landed] {
            if (Transform* c = landed.get()) c->gameObject().SetActive(false);
        });
    }
}

void MonetizationManager::OnEnable() {
    if (EventManager* bus = EventManager::Instance())
        subscriptions_.Add(bus->OnGoldManRWCallBack, this, &MonetizationManager::OnRWGoldManCallBack);
}

// Must mirror OnEnable: a subscription left behind would make one reward run the callback twice
// after the next enabling.
void MonetizationManager::OnDisable() { subscriptions_.Clear(); }

void MonetizationManager::Register(TypeRegistry& registry) {
    registry.Behaviour<MonetizationManager>("MonetizationManager")
        .Field("timer", &MonetizationManager::timer)
        .Field("richManOBJ", &MonetizationManager::richManOBJ)
        .Field("moneyAmount", &MonetizationManager::moneyAmount)
        .Field("moneyText", &MonetizationManager::moneyText)
        .Field("coins", &MonetizationManager::coins)
        .Field("coinIconTransform", &MonetizationManager::coinIconTransform)
        .Field("rwpanel", &MonetizationManager::rwpanel)
        .Operation("WatchAdd", &MonetizationManager::WatchAdd)
        .Operation("OnRWGoldManCallBack", &MonetizationManager::OnRWGoldManCallBack);
}

}  // namespace fizz
