// The plain map picker's column and grid.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/app.hpp"
#include "shell/engine.hpp"
#include "support/temp_folder.hpp"

#include "frontend/menu_scene.hpp"

namespace menu {
namespace {

TEST(MapPicker, TheGridWrapsAtItsWidthAndCentresEachRow) {
    const GridPlan plan = plan_map_grid(5, 1920.0f);
    ASSERT_EQ(plan.cells.size(), 5u);
    // 900 px hold four buttons of 200 with gaps of 10.
    EXPECT_EQ(plan.size, glm::vec2(900.0f, 290.0f));
    EXPECT_EQ(plan.cells[0].position, glm::vec2((900.0f - 830.0f) / 2.0f, 0.0f));
    EXPECT_EQ(plan.cells[3].position.y, 0.0f);
    EXPECT_EQ(plan.cells[4].position, glm::vec2(350.0f, 150.0f));
}

TEST(MapPicker, ANarrowWindowHoldsOneColumn) {
    const GridPlan plan = plan_map_grid(3, 300.0f);
    EXPECT_EQ(plan.size, glm::vec2(300.0f, 3 * 140.0f + 2 * 10.0f));
    EXPECT_EQ(plan.cells[2].position, glm::vec2(50.0f, 300.0f));
    EXPECT_EQ(plan_map_grid(0, 800.0f).size.y, 0.0f);
}

TEST(MapPicker, TheColumnIsCentredWhenItFits) {
    const std::vector<PickerItem> items{{0, 0.0f, {100.0f, 50.0f}}, {1, 20.0f, {300.0f, 100.0f}}};
    const auto [boxes, height] = plan_picker_column(items, {800.0f, 600.0f}, 0.0f);
    EXPECT_EQ(height, 180.0f);
    EXPECT_EQ(boxes[0], (PixelBox{{350.0f, 210.0f}, {100.0f, 50.0f}}));
    EXPECT_EQ(boxes[1], (PixelBox{{250.0f, 290.0f}, {300.0f, 100.0f}}));
    EXPECT_EQ(max_picker_scroll(height, 600.0f), 0.0f);
}

// Many maps: the column starts at the top and scrolls so that its last item (Back) comes into view.
TEST(MapPicker, ATallColumnScrollsToItsEnd) {
    const std::vector<PickerItem> items{{0, 0.0f, {100.0f, 50.0f}}, {1, 0.0f, {900.0f, 1500.0f}}, {2, 30.0f, {200.0f, 48.0f}}};
    const auto [top, height] = plan_picker_column(items, {1280.0f, 720.0f}, 0.0f);
    EXPECT_EQ(top[0].position.y, 0.0f);
    EXPECT_GT(top[2].position.y + top[2].size.y, 720.0f);
    const float limit = max_picker_scroll(height, 720.0f);
    const auto scrolled = plan_picker_column(items, {1280.0f, 720.0f}, limit).first;
    EXPECT_EQ(scrolled[2].position.y + scrolled[2].size.y, 720.0f);
}

}  // namespace
}  // namespace menu

namespace menu {
namespace {

// Thirty maps in a window of 800 x 600: the column is far taller than the window.
struct PickerApp {
    support::TempFolder data;
    app::App app = app::App::headless();
    PickerApp() {
        for (int i = 0; i < 30; ++i) {
            data.write("maps/map_" + std::to_string(100 + i) + "/map.gltf", "{}");
            data.write("maps/map_" + std::to_string(100 + i) + "/navmesh.json", "{}");
        }
        app.add_plugin(window::InputPlugin{});
        app.insert_resource(window::WindowSize{800, 600});
        app.insert_resource(launch::LaunchOptions{});
        app.add_systems(app::Update, ecs::sys<arrange_map_picker>);
        ecs::Commands commands(app.world(), "test");
        const assets::AssetServer server(data.path(), 1);
        open_map_picker(commands, data.path(), server, true, false, false);
        app.world().apply_commands();
        app.update(1.0 / 60.0);
    }
    void wheel(float lines) {
        app.world().resource_mut<window::PendingInput>().events = {window::WheelEvent{0.0f, lines}};
        app.update(1.0 / 60.0);
    }
    // The bottom edge of the row holding Back, in window pixels.
    float back_bottom() {
        for (auto [item, node] : app.world().query<const PickerItem&, const ui::Node&>())
            if (item.order == 4) return node.top.value + node.height.value;
        return -1.0f;
    }
    float title_top() {
        for (auto [item, node] : app.world().query<const PickerItem&, const ui::Node&>())
            if (item.order == 0) return node.top.value;
        return -1.0f;
    }
};

// Over the lobby's scene the picker has no backdrop: its own texts carry a dark shadow.
TEST(MapPicker, TheTextsOverTheSceneCastADarkShadow) {
    PickerApp picker;
    std::size_t texts = 0;
    for (auto [item, text] : picker.app.world().query<const PickerItem&, const ui::Text&>()) {
        ++texts;
        ASSERT_TRUE(text.shadow) << text.value;
        EXPECT_LT(text.shadow->srgb.r + text.shadow->srgb.g + text.shadow->srgb.b, 0.3f) << text.value;
        EXPECT_GE(text.shadow->srgb.a, 0.8f) << text.value;
    }
    EXPECT_EQ(texts, 3u);  // the title, the mode line and the help
}

TEST(MapPicker, ATallPickerScrollsUntilBackIsInTheWindow) {
    PickerApp picker;
    EXPECT_EQ(picker.title_top(), 0.0f);
    EXPECT_GT(picker.back_bottom(), 600.0f);
    for (int i = 0; i < 100; ++i) picker.wheel(-1.0f);
    EXPECT_LE(picker.back_bottom(), 600.0f);
    EXPECT_GT(picker.back_bottom(), 0.0f);
    for (int i = 0; i < 100; ++i) picker.wheel(1.0f);
    EXPECT_EQ(picker.title_top(), 0.0f);
}

}  // namespace
}  // namespace menu
