// The plain map picker's column and grid.
#include <gtest/gtest.h>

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
