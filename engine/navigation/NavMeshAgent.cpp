// A character that walks its object over the scene's navigation surface to a destination, around
// obstacles, turning to face where it goes. Agents do not avoid one another.
#include "engine/navigation/NavMeshAgent.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavPathCache.h"
#include "engine/navigation/SceneNavigation.h"

namespace fizz {

namespace {

// Closer than this counts as the same spot (a destination asked again, a corner reached).
constexpr float kSameSpot = 1e-3f;
// The object was moved by someone else when it is further than this from where the agent left it.
constexpr float kMovedFromOutside = 1e-4f;
// Enough for any walk the surface returns, so following paths does not allocate.
constexpr size_t kCornerReserve = 256;

// Bit for bit: a value that compares equal but is not the same (0 and -0) may turn out otherwise.
template <class V>
bool BitsEqual(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
}

bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float FlatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

SceneNavigation& NavMeshAgent::Navigation() {
    Scene& here = scene();
    if (servicesOf_ != &here) {
        navigation_ = &here.Service<SceneNavigation>();
        walks_ = &here.Service<NavPathCache>();
        servicesOf_ = &here;
    }
    return *navigation_;
}

void NavMeshAgent::Awake() { corners_.reserve(kCornerReserve); }

void NavMeshAgent::OnEnable() {
    pathValid_ = false;
    currentSpeed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
}

void NavMeshAgent::OnDisable() {
    pathValid_ = false;
    StandStill();
}

void NavMeshAgent::StandStill() {
    currentSpeed_ = 0.0f;
    velocity_ = glm::vec3(0.0f);
}

bool NavMeshAgent::SetDestination(glm::vec3 target) {
    if (!Finite(target)) {
        runtime().console().Log(
            fmt::format("NavMeshAgent on \"{}\": destination ({}, {}, {}) is not a point; "
                        "it keeps walking where it was going",
                        gameObject().name, target.x, target.y, target.z));
        return false;
    }
    if (hasDestination_ && glm::distance(target, destination_) <= kSameSpot) return true;
    destination_ = target;
    hasDestination_ = true;
    pathValid_ = false;
    if (isActiveAndEnabled()) Repath(transform().position());
    return true;
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    pathValid_ = false;
    arrived_ = false;
    corners_.clear();
    remaining_ = 0.0f;
    pathStatus_ = NavPathStatus::None;
    StandStill();
}

bool NavMeshAgent::Warp(glm::vec3 position) {
    if (!Finite(position)) {
        runtime().console().Log(fmt::format("NavMeshAgent on \"{}\": cannot warp to ({}, {}, {})",
                                            gameObject().name, position.x, position.y, position.z));
        return false;
    }
    SceneNavigation& nav = Navigation();
    const std::optional<glm::vec3> onSurface = nav.NearestPoint(position);
    transform().SetPosition(onSurface ? *onSurface : position);
    lastPosition_ = transform().position();
    StandStill();
    pathValid_ = false;
    if (hasDestination_ && isActiveAndEnabled()) Repath(lastPosition_);
    return onSurface.has_value() || !nav.HasSurface();
}

bool NavMeshAgent::hasPath() const {
    return isActiveAndEnabled() && hasDestination_ && pathValid_ && !arrived_;
}

float NavMeshAgent::remainingDistance() const { return hasDestination_ && pathValid_ ? remaining_ : 0.0f; }

void NavMeshAgent::Repath(glm::vec3 from) {
    SceneNavigation& nav = Navigation();
    pathStatus_ = walks_->FindPath(nav, from, destination_, corners_);
    pathVersion_ = nav.version();
    pathValid_ = true;
    lastPosition_ = from;
    if (pathStatus_ == NavPathStatus::None && !nav.HasSurface()) {
        // A scene without a surface: straight there.
        corners_.clear();
        corners_.push_back(from);
        corners_.push_back(destination_);
        pathStatus_ = NavPathStatus::Complete;
    }
    arrived_ = false;
    remaining_ = 0.0f;
    if (corners_.empty()) {
        arrived_ = true;
        StandStill();
        return;
    }
    // Already as close as the walk would bring it (set down beside a spot off the surface, say):
    // it stays rather than stepping away onto the surface.
    if (FlatDistance(from, destination_) <= FlatDistance(corners_.back(), destination_) + kSameSpot &&
        std::abs(from.y - corners_.back().y) <= 1.0f) {
        arrived_ = true;
        StandStill();
        return;
    }
    next_ = glm::distance(from, corners_.front()) <= kSameSpot ? 1 : 0;
    glm::vec3 at = from;
    for (size_t i = next_; i < corners_.size(); ++i) {
        remaining_ += glm::distance(at, corners_[i]);
        at = corners_[i];
    }
}

void NavMeshAgent::Update() {
    if (!hasDestination_) {
        StandStill();
        return;
    }
    SceneNavigation& nav = Navigation();
    nav.Sync();
    const glm::vec3 position = transform().position();
    if (!pathValid_ || glm::distance(position, lastPosition_) > kMovedFromOutside) {
        Repath(position);
    } else if (pathVersion_ != nav.version()) {
        // Rebuilt since: only a walk over the rebuilt part is found again. One that could not
        // reach its destination looks again after any change, which may have opened the way.
        if (pathStatus_ != NavPathStatus::Complete ||
            nav.ChangedSince(pathVersion_, position, corners_, next_, destination_))
            Repath(position);
        else
            pathVersion_ = nav.version();
    }
    const float dt = time().deltaTime;
    if (dt <= 0.0f) return;  // time stands still: so does the agent, velocity and all
    Advance(dt);
    FaceMotion(dt);
}

void NavMeshAgent::Advance(float dt) {
    // Arrived first: a standing agent reads nothing of its pace.
    if (arrived_) {
        StandStill();
        return;
    }
    const float stopShort = std::max(0.0f, stoppingDistance);
    float left = remaining_ - stopShort;
    if (left <= 0.0f) {
        arrived_ = true;
        StandStill();
        return;
    }
    const float topSpeed = std::max(0.0f, speed);
    const bool instant = !(acceleration > 0.0f) || !std::isfinite(acceleration);
    // Brakes so as to come to rest exactly at the end of the walk.
    const float brakeSpeed = instant ? topSpeed : std::sqrt(2.0f * acceleration * left);
    const float wanted = std::min(topSpeed, brakeSpeed);
    currentSpeed_ = instant ? wanted : std::min(currentSpeed_ + acceleration * dt, wanted);
    float step = currentSpeed_ * dt;
    if (!(step > 0.0f)) {
        StandStill();
        return;
    }
    const bool reachesEnd = step >= left;
    if (reachesEnd) step = left;

    glm::vec3 at = lastPosition_;
    glm::vec3 heading(0.0f);
    float walked = 0.0f;
    while (step > 0.0f && next_ < corners_.size()) {
        const glm::vec3 toCorner = corners_[next_] - at;
        const float length = glm::length(toCorner);
        if (length > 0.0f) heading = toCorner / length;
        if (length <= step) {
            at = corners_[next_++];
            step -= length;
            walked += length;
        } else {
            at += heading * step;
            walked += step;
            step = 0.0f;
        }
    }
    if (reachesEnd && stopShort == 0.0f) at = corners_.back();

    transform().SetPosition(at);
    lastPosition_ = transform().position();
    remaining_ = std::max(0.0f, remaining_ - walked);
    if (reachesEnd || next_ >= corners_.size()) {
        arrived_ = true;
        if (stopShort == 0.0f) remaining_ = 0.0f;
        StandStill();
        return;
    }
    velocity_ = heading * currentSpeed_;
}

void NavMeshAgent::FaceMotion(float dt) {
    const glm::vec2 flat(velocity_.x, velocity_.z);
    if (glm::dot(flat, flat) < 1e-8f || !(angularSpeed > 0.0f)) return;
    const float wantedYaw = glm::degrees(std::atan2(flat.x, flat.y));
    const float maxTurn = angularSpeed * dt;
    const glm::quat now = transform().rotation();
    // The turn is a function of the way wanted, the rotation it has and the frame's largest turn:
    // walking straight on, the same three come back frame after frame (the agent faces its way
    // and the angle it wants rounds to the same value), and so does the rotation they make.
    if (!(turn_.valid && BitsEqual(turn_.wantedYaw, wantedYaw) && BitsEqual(turn_.maxTurn, maxTurn) &&
          BitsEqual(turn_.from, now))) {
        const glm::vec3 forward = now * glm::vec3(0, 0, 1);
        float yaw = wantedYaw;
        if (forward.x * forward.x + forward.z * forward.z > 1e-8f) {
            const float currentYaw = glm::degrees(std::atan2(forward.x, forward.z));
            float turn = std::fmod(wantedYaw - currentYaw + 540.0f, 360.0f) - 180.0f;
            turn = std::clamp(turn, -maxTurn, maxTurn);
            yaw = currentYaw + turn;
        }
        turn_ = {true, wantedYaw, maxTurn, now, glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f))};
    }
    transform().SetRotation(turn_.to);
}

}  // namespace fizz
