// Money text: below 1000 the general format, from 1000 on thousands with one decimal and a suffix.
// The one-decimal rounding works on decimal digits (7 significant, then half away from zero), so
// 1050 reads "1.1K" although the float 1.05 lies just below 1.05.
#include "game/core/UtilMath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fizz {

namespace {

constexpr const char* kSuffixes[] = {"", "K", "M", "B", "T"};

void DotsForCommas(std::string& text) {
    for (char& c : text) {
        if (c == ',') c = '.';
    }
}

// At most 7 significant digits, trailing zeros dropped, exponent form for very large or small values.
std::string GeneralFormat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0.0f ? "Infinity" : "-Infinity";
    if (v == 0.0f) return "0";  // negative zero too: a balance never reads "-0"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    std::string text(buf);
    for (char& c : text) {
        if (c == 'e') c = 'E';
    }
    DotsForCommas(text);
    return text;
}

// "0.0" of a value >= 1000 divided down (so positive): 7 significant digits, then one decimal.
std::string OneDecimal(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return "Infinity";
    char buf[32];
    // d.dddddde+XX: the first 7 significant digits, correctly rounded from the binary value.
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(v));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '0' && *p <= '9') digits.push_back(*p);
    }
    int exponent = *p ? std::atoi(p + 1) : 0;

    // Lay the digits out as integer part and fraction.
    std::string whole, fraction;
    if (exponent >= 0) {
        const auto wholeCount = static_cast<size_t>(exponent) + 1;
        if (wholeCount >= digits.size()) {
            whole = digits + std::string(wholeCount - digits.size(), '0');
        } else {
            whole = digits.substr(0, wholeCount);
            fraction = digits.substr(wholeCount);
        }
    } else {
        whole = "0";
        fraction = std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    fraction.resize(2, '0');

    // Half away from zero at the first decimal, carrying through the digits.
    std::string kept = whole + fraction.substr(0, 1);
    if (fraction[1] >= '5') {
        size_t i = kept.size();
        while (i > 0) {
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
            if (i == 0) kept.insert(kept.begin(), '1');
        }
    }
    std::string text = kept.substr(0, kept.size() - 1);
    size_t firstNonZero = text.find_first_not_of('0');
    text = firstNonZero == std::string::npos ? "0" : text.substr(firstNonZero);
    text += '.';
    text += kept.back();
    return text;
}

std::string Thousands(float v) {
    int i = 0;
    do {
        v = v / 1000.0f;
        ++i;
    } while (!(v < 1000.0f) && i != 4);
    std::string text = OneDecimal(v) + kSuffixes[i];
    DotsForCommas(text);
    return text;
}

}  // namespace

std::string UtilMath::ConvertToKFormat(int64_t number) {
    const auto v = static_cast<float>(number);
    if (number < 1000) return GeneralFormat(v);
    return Thousands(v);
}

std::string UtilMath::ConvertToKFormat(float number) {
    if (!(number >= 1000.0f)) return GeneralFormat(number);
    return Thousands(number);
}

}  // namespace fizz
