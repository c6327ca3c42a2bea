#include <gtest/gtest.h>

#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// The player stands in front of the stacked crates, the top one an explosive prop, and fires by
// itself; the run ends with the automatic shot at a fixed frame, so only frames count.
TEST(WeaponsRun, AutofireOnTheArenaLogsTheLoadoutAndTracesItsShots) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    Sandbox sandbox;
    const auto shot = sandbox.root.path / "shot.png";
    const auto run = sandbox.run(game_binary(), {{"arena"},
                                                 {{"TRWK_DATA", demo_export().string()},
                                                  {"TRWK_NOBOTS", "1"},
                                                  {"TRWK_RES", "320x180"},
                                                  {"TRWK_SPAWN", "-3.5, 1, 6"},
                                                  {"TRWK_AUTOFIRE", "1"},
                                                  {"TRWK_TRACE_SHOTS", "1"},
                                                  {"TRWK_LOG", "debug"},
                                                  {"TRWK_AUTOSHOT", shot.string()},
                                                  {"TRWK_AUTOSHOT_FRAME", "240"}},
                                                 {},
                                                 std::chrono::seconds(180)});
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, "9 weapon definitions"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "loadout: Weapon3, Weapon1, Weapon9, Weapon5, Weapon61, Weapon50, Weapon2, Weapon11\n"), 1u)
        << run.output;
    // Once the map's props are in, the rifle's rays strike the crate's hit box straight ahead.
    EXPECT_GE(count_of(run.output, "shot Weapon3: bot near "), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "shot Weapon1:"), 0u) << run.output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << run.output;
}

}  // namespace
}  // namespace e2e
