// The save document: floats exactly (17 digits, or "NaN"/"Infinity"/"-Infinity"), strings that
// are not UTF-8 as hex bytes, so that export then import gives back the same save.
#include "SaveDocument.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace fizz::cli {

using nlohmann::json;

namespace {

// Turns the values of a save into a JSON document and back. Text and ReadText are a matching pair
// used for both keys and string values: plain text stays a JSON string, and other bytes go through
// Hex and FromHex in a {"hex": ...} object. IsUtf8 decides between the two by trying dump(), which
// throws on invalid UTF-8. A change to how SaveToDocument writes a type needs the same change in
// SaveFromDocument, or exported saves can no longer be imported.
bool IsUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

// The unsigned char keeps bytes above 0x7f from turning negative, and two digits per byte keep the
// pairs aligned: bytes 0a e9 become "0ae9".
std::string Hex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) out += fmt::format("{:02x}", c);
    return out;
}

// The length and digit test comes first so that std::stoi cannot throw on a pair. An empty text is
// valid and gives an empty string; on false `out` is left as it was.
bool FromHex(const std::string& hex, std::string& out) {
    if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return true;
}

json Text(const std::string& text) {
    return IsUtf8(text) ? json(text) : json{{"hex", Hex(text)}};
}

// The order of the tests matters: on a const object, [] needs the key to exist. Requiring exactly
// one member refuses objects with anything besides "hex".
bool ReadText(const json& j, std::string& out) {
    if (j.is_string()) {
        out = j.get<std::string>();
        return true;
    }
    return j.is_object() && j.size() == 1 && j.contains("hex") && j["hex"].is_string() &&
           FromHex(j["hex"].get<std::string>(), out);
}

}  // namespace

json SaveToDocument(const std::map<std::string, PrefsValue>& values, const std::vector<json>& setAside) {
    json list = json::array();
    for (const auto& [key, value] : values) {
        json row = {{"key", Text(key)}};
        if (const auto* i = std::get_if<int32_t>(&value)) {
            row["type"] = "int";
            row["value"] = *i;
        } else if (const auto* f = std::get_if<float>(&value)) {
            row["type"] = "float";
            // JSON has no numbers for these, and the library would write null, so they are stored
            // as names.
            if (std::isnan(*f)) {
                row["value"] = "NaN";
            } else if (std::isinf(*f)) {
                row["value"] = *f > 0 ? "Infinity" : "-Infinity";
            } else {
                // Widening to double is exact, so the cast back on import gives the same float:
                // 0.1f is written as 0.10000000149011612 and returns as 0.1f.
                row["value"] = static_cast<double>(*f);
            }
        } else {
            row["type"] = "string";
            row["value"] = Text(std::get<std::string>(value));
        }
        list.push_back(std::move(row));
    }
    json doc = {{"fizzwright_save", kSaveDocumentVersion}, {"values", std::move(list)}};
    if (!setAside.empty()) doc["set_aside"] = setAside;
    return doc;
}

// A wrong header ends the read at once, while bad rows are collected so that one run shows them
// all. `values` may hold the good rows even when the result is false. The "set_aside" rows are not
// read back.
bool SaveFromDocument(const json& doc, std::map<std::string, PrefsValue>& values, std::vector<std::string>& problems) {
    // Lets the caller pass a list that already has entries; only problems added here make the
    // result false.
    const size_t before = problems.size();
    if (!doc.is_object() || !doc.contains("fizzwright_save") || !doc["fizzwright_save"].is_number_integer()) {
        problems.push_back("/fizzwright_save: missing: this is not a save document");
        return false;
    }
    if (doc["fizzwright_save"].get<long long>() != kSaveDocumentVersion) {
        problems.push_back(fmt::format("/fizzwright_save: version {} is not one this build reads ({})",
                                       doc["fizzwright_save"].dump(), kSaveDocumentVersion));
        return false;
    }
    if (!doc.contains("values") || !doc["values"].is_array()) {
        problems.push_back("/values: must be an array");
        return false;
    }
    const json& list = doc["values"];
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = fmt::format("/values/{}", i);
        const json& row = list[i];
        std::string key;
        if (!row.is_object() || !row.contains("key") || !ReadText(row["key"], key)) {
            problems.push_back(at + "/key: must be a string (or {\"hex\": ...})");
            continue;
        }
        // Keys already in `values` on entry count as duplicates too, so the caller should pass an
        // empty map.
        if (values.count(key) != 0) {
            problems.push_back(fmt::format("{}/key: '{}' is given twice", at, key));
            continue;
        }
        const std::string type = row.contains("type") && row["type"].is_string() ? row["type"].get<std::string>() : "";
        // A missing value becomes null, which fails the test of whichever type the row names.
        const json value = row.contains("value") ? row["value"] : json();
        if (type == "int") {
            // A value of 5.0 is refused, since the JSON library reads it as a float.
            if (!value.is_number_integer() || value.get<long long>() < std::numeric_limits<int32_t>::min() ||
                value.get<long long>() > std::numeric_limits<int32_t>::max()) {
                problems.push_back(at + "/value: an int must be a whole number within 32 bits");
                continue;
            }
            values[key] = static_cast<int32_t>(value.get<long long>());
        } else if (type == "float") {
            float f = 0.0f;
            if (value.is_number()) {
                const double d = value.get<double>();
                // Tested before the cast, because converting a double beyond the float range is
                // undefined behaviour.
                if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
                    problems.push_back(at + "/value: beyond the range of a float");
                    continue;
                }
                f = static_cast<float>(d);
            } else if (value == "NaN") {
                f = std::numeric_limits<float>::quiet_NaN();
            } else if (value == "Infinity" || value == "-Infinity") {
                f = value == "Infinity" ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            } else {
                problems.push_back(at + "/value: a float must be a number, \"NaN\", \"Infinity\" or \"-Infinity\"");
                continue;
            }
            values[key] = f;
        } else if (type == "string") {
            std::string text;
            if (!ReadText(value, text)) {
                problems.push_back(at + "/value: a string value must be a string (or {\"hex\": ...})");
                continue;
            }
            values[key] = std::move(text);
        } else {
            problems.push_back(at + "/type: must be \"int\", \"float\" or \"string\"");
        }
    }
    return problems.size() == before;
}

}  // namespace fizz::cli
