// The browser's durable prefs store: every value in memory for reads, and after each frame that
// changed one the whole set written as one snapshot into a text slot (the page's localStorage).
#include "engine/prefs/browser/SnapshotPrefsStore.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Console.h"

namespace fizz {

namespace {

using Json = nlohmann::json;

// JSON text must be UTF-8; any other bytes a string holds are kept as hexadecimal instead.
bool IsUtf8(const std::string& s) {
    // Walks one character at a time: the lead byte gives the number of continuation bytes and the
    // first bits of the code point, and each continuation byte adds six more. For C3 A9, 0x03
    // shifted left by six plus 0x29 gives 0xE9.
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0, least = 0;
        if (c < 0x80) { ++i; continue; }
        // `least` is the smallest code point that needs this many bytes; the check after the loop
        // uses it to refuse longer spellings of smaller ones.
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1Fu; least = 0x80; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0Fu; least = 0x800; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07u; least = 0x10000; }
        else return false;
        if (i + extra >= s.size()) return false;  // cut short
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // C0 80 decodes to 0, below its least of 0x80, so it is refused. Surrogates and anything
        // above 0x10FFFF are not valid UTF-8 either.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Valid text becomes a plain JSON string; the single byte FF becomes {"hex": "ff"}. Without this
// the dump in Encode would throw on bytes that are not UTF-8.
Json EncodeText(const std::string& s) {
    if (IsUtf8(s)) return s;
    static const char* digits = "0123456789abcdef";
    std::string hex;
    hex.reserve(s.size() * 2);
    for (const char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return Json{{"hex", hex}};
}

// The inverse of EncodeText. An object must have "hex" as its sole member, with an even number of
// digits in either case. On false, `out` may hold the bytes decoded before the bad digit.
bool DecodeText(const Json& j, std::string& out) {
    if (j.is_string()) {
        out = j.get<std::string>();
        return true;
    }
    if (!j.is_object() || j.size() != 1 || !j.contains("hex") || !j["hex"].is_string()) return false;
    const std::string& hex = j["hex"].get_ref<const std::string&>();
    if (hex.size() % 2 != 0) return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>((hi << 4) | lo);
    }
    return true;
}

// JSON has no spelling for NaN or the infinities, so they are written as strings, which
// DecodeFloat accepts by exactly these three names.
Json EncodeFloat(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    // A float widened to double prints in full, so it reads back as the same float.
    return static_cast<double>(f);
}

bool DecodeFloat(const Json& j, float& out) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else return false;
        return true;
    }
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    // Checked before the cast, because converting a double beyond float's range is undefined: 1e39
    // is refused here rather than converted.
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// One entry of a snapshot; false with `reason` set when it cannot be read.
bool DecodeEntry(const Json& entry, std::string& key, PrefsValue& value, std::string& reason) {
    // In these returns the comma operator sets `reason` first and then yields false.
    if (!entry.is_object()) return reason = "not an object", false;
    if (!entry.contains("key") || !DecodeText(entry["key"], key)) return reason = "no readable key", false;
    if (!entry.contains("type") || !entry["type"].is_string()) return reason = "no type", false;
    if (!entry.contains("value")) return reason = "no value", false;
    const std::string& type = entry["type"].get_ref<const std::string&>();
    const Json& v = entry["value"];
    if (type == "int") {
        if (!v.is_number_integer()) return reason = "an int that is not a whole number", false;
        // The parser holds non-negative integers as unsigned and negative ones as signed, so each
        // is compared in its own type. 3000000000 is above INT32_MAX and is refused instead of
        // wrapping to a negative value.
        const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                                 : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
        if (!fits) return reason = "an int out of range", false;
        value = static_cast<int32_t>(v.get<int64_t>());
    } else if (type == "float") {
        float f = 0;
        if (!DecodeFloat(v, f)) return reason = "a float that is not a number", false;
        value = f;
    } else if (type == "string") {
        std::string s;
        if (!DecodeText(v, s)) return reason = "a string that is not text", false;
        value = std::move(s);
    } else {
        return reason = "an unknown type '" + type + "'", false;
    }
    return true;
}

}  // namespace

