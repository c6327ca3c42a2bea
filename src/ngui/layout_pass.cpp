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
void fill_below(const NodeDrawing& parent, const NodeRow& row, NodeDrawing& out) {
    // Activity runs down the tree: one inactive ancestor makes the whole subtree inactive,
    // whatever the nodes' own flags say. This reads the parent's finished record, so the parent
    // must be filled first.
    out.active = parent.active && row.has(ROW_ACTIVE);
    out.panel_alpha = parent.panel_alpha * row.panel_alpha;
    // A nested panel's depth replaces the outer one instead of adding to it: depth 5 inside a
    // panel of depth 3 gives 5, while alphas multiply.
    out.panel_depth = row.has(ROW_PANEL) ? row.panel_depth : parent.panel_depth;
    // A node without a widget keeps the default z of 0 and stays not shown, yet its children still
    // inherit the three values above.
    if (!row.has(ROW_WIDGET)) return;
    out.shown = out.active && row.has(ROW_ENABLED) && row.alpha > 0.0f;
    // Panel depth 2 and widget depth 15 give 2015. A widget depth of 1000 or more reaches into the
    // range of the next panel depth.
    out.z = out.panel_depth * PANEL_Z_STEP + row.depth;
}

// A node that names itself as parent also fails the test, since its index is not below its own.
bool parents_come_first(std::span<const NodeRow> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].parent != NO_PARENT && rows[i].parent >= i) return false;
    return true;
}

glm::vec2 window_size(const window::WindowSize& window) {
    return {static_cast<float>(window.width), static_cast<float>(window.height)};
}

// The size is compared as well as the resize messages, so a screen last laid out for another size
// is caught even when no message arrives.
bool wants_layout(const NguiScreen& screen, bool resized, glm::vec2 window) {
    return resized || screen.dirty || !(screen.last_window_size == window);
}

void trace_layout(const NguiScreen& screen, const DrawRun& run, const NguiOptions* options) {
    const auto drawn = std::count_if(screen.widget_entities.begin(), screen.widget_entities.end(),
                                     [](const auto& entity) { return entity.has_value(); });
    quill::log::info("ngui layout {:.0f}x{:.0f} k={:.2f}: {} widget entities", run.canvas.width, run.canvas.height,
                     run.canvas.px_per_unit, drawn);
    // Without a filter text only the summary line is logged; with one, active nodes that have an
    // entity are listed if their path contains it.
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

std::vector<NodeRow> node_rows(const NguiScreen& screen) {
    std::vector<NodeRow> rows = node_rows(screen.nodes, screen.offset_overrides, screen.size_overrides,
                                          screen.active_overrides);
    if (screen.fonts.empty()) return rows;  // no label can size itself
    // The measured size goes into the row, so this has to happen before the rows reach
    // layout_nodes, which builds the rectangles from it.
    measure_self_sized_labels(
        rows, screen.nodes, [&](const LabelDef& label) { return screen_font(screen, label); },
        [&](std::size_t i) { return shown_label_text(screen, i); });
    return rows;
}

std::vector<NodeDrawing> node_drawings(std::span<const NodeRow> rows) {
    const std::size_t count = rows.size();
    std::vector<NodeDrawing> drawings(count);
    const auto fill = [&](std::size_t node) {
        const std::uint32_t parent = rows[node].parent;
        // Parent and child are passed as references into the same vector, which holds because it
        // got its full size up front and never grows here.
        fill_below(parent != NO_PARENT ? drawings[parent] : TOP_LEVEL, rows[node], drawings[node]);
    };
    if (parents_come_first(rows)) {
        for (std::size_t i = 0; i < count; ++i) fill(i);
        return drawings;
    }
    // A parent listed after its child is worked out first, so every node is visited once.
    std::vector<bool> done(count, false);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < count; ++i) {
        // Climbs from the node to the nearest finished ancestor or the top. With node 0 under node
        // 2, the chain is 0, 2; unwinding from the back fills 2, then 0, and the later visit to 2
        // finds it done. Parent links must not form a loop, or the climb would not end;
        // parse_screen_nodes refuses such files.
        for (std::size_t at = i; at != NO_PARENT && !done[at]; at = rows[at].parent) chain.push_back(at);
        for (; !chain.empty(); chain.pop_back()) {
            fill(chain.back());
            done[chain.back()] = true;
        }
    }
    return drawings;
}

void ngui_layout(ecs::Option<ecs::Res<window::WindowSize>> window, ecs::MessageReader<ui::WindowResized> resized,
                 ecs::Option<ecs::Res<launch::LaunchOptions>> shell_options, ecs::Option<ecs::Res<NguiOptions>> options,
                 ecs::Option<ecs::Res<assets::Assets<assets::Image>>> images,
                 ecs::Option<ecs::Res<assets::AssetServer>> server, ecs::Query<ecs::Entity, NguiScreen&> screens,
                 WidgetParts widgets, WidgetImages image_nodes, WidgetChildren children, ecs::Commands commands) {
    const bool any_resize = !resized.read().empty();
    if (!window) return;
    const glm::vec2 size = window_size(*window);
    for (auto [entity, screen] : screens) {
        // The test goes through read(); the writable reference is taken only once a layout is
        // certain.
        if (!wants_layout(screen.read(), any_resize, size)) continue;
        const auto canvas = canvas_for(screen.read().nodes, size);
        if (!canvas) continue;  // a window without area: laid out once it has one
        NguiScreen& laid_out = *screen;
        // Cleared before the drawing calls, so a flag set again while they run still brings
        // another layout.
        laid_out.dirty = false;
        laid_out.last_window_size = size;
        std::vector<NodeRow> rows = node_rows(laid_out);
        std::vector<NodeLayout> layouts = layout_nodes(laid_out.nodes, rows, *canvas);
        std::vector<NodeDrawing> drawings = node_drawings(rows);
        // The vectors are moved into the run, so rows must already have served both layout_nodes
        // and node_drawings. A missing image store or asset server becomes a null pointer.
        DrawRun run{.screen_entity = entity,
                    .canvas = *canvas,
                    .rows = std::move(rows),
                    .layouts = std::move(layouts),
                    .drawings = std::move(drawings),
                    .images = images ? &*images : nullptr,
                    .server = server ? &*server : nullptr};
        draw_widgets(laid_out, run, {widgets, image_nodes, children}, commands);
        // The node filter has effect only when the shell's trace option is on, whereas hit area
        // tracing depends on its own option alone.
        if (shell_options && shell_options->trace) trace_layout(laid_out, run, options ? &*options : nullptr);
        draw_hit_areas(laid_out, run, widgets, commands, options && options->trace_hits);
    }
}

}  // namespace ngui
