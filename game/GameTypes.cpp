// The one ordered list of the game's types for the scene-file loader. Each type registers its
// own name and fields at the end of its own .cpp; a base comes before the types that take over
// its fields (Inherits), so the stations come before the stand and the tables, the change action
// base before the actions, the controller base before the three controllers, the unlocker and
// sequence bases before their kinds.
#include "game/GameTypes.h"

#include "game/boosts/DailyBonus.h"
#include "game/boosts/MonetizationManager.h"
#include "game/boosts/MonetizationObject.h"
#include "game/boosts/TimedBoosts.h"
#include "game/boosts/TimedRWBaseClass.h"
#include "game/core/DemandableType.h"
#include "game/core/EventManager.h"
#include "game/core/MoneyHandler.h"
#include "game/presentation/CashRegisterAnimController.h"
#include "game/presentation/ClickForwarder.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/presentation/InputHandler.h"
#include "game/presentation/ParticleManager.h"
#include "game/presentation/PlayerCameraController.h"
#include "game/presentation/SettingMenu.h"
#include "game/presentation/SoundEffectPlayer.h"
#include "game/presentation/TargetMovementManager.h"
#include "game/presentation/Tutorial.h"
#include "game/presentation/TutorialDataAsset.h"
#include "game/presentation/TutorialManager.h"
#include "game/presentation/TutorialObjectsToAnimate.h"
#include "game/presentation/UpgradeNotifyPanel.h"
#include "game/progression/BurgerProcessorButton.h"
#include "game/progression/BoxUnlocker.h"
#include "game/progression/ButtonBaseClass.h"
#include "game/progression/CokeProcessor.h"
#include "game/progression/FriesProcessorButton.h"
#include "game/progression/GroundUnlocker.h"
#include "game/progression/LoadingSceneLoader.h"
#include "game/progression/OnChangeAction.h"
#include "game/progression/ProgressActions.h"
#include "game/progression/SceneMapHandler.h"
#include "game/progression/UIUnlocker.h"
#include "game/progression/UnlockHandlersBaseClass.h"
#include "game/progression/UnlockSequences.h"
#include "game/progression/UnlockerBaseClass.h"
#include "game/progression/UnlockerHandler.h"
#include "game/progression/UpgradeActions.h"
#include "game/progression/UpgradeData.h"
#include "game/progression/UpgradeMilestones.h"
#include "game/progression/UpgradeNotification.h"
#include "game/progression/UpgradePanel.h"
#include "game/progression/UpgradeParent.h"
#include "game/progression/UpgradeSpesification.h"
#include "game/services/AdsManager.h"
#include "game/services/AnalyticsGA.h"
#include "game/services/AdvertisementManager.h"
#include "game/services/InterRemoteConfig.h"
#include "game/services/MaxManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LevelData.h"
#include "game/shell/LevelSpawner.h"
#include "game/shell/MobileNatification.h"
#include "game/shell/PoolingManager.h"
#include "game/shell/UICompleted.h"
#include "game/shell/UIFail.h"
#include "game/shell/UIMainMenu.h"
#include "game/shell/UIManager.h"
#include "game/shell/UIPlayMenu.h"
#include "game/simulation/BurgerTableProcessable.h"
#include "game/simulation/CokeTableProcessor.h"
#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/CustomerCaller.h"
#include "game/simulation/CustomerManager.h"
#include "game/simulation/CustomerModelController.h"
#include "game/simulation/DemandableTypeData.h"
#include "game/simulation/FriesTableProcessor.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/ProcessableData.h"
#include "game/simulation/RandomCustomerCaller.h"
#include "game/simulation/ScenePositionHandler.h"
#include "game/simulation/SceneTemplateHolder.h"
#include "game/simulation/WorkerAIManager.h"