// Each entry carries its type by name, because a JSON number alone would not tell an int from a
// float and typed reads depend on the difference. The map's order makes equal sets of values give
// equal text.
std::string SnapshotPrefsStore::Encode(const std::map<std::string, PrefsValue>& values) {
    Json list = Json::array();
    for (const auto& [key, value] : values) {
        Json entry{{"key", EncodeText(key)}};
        if (const auto* i = std::get_if<int32_t>(&value)) entry["type"] = "int", entry["value"] = *i;
        else if (const auto* f = std::get_if<float>(&value)) entry["type"] = "float", entry["value"] = EncodeFloat(*f);
        else entry["type"] = "string", entry["value"] = EncodeText(std::get<std::string>(value));
        list.push_back(std::move(entry));
    }
    return Json{{"fizzwright_prefs", kFormat}, {"values", std::move(list)}}.dump();
}

// Fails only when the outer shape is wrong: not JSON, no usable format number or no array of
// values. A bad entry does not fail the whole; it goes to the set-aside list with its reason.
bool SnapshotPrefsStore::Decode(const std::string& text, Decoded& out, std::string& reason) {
    out = Decoded{};
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return reason = "not JSON", false;
    if (!doc.is_object() || !doc.contains("fizzwright_prefs") || !doc["fizzwright_prefs"].is_number_integer())
        return reason = "no format number", false;
    if (!doc.contains("values") || !doc["values"].is_array()) return reason = "no list of values", false;
    const int64_t format = doc["fizzwright_prefs"].get<int64_t>();
    // The range is tested on the 64-bit value, so the cast to int below cannot cut it. A format
    // above kFormat is still accepted here; Load decides what to do with it.
    if (format < 1 || format > 1000000) return reason = "format " + std::to_string(format) + " is not one", false;
    out.format = static_cast<int>(format);
    Json setAside = Json::array();
    for (const Json& entry : doc["values"]) {
        std::string key, why;
        PrefsValue value;
        // An entry is accepted only if it decodes and its key is new. For a repeated key the first
        // value stays and the later entry is set aside, so neither is lost.
        if (DecodeEntry(entry, key, value, why) && out.values.count(key) != 0) why = "a second value for the same key";
        else if (why.empty()) {
            out.values.emplace(std::move(key), std::move(value));
            continue;
        }
        setAside.push_back(Json{{"entry", entry}, {"reason", why}});
        ++out.setAsideCount;
    }
    out.setAside = setAside.dump();
    return true;
}

SnapshotPrefsStore::SnapshotPrefsStore(TextSlots& slots, Console& console, bool heldElsewhere)
    : slots_(&slots), console_(&console) {
    Load(heldElsewhere);
}

// Decides the mode once, at construction. mode_ starts as MemoryOnly, so each early return that
// leaves it alone also keeps Commit from writing; Saving is set only once whatever could not be
// read has been stored elsewhere.
void SnapshotPrefsStore::Load(bool heldElsewhere) {
    std::optional<std::string> text;
    std::string error;
    if (!slots_->Read(kSnapshotName, text, error)) {
        notice_ = "Progress is not saved: this browser does not let the game keep data.";
        console_->Log(fmt::format("Prefs: the browser's storage cannot be read ({}); changes are kept in memory only.", error));
        return;
    }
    if (heldElsewhere) {
        // Read what can be read; setting aside or moving the save is the other copy's business.
        Decoded decoded;
        std::string reason;
        // When there is no text or it does not decode, the values simply stay empty.
        if (text && Decode(*text, decoded, reason)) values_ = std::move(decoded.values);
        mode_ = Mode::ReadOnly;
        notice_ = "Progress is not saved: the game is open in another tab.";
        console_->Log("Prefs: the game is open in another tab, which saves it; this one plays without saving.");
        return;
    }
    // pending_ stays false, so no snapshot is written until a value changes.
    if (!text) {
        mode_ = Mode::Saving;
        console_->Log("Prefs: no save in this browser yet; play from now on is saved.");
        return;
    }
    Decoded decoded;
    std::string reason;
    // The copy has to succeed before saving is turned on, as the next Commit replaces the only
    // other copy of this text.
    if (!Decode(*text, decoded, reason)) {
        std::string where;
        if (!MoveAside(*text, where, error)) {
            notice_ = "Progress is not saved: the save cannot be read.";
            console_->Log(fmt::format("Prefs: the save cannot be read ({}) nor moved aside ({}); it is left as it is and "
                                      "changes are kept in memory only.", reason, error));
            return;
        }
        mode_ = Mode::Saving;
        // Makes the next Commit replace the unreadable snapshot even if no value changes;
        // otherwise the following start would move the same text aside again.
        pending_ = true;
        console_->Log(fmt::format("Prefs: the save cannot be read ({}); it was moved to {} and play starts with empty "
                                  "values.", reason, where));
        return;
    }
    // Taken before the checks below, so the readable values can be played even when the store ends
    // up not saving.
    values_ = std::move(decoded.values);
    // A newer version may write entries this one cannot read: nothing is set aside or written then.
    if (decoded.format > kFormat) {
        mode_ = Mode::ReadOnly;
        notice_ = "Progress is not saved: the save comes from a newer version of the game.";
        console_->Log(fmt::format("Prefs: the save was written by a newer version of the game (format {}; this build "
                                  "writes {}); the values it can read were loaded but changes are kept in memory only.",
                                  decoded.format, kFormat));
        return;
    }
    if (decoded.setAsideCount > 0) {
        // The unreadable entries exist only in the old snapshot until this write succeeds. On
        // failure the mode stays MemoryOnly, so no Commit can drop them.
        if (!KeepSetAside(decoded.setAside, error)) {
            notice_ = "Progress is not saved: part of the save cannot be read.";
            console_->Log(fmt::format("Prefs: {} value(s) of the save cannot be read and cannot be set aside ({}); the "
                                      "save is left as it is and changes are kept in memory only.", decoded.setAsideCount, error));
            return;
        }
        console_->Log(fmt::format("Prefs: {} value(s) of the save cannot be read; they were set aside under {} and "
                                  "every other value is loaded.", decoded.setAsideCount, kSetAsideName));
        // The next Commit writes a snapshot without the bad entries, so they are not set aside a
        // second time at the next start.
        pending_ = true;
    }
    mode_ = Mode::Saving;
}

