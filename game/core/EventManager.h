// The game-wide event bus: the 31 events every subsystem announces on, their handler signature
// types and one raise operation per event. One per scene, found through EventManager::Instance().
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Behaviour.h"
#include "game/core/CallbackList.h"
#include "game/core/DemandableType.h"

namespace fizz {

// Lets subsystems react to each other without holding pointers to one another. A listener
// subscribes on a public event of the bus; a sender calls the matching operation, whose arguments
// pass through that event's private Raise to its own CallbackList. Events share no list, so
// subscribing to one brings no calls from another. The types in an event's declaration fix what
// its handlers must accept.
class GameObject;
class Transform;
class TypeRegistry;

class EventManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);

    // An event anyone may subscribe to; only the bus raises it.
    template <class... Args>
    class Event {
    public:
        using HandlerType = Handler<Args...>;

        Connection Subscribe(HandlerType handler) { return list_.Subscribe(std::move(handler)); }
        // T and C are separate so that a method inherited from a base class can be given with a
        // pointer to a derived object. The return type is free, but the parameters must match the
        // event's exactly, and a const method does not fit.
        template <class T, class C, class R>
        Connection Subscribe(T* target, R (C::*method)(Args...)) {
            return list_.Subscribe(target, method);
        }
        void Unsubscribe(const HandlerType& handler) { list_.Unsubscribe(handler); }
        template <class T, class C, class R>
        void Unsubscribe(T* target, R (C::*method)(Args...)) {
            list_.Unsubscribe(target, method);
        }
        size_t Count() const { return list_.Count(); }

    private:
        friend class EventManager;
        // The arguments are passed on without a move because one raise may serve several handlers;
        // a move could let the first one empty what the next receives.
        void Raise(Args... args) const { list_.Raise(args...); }
        CallbackList<Args...> list_;
    };

    // Handler signature types.
    using OnPrepareNewGameDelegate = Handler<>;
    using LevelManagingActions = Handler<>;
    using LevelFailedDelegate = Handler<>;
    using OnMiniGameDelegate = Handler<>;
    using OnPlayerDelegate = Handler<GameObject*>;
    using OnLevelProgressValueChangedDelegate = Handler<float, float, float>;
    using OnBaleProgressValueChangedDelegate = Handler<float, float, float>;
    using OnUnlockEvents = Handler<>;
    using OnUpgradeEvents = Handler<>;
    using OnTimedUpgradeEvents = Handler<float>;
    using OnUpgradeEventsByDemand = Handler<DemandableType, float>;
    using OnRWCallBacks = Handler<>;
    using OnResourceChange = Handler<>;
    using OnResoruceChanged = Handler<Transform*, int64_t>;
    using OnUpgradeNotificationCalled = Handler<const std::string&>;
    using OnLevelEnd = Handler<>;
    using BakeEvent = Handler<>;

    static EventManager* Instance();

    // The events, in declaration order.
    Event<> OnPrepareLevel;
    Event<> LevelCompleted;
    Event<> LevelFailed;
    Event<> OnMiniGame;
    Event<GameObject*> OnPlayer;
    // Bounds and value arrive unclamped. For 0, 10 and 4, a handler that wants a fraction works
    // out (4 - 0) / (10 - 0) = 0.4 itself and has to cope with equal bounds.
    Event<float, float, float> OnLevelProgressValueChanged;
    Event<float, float, float> OnBaleProgressValueChanged;
    Event<> OnWorkerUnlocked;
    Event<> OnCustomerStandUnlocked;
    Event<> OnMapButtonUnlocked;
    Event<> OnBurgerTableUnlocked;
    Event<> OnFriesTableUnlocked;
    Event<> OnCokeTableUnlocked;
    Event<> OnUpgradeWorkerCleanSpeed;
    Event<> OnUpgradeFriesTableEatSpeed;
    Event<> OnUpgradeMoneyProfitBurger;
    Event<> OnUpgradeMoneyProfitFries;
    Event<> OnUpgradeWorkerSpeed;
    Event<> OnUpgradeCustomerSpeed;
    Event<float> OnTimeDoubled;
    Event<float> OnProfitDoubled;
    Event<DemandableType, float> OnProfitUpgradeProcessors;
    Event<DemandableType, float> OnSpeedUpgradeProcessors;
    Event<> OnGoldManRWCallBack;
    // The wallet also raises this in Start, before any starting amount is granted, so a call can
    // announce a loaded balance rather than a change. Handlers read the figure from Money().
    Event<> OnMoneyChanged;
    Event<> OnMoneyCollected;
    Event<> OnMoneySpend;
    // Carries the amount collected, not the balance: 50 collected on 100 sends 50 while Money()
    // already reads 150.
    Event<Transform*, int64_t> OnMoneyChangedWPos;
    // Handlers get a reference to the sender's string, so one that keeps the text needs its own
    // copy.
    Event<const std::string&> OnNotificationCalled;
    Event<> LevelEnd;
    Event<> OnBake;

    // The raise operations, one per event, in the same order.
    void PrepareLevel();
    void Level_Complete();
    void Level_Failed();
    void MiniGame();
    void Player(GameObject* gm);
    void ChangeLevelProgressValue(float fMin, float fMax, float fVal);
    void ChangeBaleProgressValue(float fMin, float fMax, float fVal);
    void UnlockWorker();
    void UnlockCustomerStand();
    void MapButtonUnlocked();
    void UnlockBurgerTable();
    void UnlockFriesTable();
    void CokeTableUnlocked();
    void UpgradeWorkerCleanSpeed();
    void UpgradeFriesEatSpeed();
    void UpgradeBurgerProfit();
    void UpgradeFriesProfit();
    void UpgradeWorkerSpeed();
    void UpgradeCustomerSpeed();
    void TimeDoubled(float totalTime);
    void ProfitMultiplied(float totalTime);
    void UpgradeProcessorProfit(DemandableType type, float multiplier);
    void UpgradeProcessorSpeed(DemandableType type, float multiplier);
    void GoldManWatched();
    void MoneyChanged();
    void MoneyCollected();
    void MoneySpend();
    void MoneyCollected(Transform* tr, int64_t monyamount);
    void NotificationCalled(const std::string& message);
    void EndCurrentLevel();
    void Bake();
};

}  // namespace fizz
