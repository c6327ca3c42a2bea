/*
 * Follows entity ids through spawning, despawning and deferred commands. An id pairs an index with
 * a generation: a freed index is used again under a new generation, so old copies of the id stay
 * dead.
 */
#include <gtest/gtest.h>

#include "engine/ecs/ecs.hpp"

namespace {

using namespace quill::ecs;

struct Health {
    int value = 0;
};

TEST(Entities, DespawnedIdNeverAliveAgainWhenItsSlotIsReused) {
    World world;
    const Entity first = world.spawn(Health{1});
    ASSERT_TRUE(world.despawn(first));
    const Entity second = world.spawn(Health{2});
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second.generation, first.generation);
    EXPECT_FALSE(world.alive(first));
    EXPECT_TRUE(world.alive(second));
    EXPECT_EQ(world.get<Health>(first), nullptr);
    EXPECT_FALSE(world.insert(first, Health{3}));
    EXPECT_FALSE(world.despawn(first));
    // Still 2, so the insert through the old id did not reach the new owner of the slot.
    EXPECT_EQ(world.component<Health>(second).value, 2);
}

TEST(Entities, DefaultIdIsNeverAlive) {
    World world;
    // Fills a slot first, so a default id equal to the first real one would show as alive.
    world.spawn();
    EXPECT_FALSE(world.alive(Entity{}));
}

TEST(Entities, ReservedIdBecomesAliveWhenCommandsApply) {
    World world;
    Commands commands(world, "test");
    // The id is handed out at once and can be stored, but lookups must wait for apply_commands.
    const Entity reserved = commands.spawn(Health{5});
    EXPECT_FALSE(world.alive(reserved));
    world.apply_commands();
    ASSERT_TRUE(world.alive(reserved));
    EXPECT_EQ(world.component<Health>(reserved).value, 5);
}

TEST(Entities, LiveListIsInIndexOrder) {
    World world;
    const Entity a = world.spawn();
    const Entity b = world.spawn();
    const Entity c = world.spawn();
    world.despawn(b);
    EXPECT_EQ(world.entities(), (std::vector<Entity>{a, c}));
    EXPECT_EQ(world.entity_count(), 2u);
}

}  // namespace
