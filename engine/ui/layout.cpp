// Absolute layout of the node tree and its stacking order.
#include "engine/ui/layout.hpp"

#include <algorithm>
#include <cmath>

namespace quill::ui {
namespace {

// Percent is taken of `parent_side`, so callers pass the width for horizontal values and the
// height for vertical ones.
float resolve(Val value, float parent_side) {
    return value.unit == Unit::Percent ? value.value * parent_side / 100.0f : value.value;
}

// Carries the inherited global z with the entity, so the final sort need not walk up the ancestors
// again.
struct Placed {
    ecs::Entity entity;
    int global_z = 0;
};

// Window pixels before any turn; children are measured against this box, never against the turned
// one.
struct Box {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
};

// How a node's ancestors turn it: by `radians` about `pivot` (the turning ancestor's unturned
// centre), which lands at `pivot_on_screen`.
struct Turn {
    float radians = 0;
    glm::vec2 pivot{0.0f};
    glm::vec2 pivot_on_screen{0.0f};

    // With y pointing down, positive radians turn clockwise: at a quarter turn, a point 10 px
    // right of the pivot, d = (10, 0), lands at (0, 10), 10 px below pivot_on_screen.
    glm::vec2 apply(glm::vec2 point) const {
        const glm::vec2 d = point - pivot;
        const float c = std::cos(radians), s = std::sin(radians);
        return pivot_on_screen + glm::vec2(c * d.x - s * d.y, s * d.x + c * d.y);
    }
};

float own_radians(const ecs::World& world, ecs::Entity entity) {
    const auto* rotation = world.get<UiRotation>(entity);
    return rotation ? rotation->radians : 0.0f;
}

// No ZIndex counts as 0, so a negative value puts a node beneath siblings that have none.
int local_z(const ecs::World& world, ecs::Entity entity) {
    const auto* z = world.get<ZIndex>(entity);
    return z ? z->value : 0;
}

// The node entities among `entities`, by ZIndex and then in their given order.
std::vector<ecs::Entity> stacked_nodes(const ecs::World& world, const std::vector<ecs::Entity>& entities) {
    std::vector<ecs::Entity> nodes;
    for (ecs::Entity entity : entities)
        if (world.has<Node>(entity)) nodes.push_back(entity);
    std::stable_sort(nodes.begin(), nodes.end(),
                     [&world](ecs::Entity a, ecs::Entity b) { return local_z(world, a) < local_z(world, b); });
    return nodes;
}

// Looks at this node alone; hiding by an ancestor reaches place() through parent_visible.
bool hidden_here(const ecs::World& world, ecs::Entity entity, const Node& node) {
    const auto* visibility = world.get<ecs::Visibility>(entity);
    return node.display == Display::None || (visibility && *visibility == ecs::Visibility::Hidden);
}

// Lays out one node and then its subtree, depth first. A node is appended to visible_nodes before
// its children are visited, which gives the parent-before-child order that layout_ui's stable sort
// relies on.
void place(ecs::World& world, ecs::Entity entity, const Box& parent, const Turn& parent_turn, bool parent_visible,
           int parent_global_z, std::vector<Placed>& visible_nodes) {
    const Node node = world.component<Node>(entity);
    const bool visible = parent_visible && !hidden_here(world, entity, node);
    const auto* global = world.get<GlobalZIndex>(entity);
    // An own GlobalZIndex replaces the inherited value; the two are not added.
    const int global_z = global ? global->value : parent_global_z;
    Box box = parent;
    if (visible) {
        // Example: in a parent at x = 100 and 400 wide, left 50% with margin_left -14 px gives 100
        // + 200 - 14 = 286.
        box.position = parent.position + glm::vec2(resolve(node.left, parent.size.x) + resolve(node.margin_left, parent.size.x),
                                                   resolve(node.top, parent.size.y) + resolve(node.margin_top, parent.size.y));
        box.size = glm::vec2(resolve(node.width, parent.size.x), resolve(node.height, parent.size.y));
        visible_nodes.push_back({entity, global_z});
    }
    const glm::vec2 centre = box.position + box.size * 0.5f;
    // The centre goes through the parent's turn and becomes the pivot for this node's children,
    // while the angles add up. Example: a parent centred at (50, 50) and turned a quarter has a
    // child centred at (80, 50); d = (30, 0) becomes (0, 30), so the child's centre lands at (50,
    // 80).
    const Turn turn{parent_turn.radians + own_radians(world, entity), centre, parent_turn.apply(centre)};
    if (auto computed = world.get_mut<ComputedNode>(entity)) {
        // Starting from the stored value keeps `stack`, which layout_ui assigns later, and a
        // hidden node's last box.
        ComputedNode next = computed.read();
        next.visible = visible;
        if (visible) {
            next.position = box.position;
            next.size = box.size;
            next.centre = turn.pivot_on_screen;
            next.radians = turn.radians;
        }
        // Writing only on a difference keeps unmoved nodes out of the Changed<ComputedNode> query
        // that note_drawn_changes reads.
        ecs::set_if_neq(computed, next);
    }
    const auto* children = world.get<ecs::Children>(entity);
    if (!children) return;
    // Runs for hidden nodes too, so that their descendants' ComputedNode is also set to not
    // visible.
    for (ecs::Entity child : stacked_nodes(world, children->entities))
        place(world, child, box, turn, visible, global_z, visible_nodes);
}

void add_missing_computed(ecs::World& world) {
    // Gathered first, because each insert takes an entity out of the very set the query is
    // walking.
    std::vector<ecs::Entity> missing;
    for (auto [entity] : world.query<ecs::Entity, ecs::With<Node>, ecs::Without<ComputedNode>>()) missing.push_back(entity);
    for (ecs::Entity entity : missing) world.insert(entity, ComputedNode{});
}

}  // namespace

bool layout_needed(ecs::Res<window::WindowSize> size, ecs::Res<LayoutRuns> runs, ecs::Query<const Node&> nodes,
                   NodesChanged<Node> placed, NodesChanged<ZIndex> z, NodesChanged<GlobalZIndex> global_z,
                   NodesChanged<ecs::Parent> moved, NodesChanged<ecs::Children> regrouped,
                   NodesChanged<ecs::Visibility> shown_or_hidden, NodesChanged<UiRotation> turned) {
    // Before the first run, the recorded size and count are only defaults and cannot be compared
    // with.
    if (!runs->done) return true;
    if (runs->window_size != glm::uvec2(size->width, size->height)) return true;
    // A despawned node changes no component that is left: the count tells.
    if (nodes.count() != runs->node_count) return true;
    return !placed.empty() || !z.empty() || !global_z.empty() || !moved.empty() || !regrouped.empty() ||
           !shown_or_hidden.empty() || !turned.empty();
}

// Needs exclusive access to the world: it inserts components, walks the tree and replaces a
// resource. ComputedNode has to be added first, since place() skips writing to a node without one.
void layout_ui(ecs::World& world) {
    add_missing_computed(world);
    const auto& size = world.resource<window::WindowSize>();
    const Box window{glm::vec2(0.0f), glm::vec2(static_cast<float>(size.width), static_cast<float>(size.height))};

    std::vector<ecs::Entity> roots;
    for (auto [entity] : world.query<ecs::Entity, ecs::With<Node>, ecs::Without<ecs::Parent>>()) roots.push_back(entity);
    // Fixes the order of roots independently of how the query yields them; stacked_nodes then
    // keeps index order among roots of equal ZIndex.
    std::sort(roots.begin(), roots.end(), [](ecs::Entity a, ecs::Entity b) { return a.index < b.index; });

    std::vector<Placed> visible_nodes;
    // A default Turn has no angle and both pivots at the origin, so it leaves points where they
    // are.
    for (ecs::Entity root : stacked_nodes(world, roots)) place(world, root, window, Turn{}, true, 0, visible_nodes);
    // Must be stable to keep tree order within one global z. Example: root A (0), its child B (5)
    // and root C (0) arrive as A, B, C and leave as A, C, B.
    std::stable_sort(visible_nodes.begin(), visible_nodes.end(),
                     [](const Placed& a, const Placed& b) { return a.global_z < b.global_z; });

    StackOrder order;
    order.nodes.reserve(visible_nodes.size());
    for (const Placed& placed : visible_nodes) {
        if (auto computed = world.get_mut<ComputedNode>(placed.entity)) {
            ComputedNode next = computed.read();
            // The index this node is about to take in order.nodes, so the push must come after
            // this line. Hidden nodes are not in the list and keep their old number.
            next.stack = static_cast<std::uint32_t>(order.nodes.size());
            ecs::set_if_neq(computed, next);
        }
        order.nodes.push_back(placed.entity);
    }
    world.insert_resource(std::move(order));

    // Recorded for layout_needed, which compares the next frame's window size and node count with
    // these. The count includes hidden nodes, as its query does.
    auto& runs = world.resource_mut<LayoutRuns>();
    runs.window_size = glm::uvec2(size.width, size.height);
    runs.node_count = world.query<const Node&>().count();
    runs.count += 1;
    runs.done = true;
}

void note_drawn_changes(ecs::ResMut<DrawnChanges> changes, ecs::Res<StackOrder> order, NodesChanged<ComputedNode> placed,
                        NodesChanged<BackgroundColor> colors, NodesChanged<BackgroundGradient> gradients,
                        NodesChanged<ImageNode> images, NodesChanged<Text> texts,
                        NodesChanged<UiMaterial> materials) {
    const bool changed = order.is_changed() || !placed.empty() || !colors.empty() || !gradients.empty() ||
                         !images.empty() || !texts.empty() || !materials.empty();
    // Only ever raises the flag, and leaves it alone when it is already up; lowering it is left to
    // the drawing side.
    if (changed && !changes.read().changed) changes->changed = true;
}

void send_window_resized(ecs::Res<window::WindowSize> size, ecs::Local<window::WindowSize> seen,
                         ecs::MessageWriter<WindowResized> resized) {
    // `seen` persists between runs of this system; without the update after this check, one resize
    // would be sent again every frame.
    if (size->width == seen->width && size->height == seen->height) return;
    *seen = *size;
    resized.write(WindowResized{size->width, size->height});
}

}  // namespace quill::ui
