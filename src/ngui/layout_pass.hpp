#pragma once
// The layout pass: every screen that changed (its dirty flag, a window resize, a new window size)
// is laid out again, its widgets drawn as UI entities and its hit areas placed, all children of
// the screen entity. An idle screen costs three comparisons a frame.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/server.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"

namespace ngui {

struct NguiOptions;  // ngui_options.hpp

// Marks the entities a widget's drawing put inside it (hollow border pieces, glyph quads).
struct Glyphs {};

// Widget depths stack within their panel: z = panel depth * PANEL_Z_STEP + widget depth.
inline constexpr std::int32_t PANEL_Z_STEP = 1000;

// What the node's ancestors give its drawing. The flags come last, as in NodeLayout.
struct NodeDrawing {
    float panel_alpha = 1;         // product of the panels' alpha over the node and its ancestors
    std::int32_t panel_depth = 0;  // of the nearest panel, the node's own first; 0 without one
    std::int32_t z = 0;
    bool active = true;  // active in its hierarchy
    bool shown = false;  // active, an enabled widget with colour alpha above 0
};

// The screen's rows (ngui.hpp): its overrides put over the records, its self-sized labels measured.
std::vector<NodeRow> node_rows(const NguiScreen& screen);

// One record per node, indexed like the rows.
std::vector<NodeDrawing> node_drawings(std::span<const NodeRow> rows);

// A rectangle of layout units (x_min, y_min, x_max, y_max) in window pixels: left, top, right,
// bottom, y down from the window's top-left corner. Inline: a returned vec4 called out of line
// goes through the stack and stalls there.
inline glm::vec4 pixel_rect(const glm::vec4& rect, const Canvas& canvas) {
    const float left = (rect.x + canvas.width / 2.0f) * canvas.px_per_unit;
    const float right = (rect.z + canvas.width / 2.0f) * canvas.px_per_unit;
    const float top = (canvas.height / 2.0f - rect.w) * canvas.px_per_unit;
    const float bottom = (canvas.height / 2.0f - rect.y) * canvas.px_per_unit;
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

// A sliced sprite drawn as its border pieces only.
bool is_hollow_sliced(SpriteType type, bool fill_center, const SpriteFrame& frame);

// The parts of widget entities and hit areas that every layout writes; a widget's image node and
// children are asked for only where a layout edits them, which few widgets of a layout need.
using WidgetParts = ecs::Query<ui::Node&, ecs::Visibility&, ui::GlobalZIndex&>;
using WidgetImages = ecs::Query<ui::ImageNode&>;
using WidgetChildren = ecs::Query<const ecs::Children&>;

// Lays out and draws the screens that changed; logs "ngui layout ..." under TRWK_TRACE and the
// hit areas under TRWK_TRACE_HITS.
void ngui_layout(ecs::Option<ecs::Res<window::WindowSize>> window,
                 ecs::MessageReader<ui::WindowResized> resized,
                 ecs::Option<ecs::Res<launch::LaunchOptions>> shell_options,
                 ecs::Option<ecs::Res<NguiOptions>> options,
                 ecs::Option<ecs::Res<assets::Assets<assets::Image>>> images,
                 ecs::Option<ecs::Res<assets::AssetServer>> server,
                 ecs::Query<ecs::Entity, NguiScreen&> screens, WidgetParts widgets, WidgetImages image_nodes,
                 WidgetChildren children, ecs::Commands commands);

}  // namespace ngui
