// The notice's three steps, each started by the completion of the one before, on scaled time.
#include "game/presentation/UpgradeNotifyPanel.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scenefile/TypeRegistry.h"
#include "engine/tween/Tweens.h"

namespace fizz {

// Runs a notice as a chain of tweens: 0.3 s fade in, 2 s hold, 0.3 s fade out, then the object is
// deactivated, about 2.6 s in all. Awake finds the opacity group the fades act on; if there is
// none, plain delays of the same length stand in, so the chain still reaches its end. Every tween
// is linked to the panel, because its callback uses the panel's own members.
void UpgradeNotifyPanel::Awake() {
    cnvsGrp = gameObject().GetComponent<OpacityGroup>();
    if (!cnvsGrp)
        runtime().console().Log(fmt::format(
            "UpgradeNotifyPanel on \"{}\": no OpacityGroup on the object; notices show without fading",
            gameObject().name));
}

void UpgradeNotifyPanel::GetNotifyPanel(const std::string& message) {
    if (Label* label = tmMessage.get()) label->text = message;
    Tweens& tweens = runtime().tweens();
    if (OpacityGroup* group = cnvsGrp.get()) {
        tweens.Fade(*group, 1.0f, kFadeSeconds).OnComplete([this] { FadeOut(); }).SetLink(*this);
    } else {
        // Without a group the timing still holds, so the panel is freed as usual.
        tweens.DelayedCall(kFadeSeconds, [this] { FadeOut(); }).SetLink(*this);
    }
}

void UpgradeNotifyPanel::FadeOut() {
    Tweens& tweens = runtime().tweens();
    tweens
        .DelayedCall(kHoldSeconds,
                     [this] {
                         Tweens& t = runtime().tweens();
                         auto release = [this] { gameObject().SetActive(false); };
                         // The group is read again once the hold ends instead of being captured
                         // before it, so a reference that has become empty meanwhile leads to the
                         // delay branch.
                         if (OpacityGroup* group = cnvsGrp.get())
                             t.Fade(*group, 0.0f, kFadeSeconds).OnComplete(release).SetLink(*this);
                         else
                             t.DelayedCall(kFadeSeconds, release).SetLink(*this);
                     })
        .SetLink(*this);
}

void UpgradeNotifyPanel::Register(TypeRegistry& registry) {
    registry.Behaviour<UpgradeNotifyPanel>("UpgradeNotifyPanel")
        .Field("tmMessage", &UpgradeNotifyPanel::tmMessage);
}

}  // namespace fizz
