#pragma once
// Parent and child links, names, and walks over the tree. Entities own their children: despawning
// a parent recursively takes the children along.
#include <string>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"

namespace quill::ecs {

struct Parent {
    Entity entity;
};

// In the order the children were attached.
struct Children {
    std::vector<Entity> entities;
};

struct Name {
    std::string value;
};

// Moves child under parent (leaving its old parent). Refused (false) when either is not alive,
// when they are the same entity, or when parent lies below child (that would make a cycle).
bool set_parent(World& world, Entity child, Entity parent);
// Makes the entity a root; false when it had no parent.
bool remove_parent(World& world, Entity child);
// Despawns the entity and all its descendants; false when it was not alive.
bool despawn_recursive(World& world, Entity entity);

bool is_root(const World& world, Entity entity);
// Every live entity without a parent, in index order.
std::vector<Entity> root_entities(const World& world);
// The entity's descendants (not the entity): breadth first, children in their order.
std::vector<Entity> descendants_bfs(const World& world, Entity entity);
// The same walk through a system's query of the children links.
std::vector<Entity> descendants_bfs(const Query<const Children&>& children, Entity entity);
// The entity's descendants depth first, each parent before its children.
std::vector<Entity> descendants_dfs(const World& world, Entity entity);

}  // namespace quill::ecs
