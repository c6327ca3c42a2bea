// Hit areas, the last step of a screen's layout.
#include "ngui/hit_areas.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "ngui/node_methods.hpp"
#include "ngui/widget_drawing.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

// Climbs the parent links from the node's own parent, so a node does not descend from itself. A
// parent index outside the node list ends the climb like a root; the links must not form a cycle.
bool descends_from(const NguiScreen& screen, std::size_t node, std::size_t ancestor) {
    for (auto at = screen.nodes[node].parent; at && *at < screen.nodes.size(); at = screen.nodes[*at].parent)
        if (*at == ancestor) return true;
    return false;
}

// Both rectangles are corner pairs, the minimum in x, y and the maximum in z, w.
glm::vec4 united(const glm::vec4& a, const glm::vec4& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// The box holds a centre offset from the pivot in x, y and a size in z, w. Pivot (100, 50), scale
// 2 and box (5, 0, 20, 10) give centre (110, 50) and half size (20, 10), so corners (90, 40) and
// (130, 60). The absolute scale keeps the minimum corner first when a node is mirrored. The
// negated tests also turn away NaN sizes.
std::optional<glm::vec4> collider_rect(const NodeDef& node, const NodeLayout& layout) {
    if (!node.collider || !(node.collider->z > 0.0f) || !(node.collider->w > 0.0f)) return std::nullopt;
    const Box& box = *node.collider;
    const glm::vec2 centre = layout.pivot_pos + layout.net_scale * glm::vec2(box.x, box.y);
    const glm::vec2 half = glm::abs(layout.net_scale) * glm::vec2(box.z, box.w) * 0.5f;
    return glm::vec4(centre - half, centre + half);
}

// Turns the corner pair into the position and size that a UI node takes.
ui::Node hit_node(const glm::vec4& pixels) {
    return ui::Node{.left = ui::px(pixels.x),
                    .top = ui::px(pixels.y),
                    .width = ui::px(pixels.z - pixels.x),
                    .height = ui::px(pixels.w - pixels.y)};
}

// Inherited, so an active area still follows the visibility of the screen entity it is parented
// to.
ecs::Visibility hit_visibility(bool active) { return active ? ecs::Visibility::Inherited : ecs::Visibility::Hidden; }

// The area is fully transparent and exists to take the pointer. Hit stores the node's index, so
// the screen's node order must stay fixed while the area lives.
ecs::Entity spawn_hit_area(const DrawRun& run, std::size_t node, const ui::Node& box, ecs::Commands& commands) {
    const ecs::Entity entity = commands.spawn(Hit{run.screen_entity, node}, ui::Interaction::None, box,
                                              ui::BackgroundColor{glm::vec4(0.0f)}, ui::RelativeCursorPosition{},
                                              ui::GlobalZIndex{hit_z(run.drawings[node])},
                                              hit_visibility(run.drawings[node].active));
    commands.set_parent(entity, run.screen_entity);
    return entity;
}

// A hit area that other code despawned stays in its slot, untouched.
void hide(std::optional<ecs::Entity> entity, WidgetParts& parts) {
    if (!entity) return;
    if (const auto found = parts.get(*entity)) ecs::set_if_neq(std::get<1>(*found), ecs::Visibility::Hidden);
}

// Brings a kept area up to date with this layout; values that have not changed are not written
// again.
void place(ecs::Entity entity, const ui::Node& box, const NodeDrawing& drawing, WidgetParts& parts) {
    const auto found = parts.get(entity);
    if (!found) return;
    const auto& [node, shown, stacking] = *found;
    ecs::set_if_neq(node, box);
    ecs::set_if_neq(stacking, ui::GlobalZIndex{hit_z(drawing)});
    ecs::set_if_neq(shown, hit_visibility(drawing.active));
}

}  // namespace

// The node's own collider wins, then its own rectangle, then the union of its active descendants'
// rectangles. None of these means there is nothing to hit.
std::optional<glm::vec4> hit_rect(const NguiScreen& screen, std::span<const NodeLayout> layouts,
                                  std::span<const NodeDrawing> drawings, std::size_t node) {
    if (auto collider = collider_rect(screen.nodes[node], layouts[node])) return collider;
    if (layouts[node].has_rect) return layouts[node].rect;
    std::optional<glm::vec4> union_rect;
    // Starting after the node relies on parents standing before their descendants in the list.
    for (std::size_t j = node + 1; j < screen.nodes.size(); ++j) {
        if (!layouts[j].has_rect || !drawings[j].active || !descends_from(screen, j, node)) continue;
        union_rect = union_rect ? united(*union_rect, layouts[j].rect) : layouts[j].rect;
    }
    return union_rect;
}

// Rows, layouts, drawings and hit_entities are all indexed by node, so each needs an entry for
// every node of the screen.
void draw_hit_areas(NguiScreen& screen, const DrawRun& run, WidgetParts& parts, ecs::Commands& commands, bool trace) {
    for (std::size_t i = 0; i < screen.nodes.size(); ++i) {
        // Buttons and sliders, but not the thumbs, which move with their slider's value.
        const NodeRow& row = run.rows[i];
        if (!row.has(ROW_SERVED) || row.has(ROW_THUMB)) continue;
        std::optional<ecs::Entity>& slot = screen.hit_entities[i];
        const bool active = run.drawings[i].active;
        const auto rect = hit_rect(screen, run.layouts, run.drawings, i);
        // The entity is hidden rather than despawned, so place can show it again once the node
        // regains a rectangle.
        if (!rect) {
            hide(slot, parts);
            continue;
        }
        const glm::vec4 pixels = pixel_rect(*rect, run.canvas);
        if (active && trace)
            quill::log::info("hit area {} {:.1f}-{:.1f}", quill::log::shown(node_path(screen, i)), glm::vec2(pixels.x, pixels.y),
                             glm::vec2(pixels.z, pixels.w));
        // An area is spawned the first time its node has a rectangle, even an inactive one, and
        // the same entity is reused from then on.
        if (slot)
            place(*slot, hit_node(pixels), run.drawings[i], parts);
        else
            slot = spawn_hit_area(run, i, hit_node(pixels), commands);
    }
}

}  // namespace ngui
