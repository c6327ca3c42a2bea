// The armory list scrolled by the mouse wheel.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/transform.hpp"
#include "frontend/armory.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"

namespace armory {
namespace {

// Wheel movement in lines and the list rows expected for it, with opposite signs.
struct RowsCase {
    std::string name;
    float lines;
    std::int64_t rows;
};

class WheelRows : public ::testing::TestWithParam<RowsCase> {};

// Halves round away from zero: -2.5 lines give 3 rows down and 0.5 gives one up. -1e30 is far
// outside 64 bits and has to saturate, because converting such a float to an integer directly is
// undefined.
TEST_P(WheelRows, WholeRowsTouchedDownPositive) { EXPECT_EQ(wheel_rows(GetParam().lines), GetParam().rows); }

INSTANTIATE_TEST_SUITE_P(Armory, WheelRows,
                         ::testing::Values(RowsCase{"ThreeDown", -3.0f, 3}, RowsCase{"HalfRowsRoundUp", -2.5f, 3},
                                           RowsCase{"ALittleUp", 0.5f, -1}, RowsCase{"TwoUp", 2.0f, -2},
                                           RowsCase{"Huge", -1e30f, INT64_MAX}),
                         support::CaseName{});

// A headless app with the input plugin and the scrolling system alone, so no redraw clamps the row
// afterwards.
struct WheelApp {
    app::App app = app::App::headless();
    WheelApp() {
        app.add_plugin(window::InputPlugin{});
        app.add_systems(app::Update, ecs::sys<scroll_armory_list>);
    }
    // The visibility component is set by hand, standing for a shown or hidden screen.
    ecs::Entity armory(Armory state, bool shown = true) {
        return app.world().spawn(state, ecs::InheritedVisibility{shown});
    }
    // Replaces the pending events, then runs one frame, so the system sees exactly this movement.
    void wheel(float lines) {
        app.world().resource_mut<window::PendingInput>().events = {window::WheelEvent{0.0f, lines}};
        app.update(1.0 / 60.0);
    }
    const Armory& state(ecs::Entity entity) { return app.world().component<Armory>(entity); }
};

struct ScrollCase {
    std::string name;
    Armory before;
    bool shown;
    float lines;
    std::uint64_t row;
    bool refresh;
};

class ArmoryWheel : public ::testing::TestWithParam<ScrollCase> {};

// The refresh flag starts false in each case, so a true afterwards can only come from the scroll.
// It is set just when the row changes.
TEST_P(ArmoryWheel, ScrollsTheShownListWithoutAPopup) {
    WheelApp app;
    const auto entity = app.armory(GetParam().before, GetParam().shown);
    app.wheel(GetParam().lines);
    EXPECT_EQ(app.state(entity).scroll_row, GetParam().row);
    EXPECT_EQ(app.state(entity).refresh, GetParam().refresh);
}

// From row 5, 1.5 lines up round to 2 and give row 3. Both ends saturate instead of wrapping: row
// 1 less 2 is 0, and UINT64_MAX - 1 plus 3 is UINT64_MAX. The length of the list plays no part
// here; the redraw applies that bound.
INSTANTIATE_TEST_SUITE_P(
    Armory, ArmoryWheel,
    ::testing::Values(ScrollCase{"ThreeLinesTowardsTheUser", {.refresh = false}, true, -3.0f, 3, true},
                      ScrollCase{"Hidden", {.refresh = false}, false, -3.0f, 0, false},
                      ScrollCase{"PopupOpen", {.refresh = false, .popup_open = true}, true, -3.0f, 0, false},
                      ScrollCase{"UpAtTheTop", {.refresh = false}, true, 0.5f, 0, false},
                      ScrollCase{"UpStopsAtTheTop", {.scroll_row = 1, .refresh = false}, true, 2.0f, 0, true},
                      ScrollCase{"UpByWholeRows", {.scroll_row = 5, .refresh = false}, true, 1.5f, 3, true},
                      ScrollCase{"DownStopsAtTheLastRow", {.scroll_row = UINT64_MAX - 1, .refresh = false}, true, -3.0f, UINT64_MAX, true},
                      ScrollCase{"NoMovement", {.scroll_row = 4, .refresh = false}, true, 0.0f, 4, false}),
    support::CaseName{});

}  // namespace
}  // namespace armory
