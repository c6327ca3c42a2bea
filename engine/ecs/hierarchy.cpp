/*
 * Keeps the entity tree in two components that mirror each other: Parent on the child, Children on
 * the parent. set_parent and remove_parent update both sides, and the walks up and down need the
 * links to be free of cycles to end.
 */
#include "engine/ecs/hierarchy.hpp"

#include <algorithm>

namespace quill::ecs {
namespace {

// The entity itself does not count as below itself. The walk goes up until an entity has no
// Parent.
bool is_below(const World& world, Entity entity, Entity ancestor) {
    for (const Parent* up = world.get<Parent>(entity); up; up = world.get<Parent>(up->entity))
        if (up->entity == ancestor) return true;
    return false;
}

const std::vector<Entity>* children_of(const World& world, Entity entity) {
    const auto* children = world.get<Children>(entity);
    return children ? &children->entities : nullptr;
}

// Writes each child before its own subtree; despawn_recursive depends on this order.
void dfs(const World& world, Entity entity, std::vector<Entity>& out) {
    const auto* children = children_of(world, entity);
    if (!children) return;
    for (Entity child : *children) {
        out.push_back(child);
        dfs(world, child, out);
    }
}

// Breadth first; the output is its own queue. children(e) gives e's children or nullptr.
template <class ChildrenOf>
std::vector<Entity> bfs(Entity entity, const ChildrenOf& children) {
    std::vector<Entity> out;
    // The parent is taken by value because it may come from out, whose storage the insert can
    // move.
    const auto append_children = [&](Entity parent) {
        if (const std::vector<Entity>* found = children(parent)) out.insert(out.end(), found->begin(), found->end());
    };
    append_children(entity);
    for (std::size_t i = 0; i < out.size(); ++i) append_children(out[i]);
    return out;
}

}  // namespace

bool set_parent(World& world, Entity child, Entity parent) {
    if (!world.alive(child) || !world.alive(parent) || child == parent) return false;
    // With A above B, putting A under B finds A among B's ancestors and is refused, since the link
    // would close a loop.
    if (is_below(world, parent, child)) return false;
    // This matters also when the parent stays the same: the child then moves to the list's end
    // instead of appearing twice.
    remove_parent(world, child);
    world.insert(child, Parent{parent});
    if (auto children = world.get_mut<Children>(parent))
        children->entities.push_back(child);
    else
        world.insert(parent, Children{{child}});
    return true;
}

bool remove_parent(World& world, Entity child) {
    const auto* parent = world.get<Parent>(child);
    if (!parent) return false;
    const Entity old = parent->entity;
    // The Children component stays, even with an empty list.
    if (auto children = world.get_mut<Children>(old)) std::erase(children->entities, child);
    world.remove<Parent>(child);
    return true;
}

bool despawn_recursive(World& world, Entity entity) {
    if (!world.alive(entity)) return false;
    // Takes the id out of the parent's list, which would otherwise keep a dead entity.
    remove_parent(world, entity);
    // Children first, deepest first, so no despawn turns a later entity into a root.
    auto below = descendants_dfs(world, entity);
    // If A has B and C, and B has D, the list is B, D, C and the order of removal C, D, B.
    for (auto it = below.rbegin(); it != below.rend(); ++it) world.despawn(*it);
    world.despawn(entity);
    return true;
}

bool is_root(const World& world, Entity entity) { return world.alive(entity) && !world.has<Parent>(entity); }

std::vector<Entity> root_entities(const World& world) {
    std::vector<Entity> roots;
    for (Entity entity : world.entities())
        if (!world.has<Parent>(entity)) roots.push_back(entity);
    return roots;
}

std::vector<Entity> descendants_bfs(const World& world, Entity entity) {
    return bfs(entity, [&world](Entity next) { return children_of(world, next); });
}

std::vector<Entity> descendants_bfs(const Query<const Children&>& children, Entity entity) {
    return bfs(entity, [&children](Entity next) -> const std::vector<Entity>* {
        const auto found = children.get(next);
        return found ? &std::get<0>(*found).entities : nullptr;
    });
}

std::vector<Entity> descendants_dfs(const World& world, Entity entity) {
    std::vector<Entity> out;
    dfs(world, entity, out);
    return out;
}

}  // namespace quill::ecs
