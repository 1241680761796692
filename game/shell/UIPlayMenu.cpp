// The play screen's bars at each level event, and the level progress slider.
#include "game/shell/UIPlayMenu.h"

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/core/EventManager.h"

namespace fizz {

namespace {
constexpr float kSlideSeconds = 1.0f;
constexpr float kTapTapSeconds = 0.2f;
}  // namespace

// Pairs with OnDisable, which drops all of these again, so turning the screen off and on doesn't
// leave a handler subscribed twice. If there is no bus at this moment nothing is subscribed, and
// the next attempt comes with the next enable.
void UIPlayMenu::OnEnable() {
    if (EventManager* bus = EventManager::Instance()) {
        subscriptions_.Add(bus->OnPrepareLevel, this, &UIPlayMenu::PrepareLevel);
        subscriptions_.Add(bus->LevelCompleted, this, &UIPlayMenu::LevelCompleted);
        subscriptions_.Add(bus->LevelFailed, this, &UIPlayMenu::LevelFailed);
        subscriptions_.Add(bus->OnLevelProgressValueChanged, this, &UIPlayMenu::LevelProgressValueChanged);
        subscriptions_.Add(bus->OnMiniGame, this, &UIPlayMenu::MiniGame);
    }
}

void UIPlayMenu::OnDisable() { subscriptions_.Clear(); }

// Reads the anchor's position once, at the call, so an anchor that moves during the slide isn't
// followed. With either the bar or the anchor unset, the bar stays where it is.
void UIPlayMenu::MoveBack(const Ref<GameObject>& bar, const Ref<Transform>& anchor) {
    GameObject* b = bar.get();
    Transform* to = anchor.get();
    if (b && to) runtime().tweens().Move(b->transform(), to->position(), kSlideSeconds).SetEase(Ease::InFlash);
}

// Shrinks the slider to zero scale rather than deactivating it, so its object stays active.
void UIPlayMenu::HideBale() {
    if (Slider* s = sliderBaleProgress.get())
        runtime().tweens().Scale(s->transform(), glm::vec3(0.0f), kSlideSeconds).SetEase(Ease::InOutQuad);
}

void UIPlayMenu::PrepareLevel() {
    HideBale();
    MoveBack(progressBar, ProgressStartPos);
}

// The tweens are only started here, so the panel is shown at once while the bars still move: the
// tap-tap object is gone after 0.2 s, the other two take 1 s. The coin bar stays in place; only a
// failed level sends it back.
void UIPlayMenu::LevelCompleted() {
    if (GameObject* tap = miniGameTapTap.get())
        runtime().tweens().Scale(tap->transform(), glm::vec3(0.0f), kTapTapSeconds).SetEase(Ease::OutExpo);
    MoveBack(progressBar, ProgressStartPos);
    HideBale();
    if (GameObject* panel = CompletedPanel.get()) panel->SetActive(true);
}

void UIPlayMenu::LevelFailed() {
    MoveBack(progressBar, ProgressStartPos);
    MoveBack(coinBar, CoinStartPos);
    HideBale();
}

// The range arrives with each event, so the slider needs no setup per level. Nothing is clamped
// here: a value outside fMin to fMax is written as it comes.
void UIPlayMenu::LevelProgressValueChanged(float fMin, float fMax, float fVal) {
    if (Slider* s = sliderLevelProgress.get()) {
        s->minValue = fMin;
        s->maxValue = fMax;
        s->value = fVal;
    }
}

// The quoted names are independent of the members, so renaming a member leaves its registered name
// unchanged.
void UIPlayMenu::Register(TypeRegistry& registry) {
    registry.Behaviour<UIPlayMenu>("UIPlayMenu")
        .Field("ProgressStartPos", &UIPlayMenu::ProgressStartPos)
        .Field("CoinStartPos", &UIPlayMenu::CoinStartPos)
        .Field("miniGameTapTap", &UIPlayMenu::miniGameTapTap)
        .Field("progressBar", &UIPlayMenu::progressBar)
        .Field("coinBar", &UIPlayMenu::coinBar)
        .Field("CompletedPanel", &UIPlayMenu::CompletedPanel)
        .Field("sliderLevelProgress", &UIPlayMenu::sliderLevelProgress)
        .Field("sliderBaleProgress", &UIPlayMenu::sliderBaleProgress);
}

}  // namespace fizz