// Tries .1, .2 and so on up to .999 and writes to the first free name, so an earlier damaged save
// is never replaced. With .1 and .2 taken, the text goes to .3. The text under the main name is
// left for the next Commit to replace. A failed read stops the search, since that name might be in
// use.
bool SnapshotPrefsStore::MoveAside(const std::string& text, std::string& where, std::string& error) {
    for (int n = 1; n < 1000; ++n) {
        const std::string name = fmt::format("{}.{}", kDamagedPrefix, n);
        std::optional<std::string> existing;
        if (!slots_->Read(name, existing, error)) return false;
        if (existing) continue;
        where = name;
        return slots_->Write(name, text, error);
    }
    error = "too many saves were moved aside already";
    return false;
}

// A slot can only be replaced whole, so adding to the list means reading the earlier one, joining
// the two and writing the result back. Earlier entries come first and the new ones follow.
bool SnapshotPrefsStore::KeepSetAside(const std::string& entries, std::string& error) {
    std::optional<std::string> earlier;
    if (!slots_->Read(kSetAsideName, earlier, error)) return false;
    Json list = Json::parse(entries, nullptr, false);
    if (earlier) {
        Json before = Json::parse(*earlier, nullptr, false);
        // Parsing without exceptions gives a discarded value on bad text, which is not an array,
        // so damaged text and JSON of another shape both take the else branch.
        if (before.is_array()) {
            for (Json& e : list) before.push_back(std::move(e));
            list = std::move(before);
        } else {
            // Whatever the earlier list holds stays, as text, at its head.
            list.insert(list.begin(), Json{{"entry", *earlier}, {"reason", "an earlier list that cannot be read"}});
        }
    }
    return slots_->Write(kSetAsideName, list.dump(), error);
}

// Any number of changes since the last call cost one write here, and none cost nothing. In
// ReadOnly and MemoryOnly pending_ may be set, but it is not acted on.
void SnapshotPrefsStore::Commit() {
    if (!pending_ || mode_ != Mode::Saving) return;
    std::string error;
    if (!slots_->Write(kSnapshotName, Encode(values_), error)) {
        notice_ = "Progress is not saved: the browser's storage is full or turned off.";
        // Commit runs every frame and pending_ stays set after a failure, so without this flag the
        // console would get the same line each frame.
        if (!reportedFailure_) console_->Log(fmt::format("Prefs: the save was not written ({}); trying again after each change.", error));
        reportedFailure_ = true;
        return;
    }
    // Cleared only after the write succeeded. The notice goes as well, so the player stops seeing
    // the warning as soon as saving works again.
    pending_ = false;
    if (reportedFailure_) console_->Log("Prefs: the save is written again.");
    reportedFailure_ = false;
    notice_.clear();
}

}  // namespace fizz
