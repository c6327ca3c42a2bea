#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// A match on the demo arena without enemies at 320 x 180, with the given variables besides.
RunOptions arena_match(std::map<std::string, std::optional<std::string>> env) {
    env.insert({{"TRWK_DATA", demo_export().string()}, {"TRWK_NOBOTS", "1"}, {"TRWK_RES", "320x180"}});
    return RunOptions{{"arena"}, std::move(env), {}, std::chrono::seconds(240)};
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Looking almost straight down with the rocket launcher in hand, the first rocket bursts at the
// player's feet: it throws the player up and its own blast reaches them (spawn protection may
// spare the health, never the line).
TEST(CombatRun, ARocketAtTheFeetJumpsThePlayerAndLogsItsSelfDamage) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    bool jumped = false, hurt = false;
    const auto run = run_driven(sandbox, x_server,
                                arena_match({{"TRWK_LOADOUT", "Weapon50"}, {"TRWK_AUTOFIRE", "1"}, {"TRWK_PITCH", "-80"}}),
                                [&](const std::string&, const std::string&, OutputWatch& watch) {
                                    jumped = watch.wait_for("rocket jump: ", 1, std::chrono::seconds(200));
                                    hurt = watch.wait_for("rocket self damage: ", 1, std::chrono::seconds(60));
                                });
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(jumped) << run.output;
    EXPECT_TRUE(hurt) << run.output;
    // The chest stands 2 m above the floor the rocket strikes, just ahead of the feet.
    EXPECT_GE(count_of(run.output, "rocket jump: 2.0 m from the blast, push "), 1u) << run.output;
    EXPECT_GE(count_of(run.output, "rocket self damage: 2.0 m, "), 1u) << run.output;
}

// Straight ahead of this spawn (yaw 0) stands the upper stacked crate, an explosive prop: the
// rifle's first shots strike its hit box and it blows up once, 0.3 m above its origin, and stays
// down for its respawn time however often the rifle fires on.
TEST(CombatRun, ShootingTheUpperCrateExplodesItOnce) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    bool exploded = false;
    const auto run = run_driven(sandbox, x_server, arena_match({{"TRWK_AUTOFIRE", "1"}, {"TRWK_SPAWN", "-3.5, 1, 6"}, {"TRWK_TRACE", "1"}}),
                                [&](const std::string&, const std::string&, OutputWatch& watch) {
                                    exploded = watch.wait_for("TNT exploded at ", 1, std::chrono::seconds(200));
                                    // Two more seconds of game time (a trace line every half second).
                                    const std::string trace = "player pos=";
                                    watch.wait_for(trace, watch.count(trace) + 4, std::chrono::seconds(120));
                                });
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(exploded) << run.output;
    EXPECT_EQ(count_of(run.output, "TNT exploded at [-3.5, 1.7, 1.5]"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "TNT hurt the player"), 0u) << run.output;
}

// TRWK_PRIZE drops the coin in the middle of the bonus markers in the first frame; a player spawned
// there takes it and wallet.json holds one coin more.
TEST(CombatRun, ThePrizeCoinAtTheSpawnGoesIntoTheWallet) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    sandbox.write_config("wallet.json", R"({"coins": 41, "gems": 3})");
    bool picked = false;
    const auto run = run_driven(sandbox, x_server, arena_match({{"TRWK_PRIZE", "1"}, {"TRWK_SPAWN", "0.33, 1, -1.33"}}),
                                [&](const std::string&, const std::string&, OutputWatch& watch) {
                                    picked = watch.wait_for("picked up Coin", 1, std::chrono::seconds(200));
                                });
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(picked) << run.output;
    EXPECT_EQ(count_of(run.output, "3 pickups"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "wave prize at "), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "picked up Coin"), 1u) << run.output;
    const std::string wallet = read_text(sandbox.config_dir() / "wallet.json");
    EXPECT_NE(wallet.find("\"coins\": 42"), std::string::npos) << wallet;
    EXPECT_NE(wallet.find("\"gems\": 3"), std::string::npos) << wallet;
}

}  // namespace
}  // namespace e2e
