/*
 * Checks the links between parents and children on a small three-level tree: walk order, recursive
 * and plain despawn, reparenting and refused cycles. Four tests build a fresh Tree and compare its
 * Children lists or liveness after a change; the last one uses a bare World and queues the same
 * kind of change through Commands.
 */
#include <gtest/gtest.h>

#include "engine/ecs/ecs.hpp"

namespace {

using namespace quill::ecs;

struct Tree {
    World world;
    Entity root = world.spawn(Name{"root"});
    Entity a = world.spawn(Name{"a"});
    Entity b = world.spawn(Name{"b"});
    Entity a1 = world.spawn(Name{"a1"});
    Entity a2 = world.spawn(Name{"a2"});
    Entity b1 = world.spawn(Name{"b1"});
    // The member initializers have already spawned the entities, so this body only links them. The
    // order of these calls is the child order the walks expect.
    Tree() {
        set_parent(world, a, root);
        set_parent(world, b, root);
        set_parent(world, a1, a);
        set_parent(world, a2, a);
        set_parent(world, b1, b);
    }
};

TEST(Hierarchy, WalksBreadthAndDepthFirstInChildOrder) {
    Tree t;
    EXPECT_EQ(descendants_bfs(t.world, t.root), (std::vector<Entity>{t.a, t.b, t.a1, t.a2, t.b1}));
    EXPECT_EQ(descendants_dfs(t.world, t.root), (std::vector<Entity>{t.a, t.a1, t.a2, t.b, t.b1}));
    EXPECT_EQ(root_entities(t.world), std::vector<Entity>{t.root});
}

TEST(Hierarchy, RecursiveDespawnTakesTheSubtreeAndLeavesTheParentConsistent) {
    Tree t;
    ASSERT_TRUE(despawn_recursive(t.world, t.a));
    for (Entity gone : {t.a, t.a1, t.a2}) EXPECT_FALSE(t.world.alive(gone));
    EXPECT_TRUE(t.world.alive(t.b1));
    EXPECT_EQ(t.world.component<Children>(t.root).entities, std::vector<Entity>{t.b});
    // Six entities less a, a1 and a2 leaves root, b and b1.
    EXPECT_EQ(t.world.entity_count(), 3u);
}

TEST(Hierarchy, PlainDespawnMakesTheChildrenRoots) {
    Tree t;
    t.world.despawn(t.a);
    EXPECT_TRUE(is_root(t.world, t.a1));
    EXPECT_TRUE(is_root(t.world, t.a2));
    EXPECT_EQ(t.world.component<Children>(t.root).entities, std::vector<Entity>{t.b});
}

TEST(Hierarchy, ReparentingMovesTheChildAndRefusesCycles) {
    Tree t;
    ASSERT_TRUE(set_parent(t.world, t.a1, t.b));
    EXPECT_EQ(t.world.component<Children>(t.a).entities, std::vector<Entity>{t.a2});
    // The moved child is appended, so a1 comes behind b1.
    EXPECT_EQ(t.world.component<Children>(t.b).entities, (std::vector<Entity>{t.b1, t.a1}));
    // b1 lies below root through b, so this link would close a loop.
    EXPECT_FALSE(set_parent(t.world, t.root, t.b1));
    EXPECT_FALSE(set_parent(t.world, t.a, t.a));
    EXPECT_TRUE(is_root(t.world, t.root));
}

TEST(Hierarchy, CommandsSetParentAndDespawnRecursive) {
    World world;
    Commands commands(world, "test");
    const Entity parent = commands.spawn(Name{"p"});
    const Entity child = commands.spawn(Name{"c"});
    commands.set_parent(child, parent);
    // The entity handles are usable at once, but the parent link is read only after the queue is
    // applied.
    world.apply_commands();
    EXPECT_EQ(world.component<Parent>(child).entity, parent);
    commands.despawn_recursive(parent);
    world.apply_commands();
    EXPECT_FALSE(world.alive(child));
}

}  // namespace
