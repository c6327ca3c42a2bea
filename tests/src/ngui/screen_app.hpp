#pragma once
// A headless app running the layout pass over screens built in the test, and helpers for their
// node records. Canvases of `CANVAS` units high in a window of as many pixels make one layout
// unit one pixel, with the origin in the window's centre and y up.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ui/ui_app.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/ui.hpp"
#include "ngui/layout_pass.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/ngui_plugin.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"

namespace ngui::testing {

inline constexpr float CANVAS = 64.0f;

// A screen as spawn_ngui_screen makes it, from records instead of files.
inline NguiScreen screen_of(std::vector<NodeDef> nodes) {
    NguiScreen screen;
    screen.widget_entities.resize(nodes.size());
    screen.hit_entities.resize(nodes.size());
    screen.nodes = std::move(nodes);
    return screen;
}

struct ScreenApp {
    ui::testing::UiApp ui;
    app::App& app = ui.app;

    // With `input` the screens also get the input systems and their messages.
    explicit ScreenApp(glm::uvec2 window = {64, 64}, bool trace = false, bool input = false) : ui(window) {
        app.init_resource<assets::Assets<assets::Image>>();
        if (input) {
            add_ngui_messages(app);
            app.add_systems(app::Update, ngui_systems());
        } else {
            app.add_systems(app::Update, ecs::sys<ngui_layout>);
        }
        launch::LaunchOptions options;
        options.trace = trace;
        app.insert_resource(std::move(options));
        app.insert_resource(NguiOptions{});
    }
    ecs::World& world() { return app.world(); }
    void resize(glm::uvec2 size) { ui.resize(size); }
    void trace_paths(std::string text) { world().resource_mut<NguiOptions>().trace_ngui = std::move(text); }
    void frame() { ui.frame(); }

    // The screen entity as spawn_ngui_screen makes it, from records instead of files.
    ecs::Entity add(std::vector<NodeDef> nodes) { return add(screen_of(std::move(nodes))); }
    ecs::Entity add(NguiScreen screen) {
        return world().spawn(ecs::Name{"ngui test"}, ui::Node{.width = ui::percent(100), .height = ui::percent(100)},
                             ui::PassThrough{}, std::move(screen));
    }
    NguiScreen& screen(ecs::Entity entity) { return *world().get_mut<NguiScreen>(entity); }
    ImageHandle add_image(assets::Image image) {
        return world().resource_mut<assets::Assets<assets::Image>>().add(std::move(image));
    }
    std::optional<ecs::Entity> widget(ecs::Entity screen_entity, std::size_t node) {
        return world().component<NguiScreen>(screen_entity).widget_entities.at(node);
    }
};

// A canvas `height` units high: the first node of every test screen.
inline NodeDef root(float height = CANVAS) {
    NodeDef node;
    node.name = "Root";
    node.root = RootDef{height};
    return node;
}

// A widget of w x h units centred at (x, y) under `parent`.
inline NodeDef widget(std::string name, NodeIndex parent, glm::vec4 box, std::int32_t depth = 0) {
    NodeDef node;
    node.name = std::move(name);
    node.parent = parent;
    node.pos = {box.x, box.y, 0.0f};
    node.widget.emplace();
    node.widget->w = box.z;
    node.widget->h = box.w;
    node.widget->depth = depth;
    return node;
}

// A node without a widget.
inline NodeDef bare(std::string name, NodeIndex parent) {
    NodeDef node;
    node.name = std::move(name);
    node.parent = parent;
    return node;
}

inline NodeDef with_button(NodeDef node) {
    node.button.emplace();
    return node;
}

inline NodeDef with_sprite(NodeDef node, std::string name, SpriteType type = SpriteType::Simple, Flip flip = Flip::None) {
    node.sprite.emplace();
    node.sprite->atlas = "Atlas";
    node.sprite->name = std::move(name);
    node.sprite->type = type;
    node.sprite->flip = flip;
    return node;
}

inline NodeDef with_panel(NodeDef node, std::int32_t depth, float alpha = 1.0f) {
    node.panel = PanelDef{.alpha = alpha, .depth = depth};
    return node;
}

}  // namespace ngui::testing
