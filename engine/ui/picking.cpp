#include "engine/ui/picking.hpp"

#include <algorithm>
#include <cmath>

namespace quill::ui {
namespace {

constexpr window::MouseButton LEFT{window::MouseButtonKind::Left, 0};

Interaction next_interaction(Interaction now, bool picked, bool pressed_now, bool released) {
    // A press lasts until the button comes up, wherever the cursor goes meanwhile; so does one
    // that code set (a scripted press), which no button holds.
    if (now == Interaction::Pressed && !released) return Interaction::Pressed;
    if (!picked) return Interaction::None;
    return pressed_now ? Interaction::Pressed : Interaction::Hovered;
}

}  // namespace

glm::vec2 normalized_in_box(const ComputedNode& node, glm::vec2 point) {
    const glm::vec2 d = point - node.centre;
    // The inverse of the drawing's turn.
    const float c = std::cos(node.radians), s = std::sin(node.radians);
    const glm::vec2 local = glm::vec2(c * d.x + s * d.y, -s * d.x + c * d.y) + node.size * 0.5f;
    return local / node.size;
}

bool box_contains(const ComputedNode& node, glm::vec2 point) {
    if (node.size.x <= 0 || node.size.y <= 0) return false;
    const glm::vec2 at = normalized_in_box(node, point);
    return at.x >= 0 && at.x < 1 && at.y >= 0 && at.y < 1;
}

std::optional<ecs::Entity> pick(const StackOrder& order, const PickableNodes& nodes, glm::vec2 point) {
    for (auto it = order.nodes.rbegin(); it != order.nodes.rend(); ++it) {
        const auto found = nodes.get(*it);
        if (!found) continue;
        const auto& [computed] = *found;
        if (computed.visible && box_contains(computed, point)) return *it;
    }
    return std::nullopt;
}

void update_interactions(ecs::Res<window::CursorPosition> cursor, ecs::Res<window::MouseButtonInput> buttons,
                         ecs::Res<StackOrder> order, PickableNodes nodes,
                         ecs::Query<ecs::Entity, Interaction&> interactive,
                         ecs::Query<const ComputedNode&, RelativeCursorPosition&> relative,
                         ecs::Local<std::vector<ecs::Entity>> tapped) {
    const glm::vec2 point(cursor->x, cursor->y);
    const std::optional<ecs::Entity> picked = cursor->inside ? pick(*order, nodes, point) : std::nullopt;
    const bool pressed_now = window::was_just_pressed(*buttons, LEFT);
    const bool released = window::was_just_released(*buttons, LEFT);
    // A press and its release in one frame (a tap, or a click during a slow frame) shows as
    // Pressed for that frame, so the click is seen, and is released in the next.
    const bool tap = pressed_now && released && !window::is_held(*buttons, LEFT);
    std::vector<ecs::Entity> tapped_now;
    for (auto [entity, interaction] : interactive) {
        const Interaction now = interaction.read();
        const bool tap_ends = now == Interaction::Pressed && std::ranges::find(*tapped, entity) != tapped->end();
        const Interaction next = next_interaction(now, picked == entity, pressed_now, released || tap_ends);
        if (tap && next == Interaction::Pressed) tapped_now.push_back(entity);
        ecs::set_if_neq(interaction, next);
    }
    *tapped = std::move(tapped_now);
    for (auto [computed, position] : relative) {
        RelativeCursorPosition next;
        if (cursor->inside && computed.size.x > 0 && computed.size.y > 0)
            next.normalized = normalized_in_box(computed, point);
        ecs::set_if_neq(position, next);
    }
}

}  // namespace quill::ui
