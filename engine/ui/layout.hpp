#pragma once
// The layout pass as systems (used by the plugins and by tests that step them alone).
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"

namespace quill::ui {

// Nodes whose T changed since the query's system last ran.
template <class T>
using NodesChanged = ecs::Query<ecs::Entity, ecs::With<Node>, ecs::Changed<T>>;

// True when the tree, a node or the window size changed since the last layout.
bool layout_needed(ecs::Res<window::WindowSize> size, ecs::Res<LayoutRuns> runs, ecs::Query<const Node&> nodes,
                   NodesChanged<Node> placed, NodesChanged<ZIndex> z, NodesChanged<GlobalZIndex> global_z,
                   NodesChanged<ecs::Parent> moved, NodesChanged<ecs::Children> regrouped,
                   NodesChanged<ecs::Visibility> shown_or_hidden, NodesChanged<UiRotation> turned);

// Computes every node's ComputedNode and the StackOrder (exclusive: it walks the tree).
void layout_ui(ecs::World& world);

// Marks DrawnChanges when the stacking order or anything a node draws changed.
void note_drawn_changes(ecs::ResMut<DrawnChanges> changes, ecs::Res<StackOrder> order, NodesChanged<ComputedNode> placed,
                        NodesChanged<BackgroundColor> colors, NodesChanged<BackgroundGradient> gradients,
                        NodesChanged<ImageNode> images, NodesChanged<Text> texts,
                        NodesChanged<UiMaterial> materials);

// Sends WindowResized when the window's size differs from the one last seen.
void send_window_resized(ecs::Res<window::WindowSize> size, ecs::Local<window::WindowSize> seen,
                         ecs::MessageWriter<WindowResized> resized);

}  // namespace quill::ui
