// Registers the customer agent, its body models, the customer stand and the passers-by.
#include "game/simulation/CustomerTypes.h"

#include "engine/scenefile/TypeRegistry.h"
#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/CustomerCaller.h"
#include "game/simulation/CustomerManager.h"
#include "game/simulation/CustomerModelController.h"
#include "game/simulation/ProcessableBaseClass.h"
#include "game/simulation/RandomCustomerCaller.h"

namespace fizz {

// Ties the quoted names to C++ types and members so that the scene-file loader can fill them in.
// The order matters within the station family: a type that inherits fields comes after the type it
// takes them from. The quoted names are separate from the member names, so renaming a member does
// not rename its field in scene files.
void RegisterCustomerTypes(TypeRegistry& r) {
    // Has no fields to load, as the model finds its animator itself in Awake.
    r.Behaviour<CustomerModelController>("CustomerModelController");
    r.Behaviour<CustomerAIManager>("CustomerAIManager")
        .Field("tray", &CustomerAIManager::tray)
        .Field("currentDemandableType", &CustomerAIManager::currentDemandableType)
        .Field("tm", &CustomerAIManager::tm)
        .Field("demandText", &CustomerAIManager::demandText)
        .Field("customerModels", &CustomerAIManager::customerModels)
        .Field("demandImage", &CustomerAIManager::demandImage)
        .Field("spriteParentObj", &CustomerAIManager::spriteParentObj)
        .Field("spritePosition", &CustomerAIManager::spritePosition)
        .Field("customerModelTransform", &CustomerAIManager::customerModelTransform);
    // Abstract: the stand takes these with the station's own.
    r.Behaviour<CustomerCaller>("CustomerCaller")
        .Inherits<ProcessableBaseClass>()
        .Field("CustomerPositions", &CustomerCaller::CustomerPositions);
    // Gets CustomerPositions through CustomerCaller and the station's fields through that type's
    // own base, so only datas is named here.
    r.Behaviour<CustomerManager>("CustomerManager")
        .Inherits<CustomerCaller>()
        .Field("datas", &CustomerManager::datas);
    // Inherits from no registered type here, so every field it loads is listed.
    r.Behaviour<RandomCustomerCaller>("RandomCustomerCaller")
        .Field("leftPostion", &RandomCustomerCaller::leftPostion)
        .Field("rightPositon", &RandomCustomerCaller::rightPositon)
        .Field("leftEndPostion", &RandomCustomerCaller::leftEndPostion)
        .Field("rightEndPositon", &RandomCustomerCaller::rightEndPositon)
        .Field("customerTemplate", &RandomCustomerCaller::customerTemplate);
}

}  // namespace fizz
