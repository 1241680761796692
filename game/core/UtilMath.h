// The short money text: "999", "1.1K", "2.5B", "1000.0T".
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace fizz {

struct UtilMath {
    // Wallet label, unlocker and shop prices, franchise map, floating coins.
    static std::string ConvertToKFormat(int64_t number);
    // Station panel price and revenue, the rich visitor's amount.
    static std::string ConvertToKFormat(float number);
    // Any other integer reads as the 64-bit form (a plain int would otherwise be ambiguous).
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, int64_t>, int> = 0>
    static std::string ConvertToKFormat(T number) {
        return ConvertToKFormat(static_cast<int64_t>(number));
    }
};

}  // namespace fizz
