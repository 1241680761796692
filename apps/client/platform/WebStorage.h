// The page's localStorage as the text slots the browser's prefs store writes its snapshot into.
#pragma once

#include "engine/prefs/browser/SnapshotPrefsStore.h"

namespace fizz::client {

// localStorage keeps each value whole: a setItem either stores the new text or throws and
// leaves the old one. It is written synchronously from the game's own frame, and the browser
// keeps it when the tab is killed, so a commit needs no wait and no mount.
class LocalStorageSlots final : public TextSlots {
public:
    bool Read(const std::string& name, std::optional<std::string>& text, std::string& error) override;
    bool Write(const std::string& name, const std::string& text, std::string& error) override;
};

}  // namespace fizz::client
