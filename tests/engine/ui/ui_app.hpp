/*
 * Gives UI tests an app without a window, helpers that spawn nodes, and access to what the layout
 * computed. A test spawns or changes nodes, calls frame() and only then reads results, since
 * layout and picking run inside the update.
 */
#pragma once
// A headless app with the UI's layout and picking, stepped frame by frame.
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"

namespace quill::ui::testing {

struct UiApp {
    app::App app = app::App::headless();
    explicit UiApp(glm::uvec2 window = {800, 600}) {
        app.add_plugin(window::InputPlugin{}).add_plugin(UiLayoutPlugin{});
        // No window is opened, so the size the layout works with has to be set by hand.
        resize(window);
    }
    ecs::World& world() { return app.world(); }
    void resize(glm::uvec2 size) { world().insert_resource(window::WindowSize{size.x, size.y}); }
    void frame(std::vector<window::InputEvent> events = {}) {
        // Replaces whatever was pending: a frame sees just the events passed to it.
        world().resource_mut<window::PendingInput>().events = std::move(events);
        app.update(1.0 / 60.0);
    }
    ecs::Entity node(Node node, std::optional<ecs::Entity> parent = std::nullopt) {
        const ecs::Entity entity = world().spawn(node);
        if (parent) ecs::set_parent(world(), entity, *parent);
        return entity;
    }
    const ComputedNode& computed(ecs::Entity entity) { return world().component<ComputedNode>(entity); }
    std::uint64_t layout_runs() { return world().resource<LayoutRuns>().count; }
};

inline Node box(float left, float top, float width, float height) {
    return Node{px(left), px(top), px(width), px(height)};
}

}  // namespace quill::ui::testing
