#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    EXPECT_EQ(count_of(run.output, "11 weapon definitions"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "loadout: Weapon3, Weapon1, Weapon9, Weapon5, Weapon61, Weapon50, Weapon2, Weapon11\n"), 1u)
        << run.output;
    // Once the map's props are in, the rifle's rays strike the crate's hit box straight ahead.
    EXPECT_GE(count_of(run.output, "shot Weapon3: bot near "), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "shot Weapon1:"), 0u) << run.output;
    EXPECT_TRUE(std::filesystem::exists(shot)) << run.output;
}

// A match on the demo arena without enemies at 320 x 180, with the given variables besides.
RunOptions arena_match(std::map<std::string, std::optional<std::string>> env) {
    env.insert({{"TRWK_DATA", demo_export().string()}, {"TRWK_NOBOTS", "1"}, {"TRWK_RES", "320x180"}});
    return RunOptions{{"arena"}, std::move(env), {}, std::chrono::seconds(240)};
}

// Pixels of the box whose channels lie close together and bright: the rifle's grey, never the
// tan and brown floor tiles.
int grey_pixels(const Png& png, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = png.pixel(x, y);
            count += std::abs(p.r - p.b) < 16 && std::abs(p.r - p.g) < 16 && p.g > 150;
        }
    return count;
}

// The first-person rifle sits at the lower right of the picture, drawn over the floor by the
// view-model camera; the mirrored box on the left shows only floor. Both boxes end above the HUD's
// weapon bar along the bottom edge.
TEST(WeaponsRun, TheArenaShotShowsTheRifleInHand) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    Sandbox sandbox;
    const auto shot = sandbox.root.path / "shot.png";
    const auto run = sandbox.run(game_binary(), arena_match({{"TRWK_AUTOSHOT", shot.string()}}));
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto png = read_png(shot);
    ASSERT_TRUE(png) << run.output;
    ASSERT_EQ(png->width, 320);
    EXPECT_GE(grey_pixels(*png, 200, 120, 240, 145), 200) << run.output;
    EXPECT_EQ(grey_pixels(*png, 80, 120, 120, 145), 0) << run.output;
}

// The clip lists of the lines "view model animations ready: [...]", in output order.
std::vector<std::string> ready_clip_lists(const std::string& output) {
    constexpr std::string_view marker = "view model animations ready: ";
    std::vector<std::string> lists;
    for (auto at = output.find(marker); at != std::string::npos; at = output.find(marker, at + 1)) {
        const auto start = at + marker.size();
        lists.push_back(output.substr(start, output.find('\n', start) - start));
    }
    return lists;
}

// TRWK_SOAK draws the next weapon every 2.5 s of game time; each model with clips hooks them up
// in loadout order (the pistol's model has none, so it logs nothing). The driver ends the run
// once the loadout has gone round and the rifle is back.
TEST(WeaponsRun, SoakDrawsEveryWeaponInTurnAndHooksUpItsClips) {
    if (!has_display()) GTEST_SKIP() << "no X display";
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    const auto run = run_driven(sandbox, x_server, arena_match({{"TRWK_SOAK", "1"}}), [](const std::string&, const std::string&, OutputWatch& watch) {
        watch.wait_for("view model animations ready: ", 8, std::chrono::seconds(200));
    });
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string rifle = R"(["Idle", "Reload", "Shoot", "Walk"])";
    const std::vector<std::string> expected = {rifle,
                                               R"(["Idle", "Shoot"])",
                                               R"(["Idle", "Loading", "Reload", "Shoot"])",
                                               R"(["Idle", "Reload", "Shoot"])",
                                               R"(["Idle", "Loading", "Reload", "Shoot"])",
                                               R"(["Idle", "Reload", "Shoot1", "Shoot2"])",
                                               R"(["Idle", "Reload", "Shoot"])",
                                               rifle};
    auto lists = ready_clip_lists(run.output);
    ASSERT_GE(lists.size(), expected.size()) << run.output;
    lists.resize(expected.size());
    EXPECT_EQ(lists, expected) << run.output;
}

}  // namespace
}  // namespace e2e
