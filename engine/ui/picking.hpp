#pragma once
// Picking: which node the cursor is over, and the interaction state of nodes that carry one.
#include <optional>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"

namespace quill::ui {

// The node's box, turned as it is drawn, contains the point (window pixels).
bool box_contains(const ComputedNode& node, glm::vec2 point);
// The point in the node's unturned box as fractions of its size (0..1 inside).
glm::vec2 normalized_in_box(const ComputedNode& node, glm::vec2 point);

using PickableNodes = ecs::Query<const ComputedNode&, ecs::Without<PassThrough>>;

// The topmost visible node under the point that takes part in picking.
std::optional<ecs::Entity> pick(const StackOrder& order, const PickableNodes& nodes, glm::vec2 point);

// Hovered for the picked node, Pressed from a left press on it until the button is released
// (a press released in the same frame: Pressed for that frame only); the relative cursor
// positions of nodes that ask for one.
void update_interactions(ecs::Res<window::CursorPosition> cursor, ecs::Res<window::MouseButtonInput> buttons,
                         ecs::Res<StackOrder> order, PickableNodes nodes,
                         ecs::Query<ecs::Entity, Interaction&> interactive,
                         ecs::Query<const ComputedNode&, RelativeCursorPosition&> relative,
                         ecs::Local<std::vector<ecs::Entity>> tapped);

}  // namespace quill::ui
