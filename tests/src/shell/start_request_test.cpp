/*
 * Runs a table of command lines and launch options through the choice of the first scene. Besides
 * the scene, each row states which of two questions, whether there are maps and whether the game
 * changed, may be asked on the way. The order they pin down is: a first argument decides alone,
 * then missing maps lead to setup, then autoshot goes to the menu, and last a changed game leads
 * to setup.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/start_request.hpp"
#include "support/case_name.hpp"

namespace startup {
namespace {

using Request = scene::SceneRequest;

struct StartCase {
    std::string name;
    std::vector<std::string> args;
    launch::LaunchOptions options;
    bool maps;
    bool changed;
    Request expected;
    // The two flags say whether the question was asked at all, not what it answered.
    bool asks_maps;
    bool asks_update;
};

class StartRequest : public testing::TestWithParam<StartCase> {};

TEST_P(StartRequest, ChoosesTheFirstScene) {
    const auto& c = GetParam();
    bool asked_maps = false;
    bool asked_update = false;
    // Each callback notes that it was called and then, through the comma operator, returns the
    // row's answer.
    const auto request = choose_start_request(
        c.args, c.options, [&] { return asked_maps = true, c.maps; }, [&] { return asked_update = true, c.changed; });
    EXPECT_EQ(request, c.expected) << scene::debug(request);
    EXPECT_EQ(asked_maps, c.asks_maps);
    EXPECT_EQ(asked_update, c.asks_update);
}

// Takes a plain function pointer, so the lambdas passed here cannot capture.
launch::LaunchOptions with(void (*change)(launch::LaunchOptions&)) {
    launch::LaunchOptions options;
    change(options);
    return options;
}

const launch::LaunchOptions plain{};
// With no arguments this gives the menu even for a changed game, but no maps still wins and gives
// setup.
const launch::LaunchOptions autoshot = with([](launch::LaunchOptions& o) { o.autoshot = "shot.png"; });
const launch::LaunchOptions teamfight_nobots = with([](launch::LaunchOptions& o) {
    o.mode = "teamfight";
    o.nobots = true;
});

INSTANTIATE_TEST_SUITE_P(
    Table, StartRequest,
    testing::Values(
        StartCase{"SetupArgument", {"--setup"}, plain, true, true, Request::Setup{}, false, false},
        StartCase{"SetupArgumentIgnoresTheRest", {"--setup", "arena"}, plain, true, false, Request::Setup{}, false, false},
        StartCase{"MapArgument", {"arena"}, plain, false, true, Request::Game{"arena", std::nullopt, false}, false, false},
        StartCase{"MapArgumentWithModeAndNoBots", {"nowhere", "x"}, teamfight_nobots, false, false,
                  Request::Game{"nowhere", "teamfight", true}, false, false},
        StartCase{"SetupIsCaseSensitive", {"--SETUP"}, plain, true, false, Request::Game{"--SETUP", std::nullopt, false},
                  false, false},
        StartCase{"NoMapsGiveSetup", {}, plain, false, false, Request::Setup{}, true, false},
        StartCase{"NoMapsGiveSetupAlsoWithAutoshot", {}, autoshot, false, false, Request::Setup{}, true, false},
        StartCase{"MapsGiveTheLobby", {}, plain, true, false, Request::Menu{}, true, true},
        StartCase{"ChangedGameGivesSetup", {}, plain, true, true, Request::Setup{}, true, true},
        StartCase{"AutoshotSkipsTheUpdateCheck", {}, autoshot, true, true, Request::Menu{}, true, false}),
    support::CaseName{});

}  // namespace
}  // namespace startup
