/*
 * Checks which pause state the inputs ask for and how the pause panel's buttons are laid out. Each
 * Case becomes a test of its own that passes a state and a set of inputs to requested_pause_state
 * and compares the answer, where nullopt means that no change is asked for. The layout test runs
 * prepare_pause_buttons on the in-game demo screen and reads back the overrides it wrote.
 */
#include "hud/pause_screen.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "hud_screen.hpp"
#include "support/case_name.hpp"
#include "ngui/node_methods.hpp"

namespace pause_screen {
namespace {

using S = PauseState;

// The names become part of the test names, which gtest wants unique and made of letters, digits
// and underscores.
struct Case {
    std::string_view name;
    S state;
    bool escape;
    std::optional<S> from_env;
    // The flag beside a button's name tells whether it stands in the settings window: BtnBack
    // leads to Paused with it and does nothing without it.
    std::vector<PauseClick> clicks;
    std::optional<S> expected;
};

// Where inputs compete, a click goes before escape and escape before the switch. Running with
// escape and BtnSettings gives Settings; Running with escape and the switch set to Settings gives
// Paused.
const Case cases[] = {
    {"escape_pauses", S::Running, true, {}, {}, S::Paused},
    {"escape_resumes", S::Paused, true, {}, {}, S::Running},
    {"escape_leaves_settings_for_the_panel", S::Settings, true, {}, {}, S::Paused},
    {"pause_button_pauses", S::Running, false, {}, {{"Pause Button", false}}, S::Paused},
    {"pause_button_while_paused_does_nothing", S::Paused, false, {}, {{"Pause Button", false}}, std::nullopt},
    {"pause_button_in_settings_does_nothing", S::Settings, false, {}, {{"Pause Button", false}}, std::nullopt},
    {"settings_button_from_the_panel", S::Paused, false, {}, {{"BtnSettings", false}}, S::Settings},
    {"settings_button_while_running", S::Running, false, {}, {{"BtnSettings", false}}, S::Settings},
    {"a_click_wins_over_escape", S::Running, true, {}, {{"BtnSettings", false}}, S::Settings},
    {"resume_on_the_panel", S::Paused, false, {}, {{"BtnResume", false}}, S::Running},
    {"resume_in_the_settings_window_goes_back", S::Settings, false, {}, {{"BtnResume", true}}, S::Paused},
    {"back_in_the_settings_window", S::Settings, false, {}, {{"BtnBack", true}}, S::Paused},
    {"back_elsewhere_does_nothing", S::Settings, false, {}, {{"BtnBack", false}}, std::nullopt},
    {"switch_opens_the_settings", S::Running, false, S::Settings, {}, S::Settings},
    {"escape_wins_over_the_switch", S::Running, true, S::Settings, {}, S::Paused},
    {"other_names_do_nothing", S::Running, false, {}, {{"BtnTasks", false}}, std::nullopt},
};

class PauseStates : public testing::TestWithParam<Case> {};

TEST_P(PauseStates, FollowTheKeyTheButtonsAndTheSwitch) {
    const Case& c = GetParam();
    EXPECT_EQ(requested_pause_state(c.state, PauseInput{c.escape, c.from_env, c.clicks}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PauseStates, testing::ValuesIn(cases), support::CaseName{});

TEST(PausePanel, TheThreeButtonsStandInOneColumnAndTheRestGo) {
    ngui::NguiScreen screen = hud_testing::demo_screen("ingame");
    prepare_pause_buttons(screen);
    // at() throws when a node has no offset override, so a button that was never placed fails the
    // test.
    const auto y = [&](std::string_view name) { return screen.offset_overrides.at(hud_testing::node_named(screen, name)).y; };
    EXPECT_EQ(y("BtnResume"), 80.0f);
    EXPECT_EQ(y("BtnSettings"), 0.0f);
    EXPECT_EQ(y("BtnQuit"), -80.0f);
    for (const std::string_view name : {"BtnTasks", "BtnArsenal", "BtnFinish", "PauseTitle"})
        EXPECT_FALSE(screen.active_overrides.at(hud_testing::node_named(screen, name))) << name;
    // This node gets no override at all and so keeps the flag from its layout.
    EXPECT_FALSE(screen.active_overrides.contains(hud_testing::node_named(screen, "darken")));

    ngui::NguiScreen without_resume = hud_testing::demo_screen("ingame");
    without_resume.nodes[hud_testing::node_named(without_resume, "BtnResume")].name = "Gone";
    prepare_pause_buttons(without_resume);
    // Places are handed out only to the buttons that are found, from 80 downwards in steps of 80,
    // so the column closes up without a gap.
    EXPECT_EQ(without_resume.offset_overrides.at(hud_testing::node_named(without_resume, "BtnSettings")).y, 80.0f);
    EXPECT_EQ(without_resume.offset_overrides.at(hud_testing::node_named(without_resume, "BtnQuit")).y, 0.0f);
}

}  // namespace
}  // namespace pause_screen
