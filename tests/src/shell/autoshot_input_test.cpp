/*
 * Checks that real keyboard, mouse and cursor input is wiped while the autoshot option is set, and
 * left alone otherwise. Each test puts the same set of events in the pending input, runs one frame
 * and reads the input resources afterwards. The option lives in the world as a resource, so a test
 * can change it between frames.
 */
#include <gtest/gtest.h>

#include "shell/autoshot_input.hpp"
#include "shell/engine.hpp"

namespace startup {
namespace {

// Wraps a headless app with the input plugin and the clearing under test. The plugin is added
// first, then the clearing that empties the resources it fills.
struct InputApp {
    app::App app = app::App::headless();
    explicit InputApp(std::optional<std::string> autoshot) {
        launch::LaunchOptions options;
        options.autoshot = std::move(autoshot);
        app.insert_resource(options);
        app.add_plugin(window::InputPlugin{});
        add_autoshot_input_clearing(app);
    }
    // Replaces the pending events instead of adding to them, so a frame sees just the events
    // passed in.
    void frame(std::vector<window::InputEvent> events) {
        app.world().resource_mut<window::PendingInput>().events = std::move(events);
        app.update(1.0 / 60.0);
    }
};

// Touches each resource that the tests read. W stays down, while E goes down and up within the
// frame, which fills both the pressed and the released sets.
const std::vector<window::InputEvent> busy_frame{
    window::KeyEvent{window::KeyCode::KeyW, true}, window::KeyEvent{window::KeyCode::KeyE, true},
    window::KeyEvent{window::KeyCode::KeyE, false}, window::ButtonEvent{{window::MouseButtonKind::Left, 0}, true},
    window::MotionEvent{5, 5}, window::WheelEvent{0, 2}, window::CursorEvent{40, 30}};

TEST(AutoshotInput, ClearsAllRealInputWhileAutoshotIsSet) {
    InputApp input("a.png");
    input.frame(busy_frame);
    const auto& world = input.app.world();
    EXPECT_TRUE(world.resource<window::KeyboardInput>().held.empty());
    EXPECT_TRUE(world.resource<window::KeyboardInput>().just_pressed.empty());
    EXPECT_TRUE(world.resource<window::KeyboardInput>().just_released.empty());
    EXPECT_TRUE(world.resource<window::MouseButtonInput>().held.empty());
    EXPECT_TRUE(world.resource<window::MouseButtonInput>().just_pressed.empty());
    EXPECT_FLOAT_EQ(world.resource<window::MouseMotion>().dx, 0);
    EXPECT_FLOAT_EQ(world.resource<window::MouseWheel>().y, 0);
    EXPECT_FALSE(world.resource<window::CursorPosition>().inside);
}

// The counterpart to the test above: it proves that these events do reach the resources, so the
// empty results there come from the clearing.
TEST(AutoshotInput, LeavesInputAloneWithoutAutoshot) {
    InputApp input(std::nullopt);
    input.frame(busy_frame);
    const auto& world = input.app.world();
    EXPECT_TRUE(window::is_held(world.resource<window::KeyboardInput>(), window::KeyCode::KeyW));
    EXPECT_TRUE(window::was_just_released(world.resource<window::KeyboardInput>(), window::KeyCode::KeyE));
    EXPECT_FLOAT_EQ(world.resource<window::MouseMotion>().dx, 5);
    EXPECT_EQ(world.resource<window::CursorPosition>(), (window::CursorPosition{40, 30, true}));
}

// The option is removed between two frames of one app. Had the setting been read only once, at
// setup, the second frame would still come out empty.
TEST(AutoshotInput, EnabledIsAskedEveryFrame) {
    InputApp input("");
    input.frame(busy_frame);
    EXPECT_TRUE(input.app.world().resource<window::KeyboardInput>().held.empty());
    input.app.world().resource_mut<launch::LaunchOptions>().autoshot = std::nullopt;
    input.frame(busy_frame);
    EXPECT_TRUE(window::is_held(input.app.world().resource<window::KeyboardInput>(), window::KeyCode::KeyW));
}

}  // namespace
}  // namespace startup
