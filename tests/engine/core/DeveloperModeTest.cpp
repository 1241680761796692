// Developer mode: the program's choice, then FIZZ_DEVELOPER_MODE, then game.json, else off.
#include <gtest/gtest.h>

#include "engine/core/DeveloperMode.h"
#include "engine/scenefile/GameConfig.h"

namespace fizz {
namespace {

TEST(DeveloperMode, TheProgramThenTheEnvironmentThenGameJsonDecide) {
    struct Case {
        // No value means the program leaves the choice open, which differs from false: false is a
        // decision and beats the environment and game.json.
        std::optional<bool> program;
        const char* environment;
        bool inGameJson;
        bool on;
        bool warns;
    };
    // In the last two rows both lower sources say the opposite of the program, so neither can be
    // what decides. The "yes please" row has game.json on: an unknown word switches the mode off
    // with a warning and does not fall through to game.json.
    const Case cases[] = {
        {std::nullopt, nullptr, false, false, false},  // a player's window by default
        {std::nullopt, nullptr, true, true, false},
        {std::nullopt, "", true, true, false},  // an empty variable counts as unset
        {std::nullopt, "1", false, true, false},
        {std::nullopt, "true", false, true, false},
        {std::nullopt, "on", false, true, false},
        {std::nullopt, "0", true, false, false},
        {std::nullopt, "off", true, false, false},
        {std::nullopt, "yes please", true, false, true},  // a typo never turns the keys on
        {true, "0", false, true, false},
        {false, "1", true, false, false},
    };
    for (const Case& c : cases) {
        GameConfig config;
        config.developerMode = c.inGameJson;
        std::string warning;
        EXPECT_EQ(ResolveDeveloperMode(c.program, c.environment, config, warning), c.on)
            << (c.environment ? c.environment : "(unset)") << " / " << c.inGameJson;
        EXPECT_EQ(!warning.empty(), c.warns) << warning;
    }
}

TEST(DeveloperMode, GameJsonTakesOnlyTrueOrFalse) {
    // The least a game.json needs here, so an error can come only from the settings added to it.
    const nlohmann::json base = {{"scenes", {"a.json"}}};
    struct Case {
        nlohmann::json settings;
        bool loads;
        bool on;
    };
    const Case cases[] = {
        {nlohmann::json::object(), true, false},
        {{{"developerMode", true}}, true, true},
        {{{"developerMode", false}}, true, false},
        {{{"developerMode", 1}}, false, false},
        {{{"developerMode", "true"}}, false, false},
    };
    for (const Case& c : cases) {
        nlohmann::json doc = base;
        doc["settings"] = c.settings;
        GameConfig config;
        std::vector<std::string> errors;
        EXPECT_EQ(ParseGameConfig(doc, "game.json", config, errors), c.loads) << c.settings;
        // Checked for refused files too: a value of the wrong type is not converted, and the mode
        // stays off.
        EXPECT_EQ(config.developerMode, c.on) << c.settings;
        if (!c.loads) {
            // This has to stop the test on failure, since the next line reads errors[0].
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], "game.json: /settings/developerMode: must be true or false");
        }
    }
}

}  // namespace
}  // namespace fizz
