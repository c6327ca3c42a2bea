// The armory list scrolled by the mouse wheel.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/ecs/transform.hpp"
#include "frontend/armory.hpp"
#include "support/case_name.hpp"

namespace armory {
namespace {

namespace ecs = quill::ecs;
namespace window = quill::window;

struct RowsCase {
    std::string name;
    float lines;
    std::int64_t rows;
};

class WheelRows : public ::testing::TestWithParam<RowsCase> {};

TEST_P(WheelRows, WholeRowsTouchedDownPositive) { EXPECT_EQ(wheel_rows(GetParam().lines), GetParam().rows); }

INSTANTIATE_TEST_SUITE_P(Armory, WheelRows,
                         ::testing::Values(RowsCase{"ThreeDown", -3.0f, 3}, RowsCase{"HalfRowsRoundUp", -2.5f, 3},
                                           RowsCase{"ALittleUp", 0.5f, -1}, RowsCase{"TwoUp", 2.0f, -2},
                                           RowsCase{"Huge", -1e30f, INT64_MAX}),
                         support::CaseName{});

struct WheelApp {
    quill::app::App app = quill::app::App::headless();
    WheelApp() {
        app.add_plugin(window::InputPlugin{});
        app.add_systems(quill::app::Update, ecs::sys<scroll_armory_list>);
    }
    ecs::Entity armory(Armory state, bool shown = true) {
        return app.world().spawn(state, ecs::InheritedVisibility{shown});
    }
    void wheel(float lines) {
        app.world().resource_mut<window::PendingInput>().events = {window::WheelEvent{0.0f, lines}};
        app.update(1.0 / 60.0);
    }
    const Armory& state(ecs::Entity entity) { return app.world().component<Armory>(entity); }
};

TEST(ArmoryWheel, TurningTowardsTheUserScrollsTheShownListDown) {
    WheelApp app;
    const auto shown = app.armory({});
    const auto hidden = app.armory({}, false);
    const auto locked = app.armory({.scroll_locked = true});
    app.wheel(-3.0f);
    EXPECT_EQ(app.state(shown).scroll_offset, 3u);
    EXPECT_TRUE(app.state(shown).list_refresh);
    EXPECT_EQ(app.state(hidden).scroll_offset, 0u);
    EXPECT_FALSE(app.state(hidden).list_refresh);
    EXPECT_EQ(app.state(locked).scroll_offset, 0u);
    EXPECT_FALSE(app.state(locked).list_refresh);
}

TEST(ArmoryWheel, UpStopsAtTheTopWithoutARefresh) {
    WheelApp app;
    const auto top = app.armory({});
    const auto lower = app.armory({.scroll_offset = 1});
    app.wheel(2.0f);
    EXPECT_EQ(app.state(top).scroll_offset, 0u);
    EXPECT_FALSE(app.state(top).list_refresh);
    EXPECT_EQ(app.state(lower).scroll_offset, 0u);
    EXPECT_TRUE(app.state(lower).list_refresh);
}

TEST(ArmoryWheel, NoMovementChangesNothing) {
    WheelApp app;
    const auto entity = app.armory({.scroll_offset = 4});
    app.wheel(0.0f);
    EXPECT_EQ(app.state(entity).scroll_offset, 4u);
    EXPECT_FALSE(app.state(entity).list_refresh);
}

}  // namespace
}  // namespace armory
