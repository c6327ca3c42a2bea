/*
 * Checks the boxes, turns, visibility and stacking order that layout computes for UI nodes,
 * without drawing. A test builds a tree in a UiApp, runs a frame and reads each node's computed
 * values or the shared StackOrder. Edits take effect only with the next frame, so every change is
 * followed by one before anything is read. The last two tests count layout runs and resize
 * messages instead, to show that idle frames do no work.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/ecs/transform.hpp"
#include "engine/ui/ui.hpp"
#include "ui_app.hpp"

namespace quill::ui {
namespace {

using testing::box;
using testing::UiApp;

TEST(UiLayout, ChildBoxesAreRelativeToTheParentInPixelsAndPercent) {
    UiApp ui({800, 600});
    // Left, top, width and height in that order: 10% of 800 is 80, 50% of 600 is 300, 50% of 800
    // is 400.
    const auto panel = ui.node(Node{percent(10), percent(50), percent(50), px(100.5f)});
    const auto child = ui.node(Node{px(2.25f), percent(10), percent(25), percent(100)}, panel);
    ui.frame();
    EXPECT_EQ(ui.computed(panel).position, glm::vec2(80, 300));
    EXPECT_EQ(ui.computed(panel).size, glm::vec2(400, 100.5f));
    // No rounding: fractions of pixels stay.
    EXPECT_FLOAT_EQ(ui.computed(child).position.x, 82.25f);
    // The parent's top plus 10% of its height: 300 + 10.05. Percentages use the parent's box, not
    // the window.
    EXPECT_FLOAT_EQ(ui.computed(child).position.y, 310.05f);
    EXPECT_EQ(ui.computed(child).size, glm::vec2(100, 100.5f));
    EXPECT_TRUE(ui.computed(child).visible);
}

TEST(UiLayout, DescendantsTurnWithTheirAncestorsAboutTheirCentres) {
    UiApp ui({200, 200});
    // A 100 x 100 box at (50, 50) turned a quarter clockwise; its child at its top-left corner,
    // turned an eighth more; a grandchild at the child's top-left corner.
    const auto parent = ui.node(box(50, 50, 100, 100));
    ui.world().insert(parent, UiRotation{std::numbers::pi_v<float> / 2});
    const auto child = ui.node(box(0, 0, 20, 20), parent);
    ui.world().insert(child, UiRotation{std::numbers::pi_v<float> / 4});
    const auto grandchild = ui.node(box(0, 0, 10, 10), child);
    ui.frame();
    EXPECT_EQ(ui.computed(parent).centre, glm::vec2(100, 100));
    EXPECT_FLOAT_EQ(ui.computed(parent).radians, std::numbers::pi_v<float> / 2);
    // The child's centre (60, 60) lies 40 up and left of the parent's: a quarter turn puts it 40
    // up and right, at the top-right corner.
    EXPECT_NEAR(ui.computed(child).centre.x, 140.0f, 1e-4f);
    EXPECT_NEAR(ui.computed(child).centre.y, 60.0f, 1e-4f);
    // Turns add up down the tree: a half pi from the parent plus a quarter pi of its own. The
    // child's own turn does not move its centre.
    EXPECT_FLOAT_EQ(ui.computed(child).radians, 3.0f * std::numbers::pi_v<float> / 4);
    // The box itself stays as laid out, unturned.
    EXPECT_EQ(ui.computed(child).position, glm::vec2(50, 50));
    // The grandchild's centre (55, 55) is 5 up and left of the child's: turned by three eighths.
    const float r = std::hypot(5.0f, 5.0f);
    // atan2 gives minus three quarters of pi here, so the turns cancel it to 0: the grandchild
    // ends up straight right of the child's centre, at about (147.07, 60).
    const float angle = std::atan2(-5.0f, -5.0f) + 3.0f * std::numbers::pi_v<float> / 4;
    EXPECT_NEAR(ui.computed(grandchild).centre.x, 140.0f + r * std::cos(angle), 1e-4f);
    EXPECT_NEAR(ui.computed(grandchild).centre.y, 60.0f + r * std::sin(angle), 1e-4f);
    // A new turn lays the tree out again.
    ui.world().insert(parent, UiRotation{0.0f});
    ui.frame();
    // The child keeps its own eighth turn, but that is about its centre, which is back where it
    // was laid out.
    EXPECT_EQ(ui.computed(child).centre, glm::vec2(60, 60));
}

TEST(UiLayout, MarginsMoveTheBoxFromWhereItsSidesPutIt) {
    UiApp ui({800, 600});
    const auto centred = ui.node(Node{.left = percent(50), .top = percent(50), .width = px(28), .height = px(28),
                                      .margin_left = px(-39), .margin_top = percent(10)});
    ui.frame();
    // 50% of 800 less 39 is 361. The top is 300 plus a margin of 10% of the window's height, 60;
    // taken from the width it would be 80.
    EXPECT_EQ(ui.computed(centred).position, glm::vec2(361, 360));
    EXPECT_EQ(ui.computed(centred).size, glm::vec2(28, 28));
}

TEST(UiLayout, DisplayNoneAndHiddenVisibilityHideTheSubtree) {
    UiApp ui;
    const auto shown = ui.node(box(0, 0, 10, 10));
    const auto none = ui.node(Node{px(0), px(0), px(10), px(10), Display::None});
    // Carries no setting of its own; it is hidden only through its parent, as is the child of the
    // hidden node below.
    const auto below_none = ui.node(box(1, 1, 2, 2), none);
    const auto hidden = ui.node(box(0, 0, 10, 10));
    ui.world().insert(hidden, ecs::Visibility::Hidden);
    const auto below_hidden = ui.node(box(1, 1, 2, 2), hidden);
    ui.frame();
    EXPECT_TRUE(ui.computed(shown).visible);
    for (auto entity : {none, below_none, hidden, below_hidden}) EXPECT_FALSE(ui.computed(entity).visible);
    // Hidden nodes are left out of the order altogether, not merely marked.
    EXPECT_EQ(ui.world().resource<StackOrder>().nodes, std::vector{shown});
}

TEST(UiLayout, StackingFollowsGlobalZThenTreeOrderWithLocalZAmongSiblings) {
    UiApp ui;
    const auto root = ui.node(box(0, 0, 100, 100));
    const auto a = ui.node(box(0, 0, 10, 10), root);
    const auto b = ui.node(box(0, 0, 10, 10), root);
    const auto c = ui.node(box(0, 0, 10, 10), root);
    const auto b_child = ui.node(box(0, 0, 5, 5), b);
    const auto top = ui.node(box(0, 0, 5, 5), a);
    ui.world().insert(b, ZIndex{-1});
    ui.world().insert(top, GlobalZIndex{5});
    // A second root comes after the whole subtree of the first, except for what a global z lifts
    // out.
    const auto other_root = ui.node(box(0, 0, 5, 5));
    ui.frame();
    // b (local z -1) before a and c; a's child lifted above everything by its global z.
    const std::vector expected{root, b, b_child, a, c, other_root, top};
    EXPECT_EQ(ui.world().resource<StackOrder>().nodes, expected);
    // Each node also stores its place in the list, so the two must agree.
    for (std::uint32_t i = 0; i < expected.size(); ++i) EXPECT_EQ(ui.computed(expected[i]).stack, i);
}

TEST(UiLayout, RunsOnlyWhenTheTreeOrTheWindowChanged) {
    UiApp ui({640, 480});
    const auto panel = ui.node(Node{px(0), px(0), percent(50), percent(50)});
    ui.frame();
    // The count includes the first layout; the two idle frames that follow must not raise it.
    EXPECT_EQ(ui.layout_runs(), 1u);
    ui.frame();
    ui.frame();
    EXPECT_EQ(ui.layout_runs(), 1u);

    ui.resize({1280, 960});
    ui.frame();
    EXPECT_EQ(ui.layout_runs(), 2u);
    EXPECT_EQ(ui.computed(panel).size, glm::vec2(640, 480));

    ui.world().get_mut<Node>(panel)->left = px(3);
    ui.frame();
    EXPECT_EQ(ui.layout_runs(), 3u);
    EXPECT_EQ(ui.computed(panel).position.x, 3);

    const auto child = ui.node(box(1, 1, 1, 1), panel);
    ui.frame();
    EXPECT_EQ(ui.layout_runs(), 4u);
    // The panel now starts at x = 3, so the child's 1 lands at 4.
    EXPECT_EQ(ui.computed(child).position, glm::vec2(4, 1));

    ui.world().despawn(child);
    ui.frame();
    EXPECT_EQ(ui.layout_runs(), 5u);
    EXPECT_EQ(ui.world().resource<StackOrder>().nodes, std::vector{panel});

    // A new z moves no box but changes the stacking order, so it has to cause a run as well.
    ui.world().insert(panel, ZIndex{2});
    ui.frame();
    EXPECT_EQ(ui.layout_runs(), 6u);
    ui.frame();
    EXPECT_EQ(ui.layout_runs(), 6u);
}

TEST(UiLayout, AResizeSendsOneWindowResizedMessage) {
    UiApp ui({640, 480});
    std::vector<WindowResized> seen;
    // Collects every message over all frames, so a repeat in an idle frame would show up in the
    // count.
    ui.app.add_systems(app::Update, [&seen](ecs::MessageReader<WindowResized> reader) {
        for (const auto& message : reader.read()) seen.push_back(message);
    });
    ui.frame();
    ui.frame();
    ui.resize({320, 200});
    ui.frame();
    ui.frame();
    // The first comes from the starting size, before any resize; the second from the resize. The
    // idle frame after each adds none.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].width, 640u);
    EXPECT_EQ(seen[1].width, 320u);
    EXPECT_EQ(seen[1].height, 200u);
}

}  // namespace
}  // namespace quill::ui
