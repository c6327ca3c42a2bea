// A short Team Fight on the demo arena: the clock runs out, the outcome and the reward are logged
// once, and the reward lands in wallet.json.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

std::string read_whole(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(TeamFightRun, TheClockRunsOutAndTheRewardIsPaidOnce) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    sandbox.write_config("wallet.json", "{\"coins\": 5, \"gems\": 0}");
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_MODE", "teamfight"},
                        {"TRWK_NOBOTS", "1"},
                        {"TRWK_MATCH_TIME", "6"},
                        {"TRWK_TRACE", "1"},
                        {"TRWK_RES", "320x180"}},
                       {},
                       std::chrono::seconds(180)};
    const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) {
        if (!watch.wait_for("reward: ", 1, std::chrono::seconds(120))) return;
        // The end window follows and its reward labels count up: each count is a new layout.
        const std::string layout = "ngui layout";
        watch.wait_for(layout, watch.count(layout) + 6);
    };
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "team fight over: Draw 0 : 0"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "reward: 30 XP, 6 coins"), 1u) << run.output;
    const std::string wallet = read_whole(sandbox.config_dir() / "wallet.json");
    EXPECT_NE(wallet.find("\"coins\": 11"), std::string::npos) << wallet;
    EXPECT_NE(read_whole(sandbox.config_dir() / "progress.json").find("\"xp\": 30"), std::string::npos);
}

// Spawned far off the arena, the player falls to its death; without bots that death is Red's point.
TEST(TeamFightRun, AFallOffTheMapLosesTheMatch) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_MODE", "teamfight"},
                        {"TRWK_NOBOTS", "1"},
                        {"TRWK_SPAWN", "0, 5, 400"},
                        {"TRWK_MATCH_TIME", "20"},
                        {"TRWK_RES", "320x180"}},
                       {},
                       std::chrono::seconds(240)};
    const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) {
        watch.wait_for("team fight over: ", 1, std::chrono::seconds(200));
    };
    const auto run = run_driven(sandbox, x_server, options, drive);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "team fight over: Defeat 0 : 1"), 1u) << run.output;
}

}  // namespace
}  // namespace e2e
