// Registers the world-space interface handler and its notice panels. The tap detector, the shown
// track, the layer number and each panel's opacity group are found at run time, so scenes do
// not set them.
#include "game/presentation/PanelTypes.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/presentation/InGameUIHandler.h"
#include "game/presentation/UpgradeNotifyPanel.h"

namespace fizz {

void RegisterPanelTypes(TypeRegistry& r) {
    r.Behaviour<UpgradeNotifyPanel>("UpgradeNotifyPanel").Field("tmMessage", &UpgradeNotifyPanel::tmMessage);
    r.Behaviour<InGameUIHandler>("InGameUIHandler")
        .Field("panels", &InGameUIHandler::panels)
        .Field("uiTransform", &InGameUIHandler::uiTransform)
        .Field("price", &InGameUIHandler::price)
        .Field("ContentName", &InGameUIHandler::ContentName)
        .Field("LevelText", &InGameUIHandler::LevelText)
        .Field("stars", &InGameUIHandler::stars)
        .Field("revenueText", &InGameUIHandler::revenueText)
        .Field("workTime", &InGameUIHandler::workTime)
        .Field("processSlider", &InGameUIHandler::processSlider)
        .Field("buyButton", &InGameUIHandler::buyButton)
        .Field("uiUnlockerTransform", &InGameUIHandler::uiUnlockerTransform)
        .Field("priceUnlock", &InGameUIHandler::priceUnlock)
        .Field("buttonUnlock", &InGameUIHandler::buttonUnlock)
        .Operation("BuyButton", &InGameUIHandler::BuyButton);
}

}  // namespace fizz
