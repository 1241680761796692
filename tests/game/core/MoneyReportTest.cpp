// simulate's report shows the wallet balance: the starting amount on a fresh save, and the same
// amount again on a second run of the same save file (no second grant).
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/fizzwright/Commands.h"
#include "tests/engine/scenefile/ContentFolder.h"

namespace fizz {
namespace {

// The last line simulate --json writes: the report.
nlohmann::json SimulateReport(const std::vector<std::string>& args) {
    cli::Output io{std::tmpfile(), std::tmpfile()};
    const int code = cli::Simulate(args, io);
    std::string text;
    std::fflush(io.out);
    std::rewind(io.out);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, io.out)) > 0;) text.append(buf, n);
    std::fclose(io.out);
    std::fclose(io.err);
    EXPECT_EQ(code, 0) << text;
    auto last = text.find_last_of('\n', text.size() - 2);
    return nlohmann::json::parse(text.substr(last == std::string::npos ? 0 : last + 1), nullptr, false);
}

TEST(MoneyReport, StartingAmountOnceAcrossRunsOfOneSave) {
    testing::ContentFolder game;
    game.Write("game.json", R"({"scenes": ["scenes/loading.json", "scenes/restaurant1.json"]})");
    game.Write("scenes/loading.json", R"({"objects": []})");
    game.Write("scenes/restaurant1.json", R"({"objects": [
        {"id": "events", "name": "EventManager", "behaviours": [{"type": "EventManager"}]},
        {"id": "hud", "behaviours": [{"type": "Canvas"}], "children": [
            {"id": "moneyLabel", "behaviours": [{"type": "Label", "fields": {"text": "0"}}]}]},
        {"id": "wallet", "name": "MoneyHandler", "behaviours": [
            {"type": "MoneyHandler", "fields": {"moneyTm": "@moneyLabel", "firstTimeMoneyAmount": 1500}}]}
    ]})");
    const std::string save = game.root() + "/save.sqlite";
    const std::vector<std::string> common = {"--scene",   "1",      "--seconds", "0", "--game",
                                             game.root(), "--json", "--save",    save};

    auto args = common;
    args.push_back("--fresh");
    nlohmann::json first = SimulateReport(args);
    EXPECT_EQ(first.value("money", int64_t{-1}), 1500) << first.dump();
    nlohmann::json second = SimulateReport(common);
    EXPECT_EQ(second.value("money", int64_t{-1}), 1500) << second.dump();

    // A scene without a wallet reports no money at all.
    auto loading = common;
    loading[1] = "0";
    EXPECT_FALSE(SimulateReport(loading).contains("money"));
}

}  // namespace
}  // namespace fizz
