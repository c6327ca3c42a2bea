#include <gtest/gtest.h>

#include <string>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// Two hunting zombies a wave, the camera turned to the nearest head and the rifle firing by itself:
// the first wave falls and the second begins, followed through the game's own log lines.
TEST(BotsRun, AnAimingAutofireClearsTheFirstWaveAndTheSecondStarts) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    Sandbox sandbox;
    RunOptions options{{"arena"},
                       {{"TRWK_DATA", demo_export().string()},
                        {"TRWK_RES", "320x180"},
                        {"TRWK_WAVE_SIZE", "2"},
                        {"TRWK_HUNT", "1"},
                        {"TRWK_AUTOAIM", "head"},
                        {"TRWK_AUTOFIRE", "1"},
                        {"TRWK_TRACE", "1"}},
                       sandbox.root.path / "work",
                       std::chrono::seconds(300)};
    bool second_wave = false;
    const auto run = run_driven(sandbox, x_server, std::move(options), [&](const std::string&, const std::string&, OutputWatch& watch) {
        second_wave = watch.wait_for("wave 2 (2 zombies)", 1, std::chrono::seconds(240));
    });
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(second_wave) << run.output;
    EXPECT_EQ(count_of(run.output, "bot types: brute hp=120, floater hp=18, runner hp=12.5, spitter hp=20, walker hp=30"), 1u);
    EXPECT_EQ(count_of(run.output, "wave 1 (2 zombies)"), 1u) << run.output;
    EXPECT_GE(count_of(run.output, "spawning bot ("), 2u) << run.output;
    const auto wave_two = run.output.find("wave 2 (2 zombies)");
    ASSERT_NE(wave_two, std::string::npos);
    EXPECT_EQ(count_of(run.output.substr(0, wave_two), "killed "), 2u) << run.output;
    // The match loads the arena's navigation mesh once, without the polygon on its trampoline.
    EXPECT_EQ(count_of(run.output, "navmesh: 1 polygons on trampolines left out\n"), 1u) << run.output;
    EXPECT_EQ(count_of(run.output, "navmesh: 40 polygons\n"), 1u) << run.output;
}

}  // namespace
}  // namespace e2e
