/*
 * Tests the button sets on their own first, then the systems that fill them from a frame's events.
 * The direct tests call press, release, start_frame and clear_all on plain values. The system
 * tests queue events, run one update and read the resulting resources. Both rest on the same
 * split: held lasts until a release, while just_pressed and just_released last for one frame.
 */
#include <gtest/gtest.h>

#include "engine/window/window.hpp"

namespace quill::window {
namespace {

TEST(ButtonState, PressAndReleaseFillTheFrameSets) {
    KeyboardInput keys;
    press(keys, KeyCode::KeyW);
    // A second press without a release in between must add no duplicate to either set.
    press(keys, KeyCode::KeyW);
    EXPECT_EQ(keys.held, std::vector{KeyCode::KeyW});
    EXPECT_EQ(keys.just_pressed, std::vector{KeyCode::KeyW});

    // Empties the frame sets but keeps what is held.
    start_frame(keys);
    EXPECT_TRUE(is_held(keys, KeyCode::KeyW));
    EXPECT_FALSE(was_just_pressed(keys, KeyCode::KeyW));

    release(keys, KeyCode::KeyW);
    // By now the key is no longer held, so this release adds nothing to just_released.
    release(keys, KeyCode::KeyW);
    EXPECT_FALSE(is_held(keys, KeyCode::KeyW));
    EXPECT_EQ(keys.just_released, std::vector{KeyCode::KeyW});
}

TEST(ButtonState, ReleaseOfAnUnheldButtonIsIgnored) {
    MouseButtonInput buttons;
    release(buttons, MouseButton{MouseButtonKind::Left, 0});
    EXPECT_TRUE(buttons.just_released.empty());
}

TEST(ButtonState, OtherButtonsDifferByNumber) {
    // The number counts only for the kind Other; for Left, 7 and 0 name the same button.
    EXPECT_EQ((MouseButton{MouseButtonKind::Left, 7}), (MouseButton{MouseButtonKind::Left, 0}));
    EXPECT_NE((MouseButton{MouseButtonKind::Other, 6}), (MouseButton{MouseButtonKind::Other, 7}));
    EXPECT_EQ((MouseButton{MouseButtonKind::Other, 6}), (MouseButton{MouseButtonKind::Other, 6}));
}

TEST(ButtonState, ClearAllForgetsHeldButtons) {
    KeyboardInput keys;
    press(keys, KeyCode::Space);
    release(keys, KeyCode::KeyA);
    // KeyA's first release is ignored as it was not held. After the press and release that follow,
    // Space is held, both keys are just pressed and KeyA is just released, so clear_all has
    // something to empty in all three sets.
    press(keys, KeyCode::KeyA);
    release(keys, KeyCode::KeyA);
    clear_all(keys);
    EXPECT_TRUE(keys.held.empty());
    EXPECT_TRUE(keys.just_pressed.empty());
    EXPECT_TRUE(keys.just_released.empty());
}

// The input systems in a headless app, fed the way the event loop feeds them.
struct InputApp {
    app::App app = app::App::headless();
    InputApp() { app.add_plugin(InputPlugin{}); }
    void frame(std::vector<InputEvent> events) {
        app.world().resource_mut<PendingInput>().events = std::move(events);
        app.update(1.0 / 60.0);
    }
    const KeyboardInput& keys() { return app.world().resource<KeyboardInput>(); }
    const MouseButtonInput& buttons() { return app.world().resource<MouseButtonInput>(); }
};

TEST(InputSystems, KeyPressedAndReleasedWithinOneFrameIsInBothFrameSets) {
    InputApp input;
    // The key is up again at the frame's end, so only the frame sets can tell systems about the
    // tap.
    input.frame({KeyEvent{KeyCode::KeyQ, true}, KeyEvent{KeyCode::KeyQ, false}});
    EXPECT_TRUE(was_just_pressed(input.keys(), KeyCode::KeyQ));
    EXPECT_TRUE(was_just_released(input.keys(), KeyCode::KeyQ));
    EXPECT_FALSE(is_held(input.keys(), KeyCode::KeyQ));
}

TEST(InputSystems, FrameSetsAndMotionLastOneFrame) {
    InputApp input;
    // Motions within a frame add up: 3 + 1 = 4 across and -2 + 1 = -1 down.
    input.frame({KeyEvent{KeyCode::KeyW, true}, MotionEvent{3, -2}, MotionEvent{1, 1}, WheelEvent{0, 1},
                 ButtonEvent{{MouseButtonKind::Right, 0}, true}});
    EXPECT_TRUE(was_just_pressed(input.keys(), KeyCode::KeyW));
    EXPECT_TRUE(was_just_pressed(input.buttons(), MouseButton{MouseButtonKind::Right, 0}));
    EXPECT_FLOAT_EQ(input.app.world().resource<MouseMotion>().dx, 4);
    EXPECT_FLOAT_EQ(input.app.world().resource<MouseMotion>().dy, -1);
    EXPECT_FLOAT_EQ(input.app.world().resource<MouseWheel>().y, 1);

    // A frame without events resets motion, wheel and frame sets, but the key and the button stay
    // held.
    input.frame({});
    EXPECT_TRUE(is_held(input.keys(), KeyCode::KeyW));
    EXPECT_FALSE(was_just_pressed(input.keys(), KeyCode::KeyW));
    EXPECT_TRUE(is_held(input.buttons(), MouseButton{MouseButtonKind::Right, 0}));
    EXPECT_FLOAT_EQ(input.app.world().resource<MouseMotion>().dx, 0);
    EXPECT_FLOAT_EQ(input.app.world().resource<MouseWheel>().y, 0);
}

TEST(InputSystems, TheCursorKeepsItsLastPlaceAndLeavesTheWindow) {
    InputApp input;
    // Taken once and read after each frame, so the systems have to update the resource in place.
    const auto& cursor = input.app.world().resource<CursorPosition>();
    EXPECT_FALSE(cursor.inside);
    // Unlike motion, positions do not add up: the frame's last one counts.
    input.frame({CursorEvent{10, 20}, CursorEvent{15.5f, 25}});
    EXPECT_EQ(cursor, (CursorPosition{15.5f, 25, true}));
    input.frame({});
    EXPECT_EQ(cursor, (CursorPosition{15.5f, 25, true}));
    // The event brings no position of its own, so the last place inside the window must be kept.
    input.frame({CursorEvent{.inside = false}});
    EXPECT_EQ(cursor, (CursorPosition{15.5f, 25, false}));
}

TEST(InputSystems, LosingFocusReleasesEverything) {
    InputApp input;
    input.frame({KeyEvent{KeyCode::ShiftLeft, true}, ButtonEvent{{MouseButtonKind::Left, 0}, true}});
    // Key releases go to the window with focus, so keys would otherwise stay held. They pass
    // through just_released, unlike with clear_all, so systems waiting for a release still see it.
    input.frame({FocusEvent{false}});
    EXPECT_TRUE(input.keys().held.empty());
    EXPECT_TRUE(input.buttons().held.empty());
    EXPECT_TRUE(was_just_released(input.keys(), KeyCode::ShiftLeft));
}

TEST(InputSystems, QuitExitsWithSuccess) {
    InputApp input;
    input.frame({});
    // No exit code means that the app goes on running.
    EXPECT_EQ(input.app.exit_code(), std::nullopt);
    input.frame({QuitEvent{}});
    EXPECT_EQ(input.app.exit_code(), 0);
}

TEST(InputSystems, DroppedFilesBecomeMessages) {
    InputApp input;
    input.frame({DropEvent{"/tmp/game folder"}});
    const auto& drops = input.app.world().resource<ecs::Messages<FileDropped>>();
    // Messages come back in two spans, and the drop may be in either one; hence the summed size
    // and the choice below.
    auto [older, newer] = drops.since(0);
    ASSERT_EQ(older.size() + newer.size(), 1u);
    EXPECT_EQ((older.empty() ? newer : older).front().path, "/tmp/game folder");
}

}  // namespace
}  // namespace quill::window
