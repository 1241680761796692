// The operations a customer's states share.
#include "game/simulation/CustomerAIBaseClass.h"

#include <cmath>
#include <cstring>

#include "game/simulation/CustomerAIManager.h"
#include "game/simulation/ManagerHolder.h"
#include "game/simulation/ProcessableBaseClass.h"

namespace fizz {

bool CustomerAIBaseClass::CheckNextDemandable(CustomerAIManager& manager) {
    ProcessableBaseClass* station = manager.currentProcessable.get();
    if (!station || station->GetNextDemandableType() == DemandableType::nullType) return false;
    manager.currentDemandableType = station->GetNextDemandableType();
    return true;
}

namespace {
// Bit for bit, as the transform compares what it is given with what it holds.
template <class V>
bool FacingSameBits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}
}  // namespace

void CustomerAIBaseClass::FixRotation(CustomerAIManager& manager, const Transform* target) {
    if (!target) return;
    Transform& self = manager.transform();
    const glm::vec3 from = self.position();
    // The spot stays where it is (a station's look-at point): its place is read again only after
    // its world version moved on, so a waiting customer's frame reads one line of it rather than
    // it and its parents' matrices.
    const uint64_t spotVersion = target->SettledWorldVersion();
    const uint64_t ended = LifeToken::ended.load(std::memory_order_relaxed);
    FacedSpot& spot = manager.facedSpot_;
    if (spot.transform != target || spot.version != spotVersion || spot.ended != ended)
        spot = {target, spotVersion, ended, target->position()};
    const glm::vec3 at = spot.position;
    const Transform* parent = self.parent();
    const glm::quat parentTurn = parent ? parent->rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // The same two points under the same parent give the same angles and so the same rotation:
    // unless something else turned the customer since, there is nothing to do.
    if (facing_.valid && FacingSameBits(facing_.from, from) && FacingSameBits(facing_.at, at) &&
        FacingSameBits(facing_.parentTurn, parentTurn) && FacingSameBits(facing_.local, self.localRotation()))
        return;
    const glm::vec3 direction = at - from;
    float yaw = glm::degrees(std::atan2(direction.x, direction.z));
    if (yaw < 0.0f) yaw += 360.0f;
    if (yaw >= 360.0f) yaw -= 360.0f;
    self.SetEulerAngles(glm::vec3(0.0f, yaw, 0.0f));
    facing_ = {true, from, at, parentTurn, self.localRotation()};
}

void CustomerAIBaseClass::FixAnimation(OnArriveAnimations pose, CustomerAIManager& manager) {
    switch (pose) {
        case OnArriveAnimations::Stand:
            manager.SetFlag(CustomerFlags::isRunning, false);
            manager.SetFlag(CustomerFlags::isCarrying, false);
            break;
        case OnArriveAnimations::Eat:
            manager.SetFlag(CustomerFlags::isEating, true);
            CurrentAnimation = CustomerFlags::isEating;
            manager.SetAgentEnabled(false);
            break;
        case OnArriveAnimations::Clean:
            break;
        case OnArriveAnimations::Work:
            manager.SetFlag(CustomerFlags::isWorking, true);
            CurrentAnimation = CustomerFlags::isWorking;
            break;
        case OnArriveAnimations::Sit:
            manager.SetAgentEnabled(false);
            manager.SetFlag(CustomerFlags::isSitting, true);
            CurrentAnimation = CustomerFlags::isSitting;
            break;
    }
}

void CustomerAIBaseClass::FixAnimation(CustomerAIManager& manager) {
    manager.SetAgentEnabled(true);
    if (!CurrentAnimation.empty()) manager.SetFlag(CurrentAnimation, false);
}

void CustomerAIBaseClass::FixPosition(CustomerAIManager& manager) {
    const ProcessableBaseClass* station = manager.currentProcessable.get();
    if (!station) return;
    if (const Transform* spot = station->GetProcessableData().customerPosition.get())
        manager.transform().SetPosition(spot->position());
}

namespace {
GameObject* BubbleOf(const CustomerAIManager& manager) {
    const Image* image = manager.demandImage.get();
    if (!image) return nullptr;
    Transform* parent = image->transform().parent();
    return parent ? &parent->gameObject() : &image->gameObject();
}
}  // namespace

void CustomerAIBaseClass::EnableDemandData(CustomerAIManager& manager) {
    const ManagerHolder* registry = ManagerHolder::Instance();
    const DemandableTypeData* row =
        registry ? registry->GetDemandData(manager.currentDemandableType) : nullptr;
    // A kind with no catalogue row on offer has no picture: the bubble and tray stay hidden.
    if (!row) return;
    if (Image* image = manager.demandImage.get()) image->sprite = row->demandSprite;
    if (GameObject* bubble = BubbleOf(manager)) bubble->SetActive(true);
    if (row->isCarriable) {
        if (GameObject* tray = manager.tray.get()) tray->SetActive(true);
        manager.carryObjRenderer = row->demandObject;
        manager.SetFlag(CustomerFlags::isCarrying, true);
    }
}

void CustomerAIBaseClass::DisableData(CustomerAIManager& manager) {
    if (GameObject* bubble = BubbleOf(manager)) bubble->SetActive(false);
    if (GameObject* tray = manager.tray.get()) tray->SetActive(false);
    manager.SetFlag(CustomerFlags::isCarrying, false);
}

}  // namespace fizz
