// When a screen is laid out, what its ancestors give each node's drawing, and the trace lines.
#include "ngui/layout_pass.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "ngui/hit_areas.hpp"
#include "ngui/ngui_options.hpp"
#include "ngui/node_methods.hpp"
#include "ngui/widget_drawing.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

// What a node without a parent inherits; a constant, as a temporary built per node stalled too.
constexpr NodeDrawing TOP_LEVEL{};

// Written field by field into its place: a record put together on the stack and copied whole
// stalled on loading what its byte-sized stores had only just written.
void fill_below(const NodeDrawing& parent, const NguiScreen& screen, std::size_t node, NodeDrawing& out) {
    const NodeDef& def = screen.nodes[node];
    out.active = parent.active && active_self(screen, node);
    out.panel_alpha = parent.panel_alpha * (def.panel ? def.panel->alpha : 1.0f);
    if (def.panel)
        out.panel_depth = def.panel->depth;
    else
        out.panel_depth = parent.panel_depth;
    if (!def.widget) return;
    out.shown = out.active && def.widget->enabled && def.widget->color.a > 0.0f;
    out.z = out.panel_depth.value_or(0) * PANEL_Z_STEP + def.widget->depth;
}

// The self-sized labels' sizes join the code's size overrides, so the layout needs no fonts.
LayoutOverrides layout_overrides(const NguiScreen& screen) {
    LayoutOverrides overrides{.offsets = screen.offset_overrides, .sizes = screen.size_overrides, .label_texts = {}};
    if (screen.fonts.empty()) return overrides;  // no label can size itself
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        const NodeDef& node = screen.nodes[i];
        if (!node.widget || !node.label || node.label->overflow != Overflow::ResizeFreely) continue;
        if (const FontDef* font = screen_font(screen, *node.label))
            overrides.sizes[i] = self_sized_label(*node.label, label_text(screen, i), *font);
    }
    return overrides;
}

glm::vec2 window_size(const window::WindowSize& window) {
    return {static_cast<float>(window.width), static_cast<float>(window.height)};
}

bool wants_layout(const NguiScreen& screen, bool resized, glm::vec2 window) {
    return resized || screen.dirty || !(screen.last_window_size == window);
}

void trace_layout(const NguiScreen& screen, const DrawRun& run, const NguiOptions* options) {
    const auto drawn = std::count_if(screen.widget_entities.begin(), screen.widget_entities.end(),
                                     [](const auto& entity) { return entity.has_value(); });
    quill::log::info("ngui layout {:.0f}x{:.0f} k={:.2f}: {} widget entities", run.canvas.width, run.canvas.height,
                     run.canvas.px_per_unit, drawn);
    if (!options || !options->trace_ngui || options->trace_ngui->empty()) return;
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        if (!screen.widget_entities[i] || !run.drawings[i].active) continue;
        const std::string path = node_path(screen, i);
        if (path.find(*options->trace_ngui) == std::string::npos) continue;
        const glm::vec4 rect = pixel_rect(run.layouts[i].rect, run.canvas);
        const std::string shown_rect = run.layouts[i].has_rect
                                           ? fmt::format("{:.1f}-{:.1f}", glm::vec2(rect.x, rect.y), glm::vec2(rect.z, rect.w))
                                           : std::string("None");
        quill::log::info("  {} z={} rect {}", quill::log::shown(path), run.drawings[i].z, shown_rect);
    }
}

}  // namespace

std::vector<NodeDrawing> node_drawings(const NguiScreen& screen) {
    const std::size_t count = screen.nodes.size();
    std::vector<NodeDrawing> drawings(count);
    std::vector<bool> done(count, false);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < count; ++i) {
        // A parent listed after its child is worked out first, so every node is visited once.
        for (std::optional<NodeIndex> at = i; at && *at < count && !done[*at]; at = screen.nodes[*at].parent)
            chain.push_back(*at);
        for (; !chain.empty(); chain.pop_back()) {
            const std::size_t node = chain.back();
            const auto parent = screen.nodes[node].parent;
            const bool has_parent = parent && *parent < count;
            fill_below(has_parent ? drawings[*parent] : TOP_LEVEL, screen, node, drawings[node]);
            done[node] = true;
        }
    }
    return drawings;
}

void ngui_layout(ecs::Option<ecs::Res<window::WindowSize>> window, ecs::MessageReader<ui::WindowResized> resized,
                 ecs::Option<ecs::Res<launch::LaunchOptions>> shell_options, ecs::Option<ecs::Res<NguiOptions>> options,
                 ecs::Option<ecs::Res<assets::Assets<assets::Image>>> images,
                 ecs::Option<ecs::Res<assets::AssetServer>> server, ecs::Query<ecs::Entity, NguiScreen&> screens,
                 WidgetParts widgets, ecs::Commands commands) {
    const bool any_resize = !resized.read().empty();
    if (!window) return;
    const glm::vec2 size = window_size(*window);
    for (auto [entity, screen] : screens) {
        if (!wants_layout(screen.read(), any_resize, size)) continue;
        const auto canvas = canvas_for(screen.read().nodes, size);
        if (!canvas) continue;  // a window without area: laid out once it has one
        NguiScreen& laid_out = *screen;
        laid_out.dirty = false;
        laid_out.last_window_size = size;
        DrawRun run{.screen_entity = entity,
                    .canvas = *canvas,
                    .layouts = layout_nodes(laid_out.nodes, *canvas, layout_overrides(laid_out), {}),
                    .drawings = node_drawings(laid_out),
                    .images = images ? &*images : nullptr,
                    .server = server ? &*server : nullptr};
        draw_widgets(laid_out, run, widgets, commands);
        if (shell_options && shell_options->trace) trace_layout(laid_out, run, options ? &*options : nullptr);
        draw_hit_areas(laid_out, run, widgets, commands, options && options->trace_hits);
    }
}

}  // namespace ngui
