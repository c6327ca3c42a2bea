/*
 * Checks the path from window input to game actions. Controls keys and buttons are translated into
 * their window counterparts, and ActionInput looks actions up through the bindings to read key and
 * mouse state. It is tried built by hand and as a parameter of a system in a headless app.
 */
#include <gtest/gtest.h>

#include "player/action_input.hpp"
#include "shell/engine.hpp"

namespace controls {
namespace {

TEST(WindowKeys, EveryControlsKeyHasTheWindowKeyOfTheSameName) {
    // Comparing names catches two swapped keys, which a check for valid codes would miss.
    for (const auto& row : KEY_NAMES) EXPECT_EQ(window::key_code_name(window_key(row.key)), row.name);
    EXPECT_EQ(window_key(KeyCode::Escape), window::KeyCode::Escape);
    EXPECT_EQ(window_key(KeyCode::F10), window::KeyCode::F10);
    EXPECT_EQ(window_key(KeyCode::F12), window::KeyCode::F12);
}

TEST(WindowButtons, MapByKindAndOtherNumber) {
    EXPECT_EQ(window_button({MouseButton::Back, 0}), (window::MouseButton{window::MouseButtonKind::Back, 0}));
    EXPECT_EQ(window_button({MouseButton::Other, 9}), (window::MouseButton{window::MouseButtonKind::Other, 9}));
}

TEST(ActionInputTest, ReadsKeysAndButtonsThroughTheBindings) {
    window::KeyboardInput keys;
    window::MouseButtonInput mouse;
    Controls controls;
    controls.bindings[index_of(InputAction::Jump)] = key(KeyCode::KeyF);
    window::press(keys, window::KeyCode::KeyF);
    window::press(mouse, window::MouseButton{window::MouseButtonKind::Left, 0});
    // Starting a new mouse frame keeps the button held but ends its just-pressed state, so Fire is
    // pressed and not just pressed. The keyboard gets no new frame, so Jump is still both.
    window::start_frame(mouse);
    const ActionInput input{keys, controls, mouse};

    EXPECT_TRUE(input.action_pressed(InputAction::Jump));
    EXPECT_TRUE(input.action_just_pressed(InputAction::Jump));
    EXPECT_TRUE(input.action_pressed(InputAction::Fire));
    EXPECT_FALSE(input.action_just_pressed(InputAction::Fire));
    EXPECT_FALSE(input.action_pressed(InputAction::Aim));
    window::press(keys, window::KeyCode::Space);
    EXPECT_FALSE(input.action_pressed(InputAction::Jump) && input.action_pressed(InputAction::Forward));
}

void jump_counter(ActionInput input, ecs::ResMut<int> jumps) {
    if (input.action_just_pressed(InputAction::Jump)) ++*jumps;
}

TEST(ActionInputTest, IsASystemParameter) {
    auto app = app::App::headless();
    // The plain int resource is the counter that jump_counter increments.
    app.add_plugin(window::InputPlugin{}).insert_resource(Controls{}).insert_resource(0);
    app.add_systems(app::Update, ecs::sys<jump_counter>);
    app.world().resource_mut<window::PendingInput>().events = {window::KeyEvent{window::KeyCode::Space, true}};
    app.update(0.01);
    // Space is never released, so the second frame sees it held; a count of 1 shows that a press
    // counts once.
    app.update(0.01);
    EXPECT_EQ(app.world().resource<int>(), 1);
}

}  // namespace
}  // namespace controls
