// Any bytes as a scene file of the game: built with the game's types, with a trial copy of each
// template, exactly as `fizzwright validate` does; no hook runs. Every outcome must be a list of
// load errors or a scene, never a crash.
#include <cstddef>
#include <cstdint>

#include "engine/core/Runtime.h"
#include "fuzz/FuzzContent.h"
#include "game/GameTypes.h"

namespace {

fizz::fuzz::FuzzContent& Content() {
    static fizz::fuzz::FuzzContent content;
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fizz::fuzz::FuzzContent& content = Content();
    content.WriteScene(data, size);
    fizz::RuntimeOptions options;
    options.contentRoot = content.root();
    options.registerTypes = fizz::RegisterGameTypes;
    fizz::Runtime runtime(options);
    if (!runtime.LoadGameConfig()) return 0;
    runtime.ValidateScene(0);
    return 0;
}
