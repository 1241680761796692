// What a player can buy in the running restaurant now: the station upgrades whose track is not at
// its maximum, the unlockers on offer and, in a finished restaurant, the move to the next one,
// each with its price and an estimate of the revenue per customer it adds. The balance report's waits and the thrifty bot's choice both start here.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace fizz {

class ButtonBaseClass;
class GameObject;
class Runtime;

namespace bot {

struct Offer {
    enum class Kind { Upgrade, Unlock, MoveOn };
    Kind kind = Kind::Upgrade;
    int64_t price = 0;  // 0 for a box or an opening panel
    // Revenue per served customer this purchase adds: a level-up's rise of its track's revenue; an
    // unlock is counted as one more station earning what the open tracks earn on average.
    double gain = 0.0;
    ButtonBaseClass* controller = nullptr;  // Upgrade
    GameObject* unlocker = nullptr;         // Unlock: the unlocker's object
    // MoveOn: the map's price is a threshold the wallet must reach, not money spent; its gain is 0
    // (the next restaurant starts from its own wallet).
};

// Every offer in the active scene, in the registries' order; empty without a restaurant.
std::vector<Offer> CurrentOffers(Runtime& runtime);

// The cheapest offer's price (0 when a free one is on offer), or nothing when nothing is.
std::optional<int64_t> CheapestPrice(const std::vector<Offer>& offers);

}  // namespace bot
}  // namespace fizz
