// The change actions that move the restaurant on: each unlock action asks its unlock sequence
// for the next step, and the level end counts one finished part of the restaurant.
#pragma once

#include "game/progression/OnChangeAction.h"

namespace fizz {

class TypeRegistry;

class LevelEndAction final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

class UnlockCokeTableAction final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

class UnlockCustomerStand final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

class UnlockMapButton final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

// Named for the rooms it opens; it is the one action that raises the burger-table unlock.
class UnlockRoomAction final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

class UnlockTableFries final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

class UnlockWorkerAction final : public OnChangeAction {
public:
    static void Register(TypeRegistry& registry);

    void OnActionChanged() override;
};

}  // namespace fizz
