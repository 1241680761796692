// The scene-file name and fields of DemandableTypeData.
#include "game/simulation/DemandableTypeData.h"

#include "engine/scenefile/TypeRegistry.h"

namespace fizz {

// Lets the loader read a catalogue row as a plain struct inside another object's field, as
// ManagerHolder's demandables list does, not as a component.
void DemandableTypeData::Register(TypeRegistry& registry) {
    registry.Struct<DemandableTypeData>("DemandableTypeData")
        .Field("demandableType", &DemandableTypeData::demandableType)
        .Field("demandObject", &DemandableTypeData::demandObject)
        .Field("isCarriable", &DemandableTypeData::isCarriable)
        .Field("demandSprite", &DemandableTypeData::demandSprite);
}

}  // namespace fizz
