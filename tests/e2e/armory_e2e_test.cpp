// The armory as a player meets it: the lobby opened on the armory, scripted clicks on the demo's
// cells and buttons, and the wallet and loadout the game leaves in its per-user folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "e2e_support.hpp"
#include "support/case_name.hpp"

namespace e2e {
namespace {

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Case {
    const char* name;
    // The first click lands once the screen is there, before its cells exist; the last one only shows that the
    // ones before it were handled.
    const char* clicks;
    const char* wallet;
    const char* line;          // the armory's line the clicks lead to; none: no armory line at all
    const char* wallet_after;  // wallet.json afterwards
    const char* loadout;       // loadout.json afterwards; none: never written
};

// The demo's Primary cells: Weapon3 and Weapon2 (starters), then Weapon7 for 160 coins.
const Case CASES[] = {
    {"OneCoinShortRefuses", "PrimaryCategory,ArmoryCell(Clone)#2,BtnBuy,SniperCategory", "{\n  \"coins\": 159,\n  \"gems\": 4\n}",
     "armory: Weapon7 costs 160 coins, only 159", "{\n  \"coins\": 159,\n  \"gems\": 4\n}", nullptr},
    {"TheExactPriceBuysAndEquips", "PrimaryCategory,ArmoryCell(Clone)#2,BtnBuy,SniperCategory", "{\n  \"coins\": 160,\n  \"gems\": 4\n}",
     "armory: bought Weapon7 for 160 and equipped it", "{\n  \"coins\": 0,\n  \"gems\": 4\n}",
     "{\n  \"equipped\": {\n    \"1\": \"Weapon7\"\n  },\n  \"owned\": [\n    \"Weapon7\"\n  ],\n  \"unlock_all\": false\n}"},
    {"AnOwnedWeaponEquips", "PrimaryCategory,ArmoryCell(Clone)#1,BtnEquip,SniperCategory", "{\n  \"coins\": 5,\n  \"gems\": 4\n}",
     "armory: equipped Weapon2 in category 1", "{\n  \"coins\": 5,\n  \"gems\": 4\n}",
     "{\n  \"equipped\": {\n    \"1\": \"Weapon2\"\n  },\n  \"owned\": [],\n  \"unlock_all\": false\n}"},
    {"BuyingAnOwnedWeaponDoesNothing", "PrimaryCategory,ArmoryCell(Clone)#1,BtnBuy,SniperCategory", "{\n  \"coins\": 9000,\n  \"gems\": 4\n}",
     nullptr, "{\n  \"coins\": 9000,\n  \"gems\": 4\n}", nullptr},
};

class ArmoryRun : public testing::TestWithParam<Case> {};

TEST_P(ArmoryRun, ScriptedClicksOnTheArmory) {
    const Case& c = GetParam();
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    sandbox.write_config("wallet.json", c.wallet);
    const auto drive = [&](const std::string&, const std::string&, OutputWatch& watch) {
        if (c.line && !watch.wait_for(c.line, 1, std::chrono::seconds(180))) return;
        watch.wait_for("test click SniperCategory", 1, std::chrono::seconds(180));
    };
    const RunOptions options{{},
                             {{"TRWK_DATA", demo_export().string()},
                              {"TRWK_RES", "640x360"},
                              {"TRWK_ARMORY", "1"},
                              {"TRWK_MENU_CLICK", c.clicks}},
                             {},
                             std::chrono::seconds(240)};
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "test click SniperCategory"), 1u) << run.output;
    if (c.line)
        EXPECT_EQ(count_of(run.output, c.line), 1u) << run.output;
    else
        EXPECT_EQ(count_of(run.output, "info armory: "), 0u) << run.output;
    EXPECT_EQ(read_file(sandbox.config_dir() / "wallet.json"), std::string(c.wallet_after));
    const auto loadout = read_file(sandbox.config_dir() / "loadout.json");
    if (c.loadout)
        EXPECT_EQ(loadout, std::string(c.loadout));
    else
        EXPECT_FALSE(loadout) << *loadout;
}

INSTANTIATE_TEST_SUITE_P(Armory, ArmoryRun, testing::ValuesIn(CASES), support::CaseName{});

}  // namespace
}  // namespace e2e
