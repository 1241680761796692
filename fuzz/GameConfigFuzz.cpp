// Any bytes as game.json: the scene list, layers and the outside services' section, read as the
// command line and the client read them, and the services built from it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesConfig.h"
#include "fuzz/FuzzContent.h"

namespace {

fizz::fuzz::FuzzContent& Content() {
    static fizz::fuzz::FuzzContent content;
    return content;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fizz::fuzz::FuzzContent& content = Content();
    content.WriteGameJson(std::string(reinterpret_cast<const char*>(data), size));
    fizz::RuntimeOptions options;
    options.contentRoot = content.root();
    fizz::Runtime runtime(options);
    if (!runtime.LoadGameConfig()) return 0;
    // No environment: what the file says is what is read.
    fizz::ServicesConfig config = fizz::ParseServicesConfig(
        runtime.config().services, runtime.console(), [](const char*) { return std::optional<std::string>(); });
    config.productAnalyticsLog.clear();
    config.notificationSchedule.clear();
    fizz::WallClock clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); };
    fizz::Services::Install(runtime, fizz::Services::CreateLocal(config, fizz::ServiceFolders{{}, runtime.contentRoot()},
                                                                 runtime.console(), clock));
    for (int i = 0; i < 30; ++i) runtime.Frame(1.0f / 60.0f);
    return 0;
}
