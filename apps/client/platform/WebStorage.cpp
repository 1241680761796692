// The page's localStorage as the text slots the browser's prefs store writes its snapshot into.
#include "apps/client/platform/WebStorage.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

// Each returns a malloc'ed text: the value, or the reason it failed after a leading '!'. A
// missing value is a null pointer.
EM_JS(char*, fizz_storage_read, (const char* name), {
    try {
        const value = window.localStorage.getItem(UTF8ToString(name));
        return value === null ? 0 : allocateUTF8('=' + value);
    } catch (e) {
        return allocateUTF8('!' + (e && e.name ? e.name : String(e)));
    }
});

EM_JS(char*, fizz_storage_write, (const char* name, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
        return 0;
    } catch (e) {
        return allocateUTF8('!' + (e && e.name ? e.name : String(e)));
    }
});

namespace fizz::client {

namespace {
// Takes ownership of a text from the page.
std::string Take(char* text) {
    std::string s(text);
    std::free(text);
    return s;
}
}  // namespace

bool LocalStorageSlots::Read(const std::string& name, std::optional<std::string>& text, std::string& error) {
    char* result = fizz_storage_read(name.c_str());
    text.reset();
    if (!result) return true;
    std::string s = Take(result);
    if (s[0] == '!') return error = s.substr(1), false;
    text = s.substr(1);
    return true;
}

bool LocalStorageSlots::Write(const std::string& name, const std::string& text, std::string& error) {
    char* result = fizz_storage_write(name.c_str(), text.c_str());
    if (!result) return true;
    error = Take(result).substr(1);
    return false;
}

}  // namespace fizz::client
