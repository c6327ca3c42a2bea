/*
 * Checks how attach_zombie_anim_graph, run as an observer of SceneReady, picks one AnimationPlayer
 * among a zombie's descendants. The chosen entity must receive the graph held in the zombie's
 * BotAnims and be recorded in anim_player. The tests build a small tree through the Zombie helper,
 * send the notification with ready(), and read the outcome back through hooked() and has_graph().
 * Together they pin down a breadth-first search that starts below the zombie.
 */
#include <memory>

#include <gtest/gtest.h>

#include "shell/engine.hpp"
#include "world/zombie_anim_hookup.hpp"

namespace bots {
namespace {

using anim::AnimationGraph;
using anim::AnimationGraphHandle;
using anim::AnimationPlayer;
using assets::Handle;
using ecs::Entity;
using ecs::World;
using gltf::SceneReady;

// Takes a fresh asset id on every call, so two graphs compare as different although no graph asset
// is behind either handle.
Handle<AnimationGraph> new_graph() {
    return Handle<AnimationGraph>(std::make_shared<assets::StrongRef>(assets::next_asset_id(), nullptr));
}

// A zombie observed the way the wave spawner sets it up.
struct Zombie {
    World& world;
    // Must stay above entity: members are initialised in declaration order, and the spawn in the
    // constructor copies this handle into BotAnims.
    Handle<AnimationGraph> graph = new_graph();
    Entity entity;

    explicit Zombie(World& w) : world(w), entity(w.spawn(BotAnims{graph, std::nullopt, {}, std::nullopt})) {
        world.observe<SceneReady>(entity, ecs::sys<attach_zombie_anim_graph>);
    }
    Entity child_of(Entity parent, bool with_player = false) {
        const Entity child = world.spawn();
        ecs::set_parent(world, child, parent);
        if (with_player) world.insert(child, AnimationPlayer{});
        return child;
    }
    // The observer's queued commands take effect only in apply_commands, so the checks have to
    // come after it.
    void ready() {
        world.trigger(entity, SceneReady{entity});
        world.apply_commands();
    }
    std::optional<Entity> hooked() const { return world.component<BotAnims>(entity).anim_player; }
    // False both when the entity has no handle and when it carries another graph, which lets a
    // test detect a graph that was not replaced.
    bool has_graph(Entity e) const {
        const auto* handle = world.get<AnimationGraphHandle>(e);
        return handle && handle->handle == graph;
    }
};

TEST(ZombieAnimHookup, HooksUpAPlayerOnADirectChild) {
    World world;
    Zombie zombie(world);
    const Entity body = zombie.child_of(zombie.entity, true);
    zombie.ready();
    EXPECT_EQ(zombie.hooked(), body);
    EXPECT_TRUE(zombie.has_graph(body));
}

TEST(ZombieAnimHookup, TheShallowestPlayerWinsEvenUnderALaterChild) {
    World world;
    Zombie zombie(world);
    const Entity first = zombie.child_of(zombie.entity);
    // A depth-first search would go down through first and stop here, before ever seeing the
    // player under second.
    const Entity deep = zombie.child_of(zombie.child_of(first), true);  // depth 3
    const Entity second = zombie.child_of(zombie.entity);
    const Entity shallow = zombie.child_of(second, true);  // depth 2
    zombie.ready();
    EXPECT_EQ(zombie.hooked(), shallow);
    EXPECT_TRUE(zombie.has_graph(shallow));
    EXPECT_FALSE(zombie.has_graph(deep));
}

TEST(ZombieAnimHookup, AtOneDepthTheParentReachedFirstWins) {
    World world;
    Zombie zombie(world);
    const Entity a = zombie.child_of(zombie.entity);
    const Entity b = zombie.child_of(zombie.entity);
    // Spawned before under_a on purpose: the order of the parents a and b must decide, not the
    // order in which the players were made.
    const Entity under_b = zombie.child_of(b, true);
    const Entity under_a = zombie.child_of(a, true);
    zombie.ready();
    EXPECT_EQ(zombie.hooked(), under_a);
    EXPECT_FALSE(zombie.has_graph(under_b));
}

TEST(ZombieAnimHookup, APlayerOnTheZombieItselfIsNeverTaken) {
    World world;
    Zombie zombie(world);
    world.insert(zombie.entity, AnimationPlayer{});
    zombie.ready();
    EXPECT_FALSE(zombie.hooked());
    EXPECT_FALSE(zombie.has_graph(zombie.entity));
}

TEST(ZombieAnimHookup, ReplacesAGraphTheSceneBroughtAndRepeatsOnASecondNotification) {
    World world;
    Zombie zombie(world);
    const Entity first = zombie.child_of(zombie.entity, true);
    // A handle with a different id is already in place, so the hookup has to overwrite it, not
    // merely fill a gap.
    world.insert(first, AnimationGraphHandle{new_graph()});
    zombie.ready();
    EXPECT_TRUE(zombie.has_graph(first));

    // The tree changed: the next notification picks the new first player.
    world.remove<AnimationPlayer>(first);
    // first is still the earlier child, but without a player the search has to pass over it.
    const Entity later = zombie.child_of(zombie.entity, true);
    zombie.ready();
    EXPECT_EQ(zombie.hooked(), later);
    EXPECT_TRUE(zombie.has_graph(later));
}

TEST(ZombieAnimHookup, WithoutBotAnimsOrWithoutAPlayerNothingChanges) {
    World world;
    // This root has a player below it but no BotAnims, so there is no graph to hand out.
    const Entity plain = world.spawn();
    const Entity child = world.spawn(AnimationPlayer{});
    ecs::set_parent(world, child, plain);
    world.observe<SceneReady>(plain, ecs::sys<attach_zombie_anim_graph>);
    world.trigger(plain, SceneReady{plain});
    world.apply_commands();
    EXPECT_FALSE(world.has<AnimationGraphHandle>(child));

    // The opposite case: BotAnims is there but the only child has no player, so anim_player stays
    // nullopt.
    Zombie zombie(world);
    zombie.child_of(zombie.entity);
    zombie.ready();
    EXPECT_FALSE(zombie.hooked());
}

}  // namespace
}  // namespace bots
