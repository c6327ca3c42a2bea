#pragma once
// A headless app with the layout pass and the input systems over screens built in the test,
// stepped with scripted mouse state; it keeps every click and slider message.
#include <string>
#include <utility>
#include <vector>

#include "engine/window/window.hpp"
#include "ngui/input.hpp"
#include "screen_app.hpp"
#include "shell/engine.hpp"

namespace ngui::testing {

inline const window::MouseButton LEFT{window::MouseButtonKind::Left, 0};

template <class T>
struct Seen {
    std::vector<T> messages;
};

template <class T>
void collect(ecs::MessageReader<T> reader, ecs::ResMut<Seen<T>> seen) {
    for (const T& message : reader.read()) seen->messages.push_back(message);
}

// By default a 64 x 64 window whose canvas puts one unit on one pixel, with the origin at (32, 32).
struct InputApp : ScreenApp {
    explicit InputApp(glm::uvec2 window_size = {64, 64}) : ScreenApp(window_size, false, true) {
        app.init_resource<Seen<NguiClick>>().init_resource<Seen<NguiSlider>>();
        app.add_systems(app::Last, ecs::sys<collect<NguiClick>>);
        app.add_systems(app::Last, ecs::sys<collect<NguiSlider>>);
    }
    ecs::Entity show(std::vector<NodeDef> nodes) {
        const ecs::Entity entity = add(std::move(nodes));
        frame();
        frame();
        return entity;
    }
    void step(std::vector<window::InputEvent> events = {}) { ui.frame(std::move(events)); }
    void move(float x, float y) { step({window::CursorEvent{x, y}}); }
    void press() { step({window::ButtonEvent{LEFT, true}}); }
    void release() { step({window::ButtonEvent{LEFT, false}}); }
    // The press is picked after this frame's Update; the input systems see it in the next one.
    void press_at(float x, float y) {
        move(x, y);
        press();
        step();
    }
    std::vector<std::string> clicked() {
        std::vector<std::string> names;
        for (const NguiClick& click : world().resource<Seen<NguiClick>>().messages) names.push_back(click.name);
        return names;
    }
    const std::vector<NguiSlider>& slid() { return world().resource<Seen<NguiSlider>>().messages; }
    ecs::Entity hit(ecs::Entity screen_entity, std::size_t node) { return *screen(screen_entity).hit_entities.at(node); }
    ui::Interaction state(ecs::Entity screen_entity, std::size_t node) {
        return world().component<ui::Interaction>(hit(screen_entity, node));
    }
    glm::vec4 overlay(ecs::Entity screen_entity, std::size_t node) {
        return world().component<ui::BackgroundColor>(hit(screen_entity, node)).srgb;
    }
    void lock_cursor(bool locked) {
        world().insert_resource(window::CursorOptions{.grab_mode = locked ? window::CursorGrabMode::Locked
                                                                          : window::CursorGrabMode::None});
    }
};

}  // namespace ngui::testing
