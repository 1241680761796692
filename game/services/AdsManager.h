// The thin facade over the ad mediation link: each call finds the kept MaxManager and forwards.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace fizz {

class TypeRegistry;

// Holds no state; its operations work whether or not the scene holds one.
class AdsManager : public Behaviour {
public:
    static void Register(TypeRegistry& registry);
    static AdsManager* Instance();

    static void showInter(const std::string& key);
    static void showRewarded(const std::string& key);
    static void showRewarded(std::function<void()> act, const std::string& key);
};

}  // namespace fizz
