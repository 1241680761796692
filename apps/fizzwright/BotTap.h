// A bot's tap on a world object, handed on as the tap detector hands on a finger's.
#pragma once

namespace fizz {

class GameObject;
class InGameUIHandler;
class Runtime;

namespace bot {

void Tap(Runtime& runtime, InGameUIHandler* ui, GameObject& target);

}  // namespace bot
}  // namespace fizz
