/*
 * Feeds made-up cursor and button events to the picking and checks the Interaction each node ends
 * up with. Each test builds its own headless app, spawns nodes, passes a frame's events to frame()
 * and then reads the components back. The events are queued before the update runs, so an
 * expectation sees the result of the frame just above it. The cursor's place and the held button
 * carry over from frame to frame, so the order of the frames within a test matters.
 */
#include <numbers>

#include <gtest/gtest.h>

#include "engine/ui/picking.hpp"
#include "engine/ui/ui.hpp"
#include "ui_app.hpp"

namespace quill::ui {
namespace {

using testing::box;
using testing::UiApp;
using window::ButtonEvent;
using window::CursorEvent;

const window::MouseButton LEFT{window::MouseButtonKind::Left, 0};
const window::MouseButton RIGHT{window::MouseButtonKind::Right, 0};

struct PickingApp : UiApp {
    ecs::Entity button(Node node) {
        // The parameter hides the inherited method of the same name, so the call needs this->.
        const auto entity = this->node(node);
        // A spawned node has no Interaction of its own; tests that need a plain node call node()
        // instead.
        world().insert(entity, Interaction::None);
        return entity;
    }
    Interaction state(ecs::Entity entity) { return world().component<Interaction>(entity); }
};

TEST(UiPicking, TheTopmostNodeUnderTheCursorIsHovered) {
    PickingApp ui;
    const auto below = ui.button(box(0, 0, 100, 100));
    const auto above = ui.button(box(50, 50, 100, 100));
    ui.frame();
    // The boxes overlap from 50 to 100 on both axes, so this point is in both; the one spawned
    // later lies on top and takes the hover alone.
    ui.frame({CursorEvent{75, 75}});
    EXPECT_EQ(ui.state(above), Interaction::Hovered);
    EXPECT_EQ(ui.state(below), Interaction::None);
    ui.frame({CursorEvent{25, 25}});
    EXPECT_EQ(ui.state(above), Interaction::None);
    EXPECT_EQ(ui.state(below), Interaction::Hovered);
    ui.frame({CursorEvent{.inside = false}});
    EXPECT_EQ(ui.state(below), Interaction::None);
}

TEST(UiPicking, NodesWithoutInteractionBlockUnlessTheyPassThrough) {
    PickingApp ui;
    const auto target = ui.button(box(0, 0, 100, 100));
    // Covers the left half of the target and has no Interaction: at x = 25 it stops the pick
    // without being hovered itself.
    const auto cover = ui.node(box(0, 0, 50, 100));
    ui.world().insert(cover, ZIndex{1});
    const auto glass = ui.node(box(50, 0, 50, 100));
    ui.world().insert(glass, ZIndex{1});
    // Same layer as the cover, but over the right half: at x = 75 the pick goes through it to the
    // target.
    ui.world().insert(glass, PassThrough{});
    ui.frame({CursorEvent{25, 50}});
    EXPECT_EQ(ui.state(target), Interaction::None);
    ui.frame({CursorEvent{75, 50}});
    EXPECT_EQ(ui.state(target), Interaction::Hovered);
}

TEST(UiPicking, HiddenNodesAreNotPicked) {
    PickingApp ui;
    const auto target = ui.button(box(0, 0, 100, 100));
    // Spawned last over the same area, so it would win the pick if it were displayed.
    const auto hidden = ui.button(Node{px(0), px(0), px(100), px(100), Display::None});
    ui.frame({CursorEvent{50, 50}});
    EXPECT_EQ(ui.state(target), Interaction::Hovered);
    EXPECT_EQ(ui.state(hidden), Interaction::None);
}

TEST(UiPicking, APressLastsUntilTheButtonIsReleasedWhereverTheCursorGoes) {
    PickingApp ui;
    const auto target = ui.button(box(0, 0, 100, 100));
    ui.frame({CursorEvent{50, 50}});
    ui.frame({ButtonEvent{RIGHT, true}});
    EXPECT_EQ(ui.state(target), Interaction::Hovered) << "only the left button presses";
    ui.frame({ButtonEvent{LEFT, true}});
    EXPECT_EQ(ui.state(target), Interaction::Pressed);
    ui.frame({CursorEvent{300, 300}});
    EXPECT_EQ(ui.state(target), Interaction::Pressed);
    // The release looks at the cursor again: at (300, 300) it is off the target, so the state
    // drops to None and not to Hovered.
    ui.frame({ButtonEvent{LEFT, false}});
    EXPECT_EQ(ui.state(target), Interaction::None);
    // Held down elsewhere and moved over: hovered, not pressed.
    ui.frame({ButtonEvent{LEFT, true}});
    ui.frame({CursorEvent{50, 50}});
    EXPECT_EQ(ui.state(target), Interaction::Hovered);
    ui.frame({ButtonEvent{LEFT, false}});
    EXPECT_EQ(ui.state(target), Interaction::Hovered);
}

TEST(UiPicking, APressReleasedInTheSameFrameIsPressedForThatFrameOnly) {
    PickingApp ui;
    const auto target = ui.button(box(0, 0, 100, 100));
    ui.frame({CursorEvent{50, 50}});
    // The button is already up when the frame ends, yet systems must get one frame in which they
    // can see the click.
    ui.frame({ButtonEvent{LEFT, true}, ButtonEvent{LEFT, false}});
    EXPECT_EQ(ui.state(target), Interaction::Pressed);
    ui.frame();
    EXPECT_EQ(ui.state(target), Interaction::Hovered);
    // Released and pressed again within a frame: the button is down, the press goes on.
    ui.frame({ButtonEvent{LEFT, true}});
    ui.frame({ButtonEvent{LEFT, false}, ButtonEvent{LEFT, true}});
    // One more frame without events shows that the earlier release did not end the press late.
    ui.frame();
    EXPECT_EQ(ui.state(target), Interaction::Pressed);
}

TEST(UiPicking, APressThatCodeSetLastsUntilTheNextRelease) {
    PickingApp ui;
    const auto target = ui.button(box(0, 0, 100, 100));
    ui.frame({CursorEvent{300, 300}});
    // Set with no button down and the cursor off the node: neither the idle frame nor the cursor's
    // arrival may undo it.
    ui.world().insert(target, Interaction::Pressed);
    ui.frame();
    ui.frame({CursorEvent{50, 50}});
    EXPECT_EQ(ui.state(target), Interaction::Pressed);
    ui.frame({ButtonEvent{LEFT, true}});
    EXPECT_EQ(ui.state(target), Interaction::Pressed);
    // The first release since the press was set ends it, and the cursor at (50, 50) leaves the
    // node hovered.
    ui.frame({ButtonEvent{LEFT, false}});
    EXPECT_EQ(ui.state(target), Interaction::Hovered);
}

TEST(UiPicking, RotatedBoxesArePickedAsDrawn) {
    PickingApp ui;
    const auto bar = ui.button(box(0, 45, 100, 10));
    // A quarter turn about the centre (50, 50) makes the bar span x 45 to 55 and y 0 to 100. (50,
    // 10) is then inside, while (10, 50) is only in the unturned box.
    ui.world().insert(bar, UiRotation{std::numbers::pi_v<float> / 2});
    ui.frame({CursorEvent{50, 10}});
    EXPECT_EQ(ui.state(bar), Interaction::Hovered);
    ui.frame({CursorEvent{10, 50}});
    EXPECT_EQ(ui.state(bar), Interaction::None);
}

TEST(UiPicking, AChildOfATurnedNodeIsPickedWhereItIsDrawn) {
    PickingApp ui;
    const auto parent = ui.node(box(0, 0, 100, 100));
    ui.world().insert(parent, UiRotation{std::numbers::pi_v<float> / 2});
    const auto corner = ui.button(box(0, 0, 20, 20));
    ecs::set_parent(ui.world(), corner, parent);
    // The parent's quarter turn about (50, 50) takes the child's centre from (10, 10) to (90, 10),
    // so the child is found there and no longer at its laid out place.
    ui.frame({CursorEvent{90, 10}});
    EXPECT_EQ(ui.state(corner), Interaction::Hovered);
    ui.frame({CursorEvent{10, 10}});
    EXPECT_EQ(ui.state(corner), Interaction::None);
}

TEST(UiPicking, RelativeCursorPositionIsAFractionOfTheBox) {
    PickingApp ui;
    const auto panel = ui.node(box(100, 100, 200, 50));
    ui.world().insert(panel, RelativeCursorPosition{});
    // (150 - 100) / 200 = 0.25 across and (110 - 100) / 50 = 0.2 down.
    ui.frame({CursorEvent{150, 110}});
    const auto& relative = ui.world().component<RelativeCursorPosition>(panel);
    ASSERT_TRUE(relative.normalized);
    EXPECT_FLOAT_EQ(relative.normalized->x, 0.25f);
    EXPECT_FLOAT_EQ(relative.normalized->y, 0.2f);
    // Outside the window there is no position, so the optional must be emptied and not keep its
    // last value.
    ui.frame({CursorEvent{.inside = false}});
    EXPECT_FALSE(ui.world().component<RelativeCursorPosition>(panel).normalized);
}

}  // namespace
}  // namespace quill::ui
