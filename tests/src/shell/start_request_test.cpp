#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/start_request.hpp"
#include "support/case_name.hpp"
#include "support/env_guard.hpp"

namespace startup {
namespace {

using Request = scene::SceneRequest;

struct StartCase {
    std::string name;
    std::vector<std::string> args;
    StartEnv env;
    bool maps;
    bool changed;
    Request expected;
    bool asks_maps;
    bool asks_update;
};

class StartRequest : public testing::TestWithParam<StartCase> {};

TEST_P(StartRequest, ChoosesTheFirstScene) {
    const auto& c = GetParam();
    bool asked_maps = false;
    bool asked_update = false;
    const auto request = choose_start_request(
        c.args, c.env, [&] { return asked_maps = true, c.maps; }, [&] { return asked_update = true, c.changed; });
    EXPECT_EQ(request, c.expected) << scene::debug(request);
    EXPECT_EQ(asked_maps, c.asks_maps);
    EXPECT_EQ(asked_update, c.asks_update);
}

const StartEnv plain{};
const StartEnv autoshot{std::nullopt, false, true};
const StartEnv teamfight_nobots{"teamfight", true, false};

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

TEST(StartEnvTest, ReadsTheVariablesAsText) {
    support::EnvGuard mode("TRWK_MODE", "arena");
    support::EnvGuard nobots("TRWK_NOBOTS", "0");
    support::EnvGuard shot("TRWK_AUTOSHOT", std::nullopt);
    const auto env = read_start_env();
    EXPECT_EQ(env.mode, "arena");
    EXPECT_TRUE(env.nobots);  // any text counts, "0" too
    EXPECT_FALSE(env.autoshot);
}

TEST(StartEnvTest, InvalidTextCountsAsUnset) {
    support::EnvGuard mode("TRWK_MODE", "\xff");
    support::EnvGuard nobots("TRWK_NOBOTS", "\xfe");
    support::EnvGuard shot("TRWK_AUTOSHOT", "\xc3");
    const auto env = read_start_env();
    EXPECT_EQ(env.mode, std::nullopt);
    EXPECT_FALSE(env.nobots);
    EXPECT_FALSE(env.autoshot);
}

}  // namespace
}  // namespace startup
