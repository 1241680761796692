// fizzwright balance: the pacing bounds of content/pacing.json and their check against the runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "BalanceRun.h"

namespace fizz::balance {

struct Range {
    std::optional<double> min, max;
};

struct RestaurantBounds {
    std::string name;  // a scene file's name without extension ("restaurant1")
    std::optional<double> firstPurchaseSeconds, longestWaitSeconds;  // over the file's defaults
    Range finishMinutes;                                              // finishing within this span
};

struct PacingBounds {
    // For every restaurant played, unless its own entry says otherwise.
    std::optional<double> firstPurchaseSeconds, longestWaitSeconds;
    std::vector<RestaurantBounds> restaurants;  // in the file's order; each must be reached and finished
};

// Reads the bounds; false with one line per problem (`FILE: /json/pointer: reason`). An unknown
// key is a problem too: a misspelt bound would otherwise quietly hold nothing.
bool LoadPacing(const std::string& path, PacingBounds& out, std::vector<std::string>& errors);

// One line per broken bound and seed, naming the bound as the file does
// ("restaurant1 finishMinutes: ..."); empty when every seed keeps every bound.
std::vector<std::string> CheckBounds(const PacingBounds& bounds, const std::vector<SeedPlay>& runs);

}  // namespace fizz::balance
