/*
 * Checks when a mouse click may lock and hide the cursor, by running the real system once on a
 * small world. Each table row becomes a set of resources, the cursor starts free, and the row's
 * last field picks which of the two cursor states must be there afterwards. A separate test starts
 * from a confined cursor, because the table cannot tell a system that does nothing from one that
 * resets to free.
 */
#include "player/cursor_lock.hpp"
#include "shell/engine.hpp"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace cursor {
namespace {

using window::CursorGrabMode;
using window::CursorOptions;
using window::MouseButton;
using window::MouseButtonKind;

const CursorOptions FREE{CursorGrabMode::None, true};
const CursorOptions LOCKED{CursorGrabMode::Locked, false};

enum class Click { None, JustPressed, Held, RightJustPressed };

struct LockCase {
    std::string_view name;
    Click click;
    std::optional<bool> paused;      // none: no Paused resource
    std::optional<bool> match_over;  // none: no MatchOver resource
    std::optional<float> health;     // none: no PlayerState
    bool locks;
};

// A row with no value leaves that resource out, which must count as not paused, not over and
// alive. Health has to be strictly above zero: 0.01 still locks, 0.0 and -3.0 do not.
const LockCase lock_cases[] = {
    {"click_in_a_running_match", Click::JustPressed, false, false, 9.0f, true},
    {"click_without_match_flags_or_player_state", Click::JustPressed, std::nullopt, std::nullopt, std::nullopt, true},
    {"click_with_little_health_left", Click::JustPressed, false, false, 0.01f, true},
    {"no_click", Click::None, false, false, 9.0f, false},
    {"held_since_an_earlier_frame", Click::Held, false, false, 9.0f, false},
    {"right_button", Click::RightJustPressed, false, false, 9.0f, false},
    {"paused", Click::JustPressed, true, false, 9.0f, false},
    {"match_over", Click::JustPressed, false, true, 9.0f, false},
    {"dead_at_zero", Click::JustPressed, false, false, 0.0f, false},
    {"dead_below_zero", Click::JustPressed, std::nullopt, std::nullopt, -3.0f, false},
};

window::MouseButtonInput buttons_for(Click click) {
    window::MouseButtonInput buttons;
    if (click == Click::None) return buttons;
    press(buttons, MouseButton{click == Click::RightJustPressed ? MouseButtonKind::Right : MouseButtonKind::Left});
    // Starting a new frame after the press keeps the button down but no longer newly pressed, so
    // Held must not lock.
    if (click == Click::Held) start_frame(buttons);
    return buttons;
}

struct CursorLock : testing::TestWithParam<LockCase> {
    ecs::World world;
    // The system is built anew for each run, so it carries nothing over from an earlier one.
    void run() { ecs::make_system(ecs::sys<lock_cursor_on_click>)->run(world, "lock_cursor_on_click"); }
};

TEST_P(CursorLock, LocksAndHidesOnlyOnALeftClickIntoALiveRunningMatch) {
    const LockCase& c = GetParam();
    world.insert_resource(buttons_for(c.click));
    if (c.paused) world.insert_resource(pause_screen::Paused{*c.paused});
    if (c.match_over) world.insert_resource(results::MatchOver{*c.match_over});
    if (c.health) world.insert_resource(player::PlayerState{.health = *c.health});
    // Inserted in every case, so a system that leaves the cursor alone yields exactly FREE.
    world.insert_resource(FREE);
    run();
    EXPECT_EQ(world.resource<CursorOptions>(), c.locks ? LOCKED : FREE);
}

INSTANTIATE_TEST_SUITE_P(Conditions, CursorLock, testing::ValuesIn(lock_cases), support::CaseName{});

TEST(CursorLockState, ABlockedClickLeavesAConfinedVisibleCursorAsItIs) {
    ecs::World world;
    world.insert_resource(buttons_for(Click::JustPressed));
    world.insert_resource(pause_screen::Paused{true});
    const CursorOptions confined{CursorGrabMode::Confined, true};
    world.insert_resource(confined);
    ecs::make_system(ecs::sys<lock_cursor_on_click>)->run(world, "lock_cursor_on_click");
    EXPECT_EQ(world.resource<CursorOptions>(), confined);
}

}  // namespace
}  // namespace cursor
