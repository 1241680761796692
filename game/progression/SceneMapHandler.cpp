// The franchise map of a restaurant: finishing it, the price and arrow, moving on, and recording
// the restaurant played last.
#include "game/progression/SceneMapHandler.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/core/SceneKeys.h"
#include "game/core/UtilMath.h"
#include "game/presentation/TutorialManager.h"

namespace fizz {

namespace {
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.get()) o->SetActive(shown);
}
template <class W>
void SetShown(const Ref<W>& widget, bool shown) {
    if (W* w = widget.get()) w->gameObject().SetActive(shown);
}
}  // namespace

SceneMapHandler* SceneMapHandler::Instance() { return SingleInstance<SceneMapHandler>(); }

void SceneMapHandler::Awake() {
    // Made before the scene-loaded notification of its own scene, so every restaurant records
    // itself as the one to resume. The handler may go before the runtime: hence the reference.
    Ref<SceneMapHandler> self(this);
    sceneLoadedListener_ = runtime().AddSceneLoadedListener([self](Scene& loaded) {
        if (SceneMapHandler* handler = self.get())
            handler->runtime().prefs().SetInt(sceneKey, loaded.buildIndex());
    });

    hasEnded = runtime().prefs().HasKey(SceneKey(LevelEndTag));
    if (hasEnded) {
        // The button's state follows affordability at the next money change; the wallet raises one
        // when the scene starts.
        if (Button* b = buttonUpgrade.get()) b->interactable = true;
        ShowPrice();
        SetShown(conditionTxt, false);
    } else {
        if (Button* b = buttonUpgrade.get()) b->interactable = false;
        SetShown(coin, false);
        if (Label* l = priceTxt.get()) l->text = kUpgradeText;
    }
}

void SceneMapHandler::OnDestroy() {
    if (sceneLoadedListener_) runtime().RemoveSceneLoadedListener(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
}

void SceneMapHandler::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->LevelEnd, this, &SceneMapHandler::OnLevelEnd);
        subscriptions_.Add(bus->OnMoneyChanged, this, &SceneMapHandler::OnMoneyChanged);
    }
}

void SceneMapHandler::OnDisable() { subscriptions_.Clear(); }

void SceneMapHandler::ShowPrice() {
    if (Label* l = priceTxt.get()) l->text = UtilMath::ConvertToKFormat(static_cast<int64_t>(price));
}

void SceneMapHandler::OnLevelEnd() {
    PrefsStore& prefs = runtime().prefs();
    const std::string countKey = SceneKey(ContentCountTag);
    // The count keeps growing after the end; it stops at the largest int rather than wrapping.
    const int32_t saved = prefs.GetInt(countKey, 0);
    const int32_t count = saved < INT32_MAX ? saved + 1 : saved;
    prefs.SetInt(countKey, count);
    if (count < sceneContentToFinish) return;
    hasEnded = true;
    SetShown(conditionTxt, false);
    ShowPrice();
    SetShown(coin, true);
    prefs.SetInt(SceneKey(LevelEndTag), 1);
    OnMoneyChanged();
}

void SceneMapHandler::OnMoneyChanged() {
    if (!hasEnded) return;
    MoneyHandler* wallet = MoneyHandler::Instance();
    const bool affordable = wallet && wallet->Money() >= price;
    if (affordable) {
        if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->StartTutorial(kMoveOnTutorialStep);
    }
    if (Button* b = buttonUpgrade.get()) b->interactable = affordable;
    SetShown(upArrow, affordable);
}

bool SceneMapHandler::HasNextScene() const {
    const int next = runtime().activeSceneIndex() + 1;
    return next > 0 && next < runtime().sceneCount();
}

void SceneMapHandler::LevelUp() {
    if (!HasNextScene()) {
        SetShown(chainCompleteNotice, true);
        runtime().console().Log(fmt::format(
            "Scene {} is the last restaurant: every restaurant of the chain is open", runtime().activeSceneIndex()));
        return;
    }
    // A second press while the next scene is on its way would start its load over again.
    if (movingOn_) return;
    movingOn_ = true;
    StartRoutine(LevelUpRoutine());
}

Routine SceneMapHandler::LevelUpRoutine() {
    co_await WaitSeconds(kLevelUpDelay);
    const SceneLoadOperation* load = runtime().LoadSceneAsync(runtime().activeSceneIndex() + 1);
    while (load && !load->isDone) co_await NextFrame();
    // A next scene that failed to load leaves this restaurant playing; the button works again.
    movingOn_ = false;
}

void SceneMapHandler::OpenPanel() {
    GameObject* panel = openPanel.get();
    if (!panel) return;
    panel->transform().SetLocalScale(glm::vec3(0.0f));
    panel->SetActive(true);
    runtime().tweens().Scale(panel->transform(), glm::vec3(1.0f), kOpenPanelSeconds);
}

void SceneMapHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<SceneMapHandler>("SceneMapHandler")
        .Field("conditionTxt", &SceneMapHandler::conditionTxt)
        .Field("buttonUpgrade", &SceneMapHandler::buttonUpgrade)
        .Field("priceTxt", &SceneMapHandler::priceTxt)
        .Field("price", &SceneMapHandler::price)
        .Field("sceneContentToFinish", &SceneMapHandler::sceneContentToFinish)
        .Field("upArrow", &SceneMapHandler::upArrow)
        .Field("openPanel", &SceneMapHandler::openPanel)
        .Field("coin", &SceneMapHandler::coin)
        .Field("chainCompleteNotice", &SceneMapHandler::chainCompleteNotice)
        .Operation("LevelUp", &SceneMapHandler::LevelUp)
        .Operation("OpenPanel", &SceneMapHandler::OpenPanel);
}

void MapButtonHandler::Register(TypeRegistry& registry) {
    registry.Behaviour<MapButtonHandler>("MapButtonHandler");
}

}  // namespace fizz
