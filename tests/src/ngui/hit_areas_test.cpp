// Which nodes get hit areas, their rectangles, stacking and visibility, and the trace line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/hit_areas.hpp"
#include "ngui/node_methods.hpp"
#include "screen_app.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"

namespace ngui {
namespace {

using testing::bare;
using testing::root;
using testing::screen_of;
using testing::ScreenApp;
using testing::widget;
using testing::with_button;
using testing::with_panel;

// A layout as the layout step would leave it for a node with a widget. The rect is given as
// minimum and maximum corners, y upwards.
NodeLayout laid(glm::vec4 rect, glm::vec2 pivot = {0, 0}, glm::vec2 scale = {1, 1}) {
    return NodeLayout{.rect = rect, .pivot_pos = pivot, .net_scale = scale, .has_rect = true};
}

// The collider is a centre and a size relative to the pivot, while the expected rectangle is a
// pair of corners on the canvas.
struct RectCase {
    std::string name;
    std::optional<Box> collider;
    glm::vec2 net_scale;
    std::optional<glm::vec4> expected;
};

class HitRect : public ::testing::TestWithParam<RectCase> {};

// The node's own rectangle is always -5 to 5 and its pivot (1, 2), so the result shows which of
// the two sources was used. In the first case the half size 50 x 20 doubles to 100 x 40 around the
// pivot, giving x from -99 to 101 and y from -38 to 42.
TEST_P(HitRect, FollowsTheColliderElseTheWidget) {
    NodeDef node = with_button(widget("Btn", 0, {0, 0, 10, 10}));
    node.collider = GetParam().collider;
    const NguiScreen screen = screen_of({root(), node});
    const std::vector<NodeLayout> layouts{NodeLayout{}, laid({-5, -5, 5, 5}, {1, 2}, GetParam().net_scale)};
    const auto rect = hit_rect(screen, layouts, node_drawings(node_rows(screen)), 1);
    EXPECT_EQ(rect, GetParam().expected);
}

// The second case scales the offset (3, -1) to (6, -2), moving the centre to (7, 0). A scale of -1
// may mirror the offset but must not swap the corners, and a collider without width falls back to
// the widget's rectangle.
INSTANTIATE_TEST_SUITE_P(
    HitAreas, HitRect,
    ::testing::Values(RectCase{"ColliderScaledAroundThePivot", Box{0, 0, 100, 40}, {2, 2}, glm::vec4(-99, -38, 101, 42)},
                      RectCase{"ColliderCentreScaledToo", Box{3, -1, 10, 10}, {2, 2}, glm::vec4(-3, -10, 17, 10)},
                      RectCase{"MirroredScaleKeepsThePositiveSize", Box{0, 0, 10, 4}, {-1, 1}, glm::vec4(-4, 0, 6, 4)},
                      RectCase{"ColliderWithoutWidthIgnored", Box{0, 0, 0, 40}, {2, 2}, glm::vec4(-5, -5, 5, 5)},
                      RectCase{"NoCollider", std::nullopt, {2, 2}, glm::vec4(-5, -5, 5, 5)}), support::CaseName{});

// Each excluded node is laid out far larger than the expected result, so including any of them
// would show. A spans (0, 0) to (4, 4) and Deep, a grandchild, (10, -6) to (12, 2); together they
// give (0, -6) to (12, 4).
TEST(HitRect, AWidgetlessButtonUnitesItsActiveDescendantsListedAfterIt) {
    NodeDef early = widget("Early", 2, {0, 0, 4, 4});
    NodeDef hidden = widget("Hidden", 2, {0, 0, 4, 4});
    hidden.active = false;
    const NguiScreen screen = screen_of({root(), early, with_button(bare("Group", 0)), widget("A", 2, {0, 0, 4, 4}),
                                         widget("Deep", 3, {0, 0, 4, 4}), hidden, widget("Other", 0, {0, 0, 4, 4})});
    // One layout per node in screen order. The button at index 2 has none of its own.
    const std::vector<NodeLayout> layouts{NodeLayout{},          laid({-50, -50, 50, 50}), NodeLayout{},
                                          laid({0, 0, 4, 4}),     laid({10, -6, 12, 2}),    laid({-40, -40, 40, 40}),
                                          laid({-30, -30, 30, 30})};
    EXPECT_EQ(hit_rect(screen, layouts, node_drawings(node_rows(screen)), 2), glm::vec4(0, -6, 12, 4));
}

// The only child has no rectangle either, so the union is empty and there must be no hit area, as
// opposed to one of zero size.
TEST(HitRect, NoneWithoutWidgetOrDrawnDescendants) {
    const NguiScreen screen = screen_of({root(), with_button(bare("Group", 0)), bare("Empty", 1)});
    const std::vector<NodeLayout> layouts(3);
    EXPECT_EQ(hit_rect(screen, layouts, node_drawings(node_rows(screen)), 1), std::nullopt);
}

const ui::Node& node_of(ScreenApp& app, ecs::Entity entity) { return app.world().component<ui::Node>(entity); }

// The thumb is made a button on purpose: being named as a slider's thumb must outweigh that, so
// that the slider's own area takes the input.
TEST(HitAreas, ButtonsAndSlidersButNotThumbsGetOneEach) {
    ScreenApp app;
    NodeDef slider = widget("Slider", 0, {0, -20, 40, 8});
    slider.slider = SliderDef{.value = 0.5f, .thumb = 3};
    const auto entity = app.add({root(), with_button(widget("Btn", 0, {0, 10, 20, 10})), slider,
                                 with_button(widget("Thumb", 2, {0, 0, 4, 8})), widget("Plain", 0, {0, 0, 4, 4})});
    app.frame();
    app.frame();
    const NguiScreen& screen = app.screen(entity);
    ASSERT_TRUE(screen.hit_entities[1]);
    ASSERT_TRUE(screen.hit_entities[2]);
    EXPECT_FALSE(screen.hit_entities[3]);
    EXPECT_FALSE(screen.hit_entities[4]);
    const ecs::Entity hit = *screen.hit_entities[1];
    // The hit entity carries its node index and its screen, which is how an interaction leads back
    // to the node.
    EXPECT_EQ(app.world().component<Hit>(hit).node, 1u);
    EXPECT_EQ(app.world().component<Hit>(hit).screen, entity);
    EXPECT_EQ(app.world().component<ui::Interaction>(hit), ui::Interaction::None);
    EXPECT_EQ(app.world().component<ui::BackgroundColor>(hit).srgb, glm::vec4(0.0f));
    // The canvas origin is at pixel (32, 32) here. A 20 x 10 box centred on (0, 10) therefore
    // starts at 32 - 10 = 22 across and 32 - 10 - 5 = 17 down.
    EXPECT_EQ(node_of(app, hit), (ui::Node{.left = ui::px(22), .top = ui::px(17), .width = ui::px(20), .height = ui::px(10)}));
    EXPECT_EQ(app.world().get<ecs::Parent>(hit)->entity, entity);
    EXPECT_FALSE(app.world().get<ui::PassThrough>(hit)) << "hit areas take part in picking";
}

// Both values end in 900 and the panel's depth adds a thousand per step: 0 * 1000 + 900 without a
// panel, 3 * 1000 + 900 inside the one of depth 3. A button in a higher panel thus wins over one
// in a lower panel.
TEST(HitAreas, StackAboveTheirPanelsWidgets) {
    ScreenApp app;
    const auto entity = app.add({root(), with_button(widget("Free", 0, {0, 0, 4, 4})), with_panel(bare("Panel", 0), 3),
                                 with_button(widget("InPanel", 2, {0, 0, 4, 4}))});
    app.frame();
    app.frame();
    const NguiScreen& screen = app.screen(entity);
    EXPECT_EQ(app.world().component<ui::GlobalZIndex>(*screen.hit_entities[1]).value, 900);
    EXPECT_EQ(app.world().component<ui::GlobalZIndex>(*screen.hit_entities[3]).value, 3900);
}

// Hiding must not despawn the hit entity. The same entity comes back when the node is active
// again, at the position the node has moved to in the meantime.
TEST(HitAreas, AnInactiveButtonKeepsItsHitAreaHidden) {
    ScreenApp app;
    const auto entity = app.add({root(), with_button(widget("Btn", 0, {0, 0, 4, 4}))});
    app.frame();
    app.frame();
    const ecs::Entity hit = *app.screen(entity).hit_entities[1];
    app.screen(entity).active_overrides[1] = false;
    // Overrides are plain data on the screen; the dirty flag is what asks for a new layout.
    app.screen(entity).dirty = true;
    app.frame();
    EXPECT_EQ(app.world().component<ecs::Visibility>(hit), ecs::Visibility::Hidden);
    app.screen(entity).active_overrides[1] = true;
    app.screen(entity).offset_overrides[1] = {10, 0};
    app.screen(entity).dirty = true;
    app.frame();
    EXPECT_EQ(app.screen(entity).hit_entities[1], hit);
    EXPECT_EQ(app.world().component<ecs::Visibility>(hit), ecs::Visibility::Inherited);
    // The 4 wide box is centred on 32 + 10, so its left edge is 40.
    EXPECT_EQ(node_of(app, hit).left, ui::px(40));
}

TEST(HitAreas, TracedForActiveNodesUnderTheirVariable) {
    support::LogCapture log;
    ScreenApp app;
    NodeDef off = with_button(widget("Off", 0, {0, 0, 4, 4}));
    off.active = false;
    app.add({root(), with_button(widget("Btn", 0, {2, 4, 20, 10})), off});
    // Set before the first frame, since that frame's layout writes the line the test looks for.
    app.world().resource_mut<NguiOptions>().trace_hits = true;
    app.frame();
    std::vector<std::string> lines;
    // Other log lines are skipped, but a second hit area line, such as one for the inactive
    // button, would fail the comparison.
    for (const std::string& line : log.lines())
        if (line.starts_with("info hit area ")) lines.push_back(line);
    // The rectangle is in window pixels with y downwards: 32 + 2 - 10 = 24 to 44 across, and 32 -
    // 4 - 5 = 23 to 33 down.
    EXPECT_EQ(lines, std::vector<std::string>{"info hit area Root/Btn [24.0, 23.0]-[44.0, 33.0]"});
}

}  // namespace
}  // namespace ngui
