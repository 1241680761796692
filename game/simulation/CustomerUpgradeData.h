// A customer's walking speed, kept per restaurant under "SpeedCustomerAI" + the scene number and
// raised by every speed-upgrade event. Customers made afterwards walk at the raised speed.
#pragma once

#include <memory>
#include <string>

#include "game/core/ReadOnly.h"

namespace fizz {

class CustomerUpgradeData {
public:
    static constexpr float baseSpeed = 9.0f;
    static constexpr const char* speedTag = "SpeedCustomerAI";
    static constexpr float incrementAmount = 5.0f;

    // Loads the stored speed and subscribes to the upgrade event. The subscription keeps the
    // record alive and is never undone: it lasts as long as the scene's event bus.
    static std::shared_ptr<CustomerUpgradeData> Create(std::string prefKey);

    ReadOnly<float, CustomerUpgradeData> speed;
    std::string prefKey;  // kept as given; the saved key is made from speedTag

    // Existing agents keep their speed: only the stored value rises.
    void OnUpgradeSpeed();

private:
    // Made only by Create; the key type lets make_shared reach the constructor (one allocation
    // for the record and its count, as every customer makes one).
    struct MadeByCreate {
        explicit MadeByCreate() = default;
    };

public:
    CustomerUpgradeData(MadeByCreate, std::string key);

private:

    std::string savedKey_;
};

}  // namespace fizz
