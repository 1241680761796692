// The change actions that make the restaurant faster or more profitable: the agents' walking
// speed, and the profit and speed of one station kind, which that kind's controller applies.
#pragma once

#include "game/core/DemandableType.h"
#include "game/progression/OnChangeAction.h"

namespace fizz {

class TypeRegistry;

// Nothing listens to the clean-speed event; at a milestone only its notice is seen.
class UpgradeCleanSpeedAction final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

class UpgradeCustomerSpeed final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

class UpgradeWorkerSpeed final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

// Raises nothing: it exists for the notice it carries.
class UpgradeFriesSpeed final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override {}
};

class UpgradeProcessorProfit final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    DemandableType type = DemandableType::nullType;
    void OnActionChanged() override;

private:
    float multiplier = 0.0f;
};

class UpgradeProcessorSpeed final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    DemandableType type = DemandableType::nullType;
    void OnActionChanged() override;

private:
    float multiplier = 0.0f;
};

}  // namespace fizz
