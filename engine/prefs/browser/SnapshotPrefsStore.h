// The browser's durable prefs store: every value in memory for reads, and after each frame that
// changed one the whole set written as one snapshot into a text slot (the page's localStorage).
// The slot is an interface, so everything but the browser call is tested natively.
#pragma once

#include <optional>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace fizz {

class Console;

// Named texts that are each replaced whole in one step: localStorage in the browser, a map in tests.
class TextSlots {
public:
    virtual ~TextSlots() = default;
    // The text under `name` (empty optional when there is none); false with `error` set when the
    // storage cannot be read at all (storage turned off, a private window's refusal).
    virtual bool Read(const std::string& name, std::optional<std::string>& text, std::string& error) = 0;
    // Replaces the text under `name`; false with `error` set when it was not stored (quota full).
    // A failed write leaves the old text as it was.
    virtual bool Write(const std::string& name, const std::string& text, std::string& error) = 0;
};

class SnapshotPrefsStore final : public PrefsStore {
public:
    // The format written into new snapshots; newer ones are read but never written.
    static constexpr int kFormat = 1;
    static constexpr const char* kSnapshotName = "fizzwright.prefs";
    // Entries that could not be read, kept as they were with the reason (a JSON array).
    static constexpr const char* kSetAsideName = "fizzwright.prefs.set-aside";
    // A snapshot that could not be read at all is moved to this name with ".N" after it.
    static constexpr const char* kDamagedPrefix = "fizzwright.prefs.damaged";

    enum class Mode {
        Saving,      // each commit writes a snapshot
        ReadOnly,    // values loaded, changes kept in memory (a snapshot from a newer version, or
                     // one another tab is playing on)
        MemoryOnly,  // the storage could not be read, or what it held could not be kept safe
    };

    // Never fails and never writes over a snapshot it could not read. Loads the snapshot; an entry
    // that cannot be read is set aside (under kSetAsideName) and the rest loads; a snapshot that is
    // not readable at all is moved aside and play starts empty. Each case is one console line; the
    // console and the slots must outlive the store.
    // With `heldElsewhere` another copy of the game (another tab of the page) is playing on the same
    // save: its values are loaded and played without writing, so neither copy undoes the other.
    SnapshotPrefsStore(TextSlots& slots, Console& console, bool heldElsewhere = false);

    // Writes the whole set of values as one snapshot when something changed since the last
    // successful write. On failure the change stays pending for the next call, and the first
    // failure in a row is reported.
    void Commit() override;
    std::string SavingNotice() const override { return notice_; }
    Mode mode() const { return mode_; }

    // The text of a snapshot holding `values` (what Commit writes), and the values read back from
    // one; each entry that cannot be read goes to `setAside` as {"entry", "reason"} (JSON text).
    static std::string Encode(const std::map<std::string, PrefsValue>& values);
    struct Decoded {
        std::map<std::string, PrefsValue> values;
        std::string setAside;  // a JSON array, "[]" when every entry was read
        int setAsideCount = 0;
        int format = kFormat;
    };
    // False with `reason` set when the text is not a snapshot at all.
    static bool Decode(const std::string& text, Decoded& out, std::string& reason);

protected:
    void OnChanged(const std::string& /*key*/) override { pending_ = true; }

private:
    void Load(bool heldElsewhere);
    bool MoveAside(const std::string& text, std::string& where, std::string& error);
    bool KeepSetAside(const std::string& entries, std::string& error);

    TextSlots* slots_;
    Console* console_;
    Mode mode_ = Mode::MemoryOnly;
    std::string notice_;
    bool pending_ = false;
    bool reportedFailure_ = false;
};

}  // namespace fizz
