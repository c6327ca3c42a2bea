// Leaving a screen for a match or the lobby.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/match_start.hpp"
#include "shell/scene.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"

namespace scene {
namespace {

// One row of the table: the arguments of a start_match call, the complete log line it must write
// and the request it must leave behind.
struct StartCase {
    std::string name;
    std::optional<std::string> map;
    bool sandbox;
    std::optional<std::string> mode;
    std::string line;
    SceneRequest request;
};

class StartMatch : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartMatch, LogsAndFilesTheRequest) {
    const support::LogCapture log;
    // The request slot is shared by the whole process, so it is emptied first; otherwise a request
    // filed by an earlier test could be taken for this one's.
    scene::take_scene_request();
    start_match(launch::LaunchOptions{}, GetParam().map, GetParam().sandbox, GetParam().mode);
    // Comparing the whole list also proves that exactly one line was logged.
    EXPECT_EQ(log.lines(), std::vector<std::string>{GetParam().line});
    EXPECT_EQ(scene::take_scene_request(), GetParam().request);
}

// In the last row the mode and sandbox=true still appear in the log line, while the filed request
// is a plain Menu that carries neither.
INSTANTIATE_TEST_SUITE_P(
    Scene, StartMatch,
    ::testing::Values(
        StartCase{"MapWithoutMode", "arena", false, std::nullopt, R"(info starting Some("arena") mode=None sandbox=false)",
                  SceneRequest::Game{"arena", std::nullopt, false}},
        StartCase{"MapWithMode", "town", false, "teamfight", R"(info starting Some("town") mode=Some("teamfight") sandbox=false)",
                  SceneRequest::Game{"town", "teamfight", false}},
        StartCase{"NoMapIsTheLobby", std::nullopt, true, "teamfight", R"(info starting None mode=Some("teamfight") sandbox=true)",
                  SceneRequest::Menu{}}),
    support::CaseName{});

// With no_relaunch set the call still logs, but the slot stays empty, so taking from it gives
// nullopt.
TEST(StartMatch, WithoutRelaunchOnlyTheLineIsWritten) {
    const support::LogCapture log;
    scene::take_scene_request();
    launch::LaunchOptions options;
    options.no_relaunch = true;
    start_match(options, "arena", false, std::nullopt);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(scene::take_scene_request(), std::nullopt);
}

// There is one slot and no queue: the Menu request overwrites the arena request before anything
// takes it.
TEST(StartMatch, TheLastRequestOfAFrameWins) {
    scene::take_scene_request();
    start_match(launch::LaunchOptions{}, "arena", false, std::nullopt);
    start_match(launch::LaunchOptions{}, std::nullopt, false, std::nullopt);
    EXPECT_EQ(scene::take_scene_request(), SceneRequest{SceneRequest::Menu{}});
}

// The mode is read from the options at the time of the call: unset gives a Game without a mode,
// and after the assignment the same map starts as teamfight.
TEST(StartMatch, TheSameModeIsTheModeOfTheRunningMatch) {
    scene::take_scene_request();
    launch::LaunchOptions options;
    start_match_same_mode(options, "arena", false);
    EXPECT_EQ(scene::take_scene_request(), (SceneRequest{SceneRequest::Game{"arena", std::nullopt, false}}));
    options.mode = "teamfight";
    start_match_same_mode(options, "arena", true);
    EXPECT_EQ(scene::take_scene_request(), (SceneRequest{SceneRequest::Game{"arena", "teamfight", true}}));
}

}  // namespace
}  // namespace scene
