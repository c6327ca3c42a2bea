#pragma once
// The drawing step of the layout pass: one UI entity per shown widget, spawned once and updated
// at every later layout.
#include <vector>

#include "ngui/layout_pass.hpp"
#include "shell/engine.hpp"

namespace ngui {

// What one layout of a screen computed, for its drawing.
struct DrawRun {
    ecs::Entity screen_entity;
    Canvas canvas;
    std::vector<NodeRow> rows;
    std::vector<NodeLayout> layouts;
    std::vector<NodeDrawing> drawings;
    const assets::Assets<assets::Image>* images = nullptr;  // none: no image counts as loaded
    const assets::AssetServer* server = nullptr;  // none: no image counts as still loading
};

// The widget entities' parts as draw_widgets reads and writes them.
struct WidgetAccess {
    WidgetParts& parts;
    WidgetImages& images;
    WidgetChildren& children;
};

// Spawns, rebuilds or updates every widget entity of the screen; sets `dirty` again when it
// spawned one, so the next frame lays the screen out with the entities in place, and while a
// texture it waits for is still loading.
void draw_widgets(NguiScreen& screen, const DrawRun& run, const WidgetAccess& widgets, ecs::Commands& commands);

}  // namespace ngui
