/*
 * Checks how transforms and visibility flow from parents to children. Each test spawns entities,
 * links them with set_parent where it needs a tree, and calls propagate_transforms or
 * propagate_visibility by hand. The derived GlobalTransform or InheritedVisibility is read only
 * after that call, since it is the propagation that fills it in.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"

namespace {

using namespace quill::ecs;

void expect_near(glm::vec3 actual, glm::vec3 expected) {
    // The tolerance absorbs float error: a 90 degree quaternion does not give exact zeros.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Transforms, PropagateDownTheTreeThroughEntitiesWithoutTransform) {
    World world;
    Transform turned = Transform::from_xyz(10, 0, 0);
    turned.rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    turned.scale = glm::vec3(2);
    const Entity root = world.spawn(turned);
    // The group has no Transform, so the leaf must still receive the root's matrix through it:
    // (10,0,0) plus (0,0,-2) gives (10,0,-2).
    const Entity group = world.spawn(Name{"no transform"});
    const Entity leaf = world.spawn(Transform::from_xyz(1, 0, 0));
    set_parent(world, group, root);
    set_parent(world, leaf, group);

    propagate_transforms(world);
    expect_near(world.component<GlobalTransform>(root).translation(), {10, 0, 0});
    // (1,0,0) scaled by 2 and turned 90 degrees about +y is (0,0,-2).
    expect_near(world.component<GlobalTransform>(leaf).translation(), {10, 0, -2});
    EXPECT_FALSE(world.has<GlobalTransform>(group));
}

TEST(Transforms, UnmovedEntitiesAreNotMarkedChanged) {
    World world;
    const Entity e = world.spawn(Transform::from_xyz(1, 2, 3));
    propagate_transforms(world);
    // One system serves both runs because the Local count lives in it. The first run may find the
    // new GlobalTransform changed; the second may not.
    auto changed = make_system([](Query<Entity, Changed<GlobalTransform>> q, Local<std::size_t> runs) {
        ++*runs;
        if (*runs > 1) {
            EXPECT_TRUE(q.empty());
        }
    });
    changed->run(world, "system");
    // No Transform has changed since the last call, so this one must not write GlobalTransform, or
    // the query in the second run would match.
    propagate_transforms(world);
    changed->run(world, "system");
    world.get_mut<Transform>(e)->translation.x = 5;
    propagate_transforms(world);
    expect_near(world.component<GlobalTransform>(e).translation(), {5, 2, 3});
}

TEST(Visibility, HiddenParentHidesInheritingChildrenOnly) {
    World world;
    const Entity root = world.spawn(Visibility::Hidden);
    const Entity inherits = world.spawn(Visibility::Inherited);
    const Entity forced = world.spawn(Visibility::Visible);
    const Entity grandchild = world.spawn(Visibility::Inherited);
    set_parent(world, inherits, root);
    set_parent(world, forced, root);
    // The grandchild follows its direct parent, whose Visible overrides the hidden root, so it
    // stays visible.
    set_parent(world, grandchild, forced);
    propagate_visibility(world);
    EXPECT_FALSE(world.component<InheritedVisibility>(root).visible);
    EXPECT_FALSE(world.component<InheritedVisibility>(inherits).visible);
    EXPECT_TRUE(world.component<InheritedVisibility>(forced).visible);
    EXPECT_TRUE(world.component<InheritedVisibility>(grandchild).visible);
}

}  // namespace
