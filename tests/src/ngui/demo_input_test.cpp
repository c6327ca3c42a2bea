// The demo screen's input column at 1280 x 720: overlapping buttons, a widgetless button and a
// toggle, laid out from the export's own ui.json.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input_app.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "support/demo_text.hpp"

namespace ngui {
namespace {

using testing::InputApp;

// 720 pixels for the canvas's 768 units, whose centre is the window's.
constexpr float K = 720.0f / 768.0f;
// Maps canvas units, origin in the middle and y upwards, to window pixels, origin at the top left
// and y downwards, hence the minus. With K = 0.9375 the point (485, 207) becomes pixel (1094.6875,
// 165.9375).
glm::vec2 pixel(float x, float y) { return {640.0f + x * K, 360.0f - y * K}; }

struct DemoInput : ::testing::Test {
    InputApp app{{1280, 720}};
    ecs::Entity screen{};
    // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
    // screen.
    void SetUp() override {
        auto nodes = parse_screen_nodes(support::demo_text("ui/demo/ui.json"));
        ASSERT_TRUE(nodes) << nodes.error();
        screen = app.show(std::move(nodes).value());
    }
    // A missing name is recorded as a failure without stopping the test. Index 0 then stands in,
    // so later failures in the same test may only be a consequence of this one.
    std::size_t node(std::string_view name) {
        const auto found = find_node(app.screen(screen), name);
        EXPECT_TRUE(found) << name;
        return found.value_or(0);
    }
};

TEST_F(DemoInput, TheUpperOfTheOverlappingButtonsTakesTheClick) {
    // The stacking values are compared first: if the click below goes to the wrong button, this
    // shows whether the order or the picking is at fault.
    EXPECT_EQ(app.world().component<ui::GlobalZIndex>(app.hit(screen, node("StackHigh"))).value, 3900);
    EXPECT_EQ(app.world().component<ui::GlobalZIndex>(app.hit(screen, node("StackLow"))).value, 900);
    const glm::vec2 overlap = pixel(485, 207);
    app.press_at(overlap.x, overlap.y);
    EXPECT_EQ(app.clicked(), std::vector<std::string>{"StackHigh"});
}

TEST_F(DemoInput, TheWidgetlessButtonCoversItsChildren) {
    // The button has no rectangle of its own. Its hit area must be the union of its children: 130
    // x 40 units from (415, 100), which is 121.875 x 37.5 pixels.
    const auto& box = app.world().component<ui::Node>(app.hit(screen, node("GroupButton")));
    const glm::vec2 top_left = pixel(415, 100);
    EXPECT_NEAR(box.left.value, top_left.x, 0.01f);
    EXPECT_NEAR(box.top.value, top_left.y, 0.01f);
    EXPECT_NEAR(box.width.value, 130.0f * K, 0.01f);
    EXPECT_NEAR(box.height.value, 40.0f * K, 0.01f);
    const glm::vec2 gap = pixel(480, 80);  // between the two children, inside the union
    app.press_at(gap.x, gap.y);
    EXPECT_EQ(app.clicked(), std::vector<std::string>{"GroupButton"});
}

// The two marks swap on press, and the pressed mark goes again after the release. The release is
// followed by a step before the state is read, while press_at is checked straight away.
TEST_F(DemoInput, TheToggleShowsItsPressedMarkOnlyWhilePressed) {
    const NguiScreen& shown = app.screen(screen);
    EXPECT_FALSE(active_self(shown, node("ToggleDown")));
    EXPECT_TRUE(active_self(shown, node("ToggleUp")));
    const glm::vec2 at = pixel(480, -40);
    app.press_at(at.x, at.y);
    EXPECT_TRUE(active_self(app.screen(screen), node("ToggleDown")));
    EXPECT_FALSE(active_self(app.screen(screen), node("ToggleUp")));
    app.release();
    app.step();
    EXPECT_FALSE(active_self(app.screen(screen), node("ToggleDown")));
}

}  // namespace
}  // namespace ngui
