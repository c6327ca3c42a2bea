#include "engine/ui/picking.hpp"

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

float rotation_of(const UiRotation* rotation) { return rotation ? rotation->radians : 0.0f; }

}  // namespace

glm::vec2 normalized_in_box(const ComputedNode& node, float radians, glm::vec2 point) {
    const glm::vec2 centre = node.position + node.size * 0.5f;
    const glm::vec2 d = point - centre;
    // The inverse of the drawing's turn.
    const float c = std::cos(radians), s = std::sin(radians);
    const glm::vec2 local = glm::vec2(c * d.x + s * d.y, -s * d.x + c * d.y) + node.size * 0.5f;
    return local / node.size;
}

bool box_contains(const ComputedNode& node, float radians, glm::vec2 point) {
    if (node.size.x <= 0 || node.size.y <= 0) return false;
    const glm::vec2 at = normalized_in_box(node, radians, point);
    return at.x >= 0 && at.x < 1 && at.y >= 0 && at.y < 1;
}

std::optional<ecs::Entity> pick(const StackOrder& order, const PickableNodes& nodes, glm::vec2 point) {
    for (auto it = order.nodes.rbegin(); it != order.nodes.rend(); ++it) {
        const auto found = nodes.get(*it);
        if (!found) continue;
        const auto& [computed, rotation] = *found;
        if (computed.visible && box_contains(computed, rotation_of(rotation), point)) return *it;
    }
    return std::nullopt;
}

void update_interactions(ecs::Res<window::CursorPosition> cursor, ecs::Res<window::MouseButtonInput> buttons,
                         ecs::Res<StackOrder> order, PickableNodes nodes,
                         ecs::Query<ecs::Entity, Interaction&> interactive,
                         ecs::Query<const ComputedNode&, const UiRotation*, RelativeCursorPosition&> relative) {
    const glm::vec2 point(cursor->x, cursor->y);
    const std::optional<ecs::Entity> picked = cursor->inside ? pick(*order, nodes, point) : std::nullopt;
    const bool pressed_now = window::was_just_pressed(*buttons, LEFT);
    const bool released = window::was_just_released(*buttons, LEFT);
    for (auto [entity, interaction] : interactive)
        ecs::set_if_neq(interaction, next_interaction(interaction.read(), picked == entity, pressed_now, released));
    for (auto [computed, rotation, position] : relative) {
        RelativeCursorPosition next;
        if (cursor->inside && computed.size.x > 0 && computed.size.y > 0)
            next.normalized = normalized_in_box(computed, rotation_of(rotation), point);
        ecs::set_if_neq(position, next);
    }
}

}  // namespace quill::ui
