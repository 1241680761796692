// Any bytes as a client input script: parsed into timed events or refused with errors.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/client/drive/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fizz::client::InputScript script;
    std::vector<std::string> errors;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (fizz::client::InputScript::Parse("fuzz.json", text, 60.0, script, errors))
        for (long frame = 0; frame < 4; ++frame) script.EventsAt(frame);
    return 0;
}