namespace fizz {

void RegisterGameTypes(TypeRegistry& registry) {
    // The bus, the wallet and the demand kinds
    RegisterDemandableType(registry);
    EventManager::Register(registry);
    MoneyHandler::Register(registry);

    // The upgrade track's designer records
    UpgradeData::Register(registry);
    UpgradeSpesification::Register(registry);

    // The stations' records, the scene's registry and anchors, the station base
    ProcessableData::Register(registry);
    DemandableTypeData::Register(registry);
    ManagerHolder::Register(registry);
    ScenePositionHandler::Register(registry);
    SceneTemplateHolder::Register(registry);
    ProcessableBaseClass::Register(registry);

    // The change actions (data assets), the milestone rows and the controller base
    OnChangeAction::Register(registry);
    LevelEndAction::Register(registry);
    UnlockCokeTableAction::Register(registry);
    UnlockCustomerStand::Register(registry);
    UnlockMapButton::Register(registry);
    UnlockRoomAction::Register(registry);
    UnlockTableFries::Register(registry);
    UnlockWorkerAction::Register(registry);
    UpgradeCleanSpeedAction::Register(registry);
    UpgradeCustomerSpeed::Register(registry);
    UpgradeFriesSpeed::Register(registry);
    UpgradeNotification::Register(registry);
    UpgradeProcessorProfit::Register(registry);
    UpgradeWorkerSpeed::Register(registry);
    UpgradeProcessorSpeed::Register(registry);
    OnLevelChangeActions::Register(registry);
    OnStarChangedActions::Register(registry);
    ButtonBaseClass::Register(registry);

    // The tutorial
    TutorialObjectsToAnimate::Register(registry);
    Tutorial::Register(registry);
    TutorialManager::Register(registry);
    TutorialDataAsset::Register(registry);

    // The customers, the stand and the passers-by
    CustomerModelController::Register(registry);
    CustomerAIManager::Register(registry);
    CustomerCaller::Register(registry);
    CustomerManager::Register(registry);
    RandomCustomerCaller::Register(registry);

    // The worker and the tables
    WorkerAIManager::Register(registry);
    BurgerTableProcessable::Register(registry);
    FriesTableProcessor::Register(registry);
    CokeTableProcessor::Register(registry);

    // The three upgrade controllers
    BurgerProcessorButton::Register(registry);
    CokeProcessor::Register(registry);
    FriesProcessorButton::Register(registry);

    // The unlockers, their registry and the unlock sequences
    UnlockerBaseClass::Register(registry);
    GroundUnlocker::Register(registry);
    BoxUnlocker::Register(registry);
    UIUnlocker::Register(registry);
    UnlockerHandler::Register(registry);
    UnlockHandlersBaseClass::Register(registry);
    CokeTableUnlocker::Register(registry);
    CustomerUnlockHandler::Register(registry);
    FriesTableUnlocker::Register(registry);
    MapButtonUnlocker::Register(registry);
    RoomUnlockerHandler::Register(registry);
    WorkerUnlockerHandler::Register(registry);

    // The world-space panels
    UpgradeNotifyPanel::Register(registry);
    InGameUIHandler::Register(registry);

    // Effects and input
    SoundEffectPlayer::Register(registry);
    ParticleManager::Register(registry);
    CashRegisterAnimController::Register(registry);
    InputHandler::Register(registry);
    ClickForwarder::Register(registry);
    TargetMovementManager::Register(registry);
    PlayerCameraController::Register(registry);

    // The ad layer and the interstitial pacing
    MaxManager::Register(registry);
    AdsManager::Register(registry);
    AdvertisementManager::Register(registry);
    InterRemoteConfig::Register(registry);

    // The upgrade shop: the offer record, the offers, the shop
    UpgradePanelData::Register(registry);
    UpgradePanel::Register(registry);
    UpgradeParent::Register(registry);

    // The timed boosts, the rich visitor and the daily bonus
    TimedRWBaseClass::Register(registry);
    DoubledTimeRW::Register(registry);
    DoubleIncomeRW::Register(registry);
    MonetizationManager::Register(registry);
    MonetizationObject::Register(registry);
    DailyBonus::Register(registry);

    // Analytics
    GAnalitickManager::Register(registry);
    AnalyticsGA::Register(registry);
    AnalyticsManager::Register(registry);

    // The game shell
    LevelData::Register(registry);
    GameManager::Register(registry);
    LevelSpawner::Register(registry);
    PoolObject::Register(registry);
    PoolingManager::Register(registry);
    MobileNatification::Register(registry);

    // The franchise map and the loading scene
    SceneMapHandler::Register(registry);
    MapButtonHandler::Register(registry);
    LoadingSceneLoader::Register(registry);

    // Settings and the screens
    SettingMenu::Register(registry);
    UIManager::Register(registry);
    UIMainMenu::Register(registry);
    UIPlayMenu::Register(registry);
    UICompleted::Register(registry);
    OriginMultiplierUI::Register(registry);
    UIFail::Register(registry);
}

}  // namespace fizz
