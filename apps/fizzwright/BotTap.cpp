// A bot's tap: through the scene's tap detector when there is one, so panels close and reopen as
// they do for a finger; otherwise straight to the tapped object.
#include "BotTap.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "game/core/IClickable.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/presentation/InputHandler.h"

namespace fizz::bot {

void Tap(Runtime& runtime, InGameUIHandler* ui, GameObject& target) {
    InputHandler* input = ui ? ui->handler.get() : nullptr;
    if (!input) input = runtime.FindInstance<InputHandler>();
    if (input) {
        input->onClickObj.Raise(&target);
    } else if (IClickable* clickable = target.GetComponent<IClickable>()) {
        clickable->OnClick();
    }
}

}  // namespace fizz::bot
