/*
 * Casts rays and shapes into small scenes and checks which collider is found, how far away, with
 * what normal and in what order. A test places colliders through the fixture, calls sync to carry
 * them into the physics world, and only then queries it; later changes to entities need another
 * sync to show. Many casts go straight down towards a floor whose top is at y = 0, so the expected
 * distances follow from the heights. A default Box is a unit cube.
 */
#include <gtest/gtest.h>

#include <memory>

#include "physics_fixture.hpp"

namespace physics_test {

constexpr glm::vec3 DOWN{0.0f, -1.0f, 0.0f};

struct QueryTest : ::testing::Test, PhysicsFixture {};

TEST_F(QueryTest, RaySeesOnlyCollidersWhoseMembershipMeetsTheMask) {
    const Entity low = solid(Box{}, glm::vec3(0, 1, 0), CollisionLayers{2, 0xFFFFFFFF});
    const Entity ground = floor();
    sync();
    const auto all = cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->entity, low);
    // The box is centred at 1 and its top is at 1.5, so a ray from 5 travels 3.5.
    EXPECT_NEAR(all->distance, 3.5f, 1e-4f);
    EXPECT_NEAR(all->normal.y, 1.0f, 1e-4f);
    // Mask 1 and the box's membership 2 have no bit in common, so the ray goes on to the floor,
    // whose default membership does meet it.
    const auto first_layer = cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{1});
    ASSERT_TRUE(first_layer);
    EXPECT_EQ(first_layer->entity, ground);
    EXPECT_NEAR(first_layer->point.y, 0.0f, 1e-4f);
}

TEST_F(QueryTest, ExcludedEntitiesAreSkippedByColliderOrBody) {
    // The body has no collider of its own; the child brings the shape and belongs to the body
    // through the parent link.
    const Entity body = world.spawn(Transform::from_xyz(0, 1, 0), RigidBody{BodyKind::Kinematic});
    const Entity child = world.spawn(Transform{}, Collider{Sphere{0.5f}});
    set_parent(world, child, body);
    const Entity ground = floor();
    sync();
    const auto hit = cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, child);
    EXPECT_EQ(hit->body, body);
    // Naming either one is enough: excluding the body also hides the collider of its child.
    for (const Entity excluded : {body, child}) {
        const Entity list[] = {excluded};
        const auto past = cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{0xFFFFFFFF, list});
        ASSERT_TRUE(past);
        EXPECT_EQ(past->entity, ground);
    }
}

TEST_F(QueryTest, SolidRayStartingInsideHitsAtZeroAndHollowPassesOut) {
    const Entity box = solid(Box{}, glm::vec3(0, 2, 0));
    const Entity capsule = solid(Capsule{0.5f, 0.25f, Axis::X}, glm::vec3(0, 5, 0));
    const Entity ground = floor();
    sync();
    // The start lies inside the box, which spans 1.5 to 2.5 in y, so a solid ray reports it at
    // once.
    const auto solid_hit = cast_ray(physics(), glm::vec3(0.3f, 2.2f, 0), DOWN, 10, RayKind::Solid, QueryFilter{});
    ASSERT_TRUE(solid_hit);
    EXPECT_EQ(solid_hit->entity, box);
    EXPECT_EQ(solid_hit->distance, 0.0f);
    // From the same start a hollow ray does not count the box it is leaving and reports the floor.
    const auto hollow = cast_ray(physics(), glm::vec3(0.3f, 2.2f, 0), DOWN, 10, RayKind::Hollow, QueryFilter{});
    ASSERT_TRUE(hollow);
    EXPECT_EQ(hollow->entity, ground);
    // Inside the capsule's rounded end, outside its bounding box's corner.
    const auto in_cap = cast_ray(physics(), glm::vec3(0.7f, 5.0f, 0.1f), DOWN, 1, RayKind::Solid, QueryFilter{});
    // The start is 0.2 and 0.1 off the centre of the rounded end at x = 0.5, about 0.22 away and
    // within its radius of 0.25.
    ASSERT_TRUE(in_cap);
    EXPECT_EQ(in_cap->entity, capsule);
    EXPECT_EQ(in_cap->distance, 0.0f);
    // 0.24 off the same centre on all three axes is about 0.42 away, outside the capsule although
    // its bounding box reaches 0.75, 5.25 and 0.25. The ray points up, away from the other
    // colliders.
    const auto corner = cast_ray(physics(), glm::vec3(0.74f, 5.24f, 0.24f), glm::vec3(0, 1, 0), 1, RayKind::Solid, QueryFilter{});
    EXPECT_FALSE(corner);
}

TEST_F(QueryTest, AllHitsGivesOneHitPerColliderNearestFirstUpToTheCount) {
    auto mesh = std::make_shared<TriangleMesh>();
    // Two triangles of one quad at y = 3: a ray through the shared edge touches both.
    mesh->vertices = {{-1, 3, -1}, {1, 3, -1}, {1, 3, 1}, {-1, 3, 1}};
    // Vertices 0 and 2 form the shared diagonal, which crosses x = 0, z = 0, just where the ray
    // comes down.
    mesh->indices = {0, 1, 2, 0, 2, 3};
    const Entity quad = solid(Mesh{mesh}, glm::vec3(0));
    const Entity box = solid(Box{}, glm::vec3(0, 1, 0));
    const Entity ground = floor();
    sync();
    const auto hits = cast_ray_all(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{}, 8);
    // Three and not four: the two triangles belong to one collider and give one hit.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].entity, quad);
    EXPECT_NEAR(hits[0].distance, 2.0f, 1e-4f);
    EXPECT_EQ(hits[1].entity, box);
    EXPECT_EQ(hits[2].entity, ground);
    // With room for two hits, the farthest one, the floor, is left out.
    const auto two = cast_ray_all(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{}, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].entity, box);
    // The ray starts at the box's centre, below the quad, so only the box at distance zero and the
    // floor remain.
    const auto from_inside = cast_ray_all(physics(), glm::vec3(0, 1, 0), DOWN, 10, RayKind::Solid, QueryFilter{}, 8);
    ASSERT_EQ(from_inside.size(), 2u);
    EXPECT_EQ(from_inside[0].entity, box);
    EXPECT_EQ(from_inside[0].distance, 0.0f);
}

TEST_F(QueryTest, ChildCollidersFollowTheTransformChainWithScale) {
    // The parent's scale also stretches the child's offset: 1 up becomes 4, and the half height
    // 0.5 becomes 2.
    const Entity parent = world.spawn(Transform{glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0), glm::vec3(2, 4, 2)}, RigidBody{});
    const Entity child = world.spawn(Transform::from_xyz(0, 1, 0), Collider{Box{glm::vec3(0.5f)}});
    set_parent(world, child, parent);
    sync();
    // The box's centre is at y = 4 in world space and its half height 2: top at 6.
    const auto hit = cast_ray(physics(), glm::vec3(5, 10, 0), DOWN, 20, RayKind::Hollow, QueryFilter{});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, child);
    EXPECT_NEAR(hit->point.y, 6.0f, 1e-3f);
    // Only the parent is moved; the sync has to notice that the child's place in the world changed
    // with it.
    move_to(parent, glm::vec3(-5, 0, 0));
    sync();
    EXPECT_FALSE(cast_ray(physics(), glm::vec3(5, 10, 0), DOWN, 20, RayKind::Hollow, QueryFilter{}));
    EXPECT_TRUE(cast_ray(physics(), glm::vec3(-5, 10, 0), DOWN, 20, RayKind::Hollow, QueryFilter{}));
}

TEST_F(QueryTest, DisabledRemovedAndDespawnedCollidersLeaveTheWorld) {
    const Entity box = solid(Box{}, glm::vec3(0, 1, 0));
    sync();
    EXPECT_TRUE(cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{}));
    world.insert(box, ColliderDisabled{});
    sync();
    EXPECT_FALSE(cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Solid, QueryFilter{}));
    // Taking the marker away brings the same collider back, without spawning it anew.
    world.remove<ColliderDisabled>(box);
    sync();
    EXPECT_TRUE(cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{}));
    world.despawn(box);
    sync();
    // The count shows that the collider is really gone from the physics world, not just passed
    // over by queries.
    EXPECT_EQ(physics().collider_count(), 0u);
    EXPECT_FALSE(cast_ray(physics(), glm::vec3(0, 5, 0), DOWN, 10, RayKind::Hollow, QueryFilter{}));
}

TEST_F(QueryTest, BrokenMeshesAndCollapsedScalesAreLeftOutWithoutHarm) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Index 7 points past the two vertices, so no triangle can be built from this mesh.
    mesh->indices = {0, 1, 7};
    solid(Mesh{mesh}, glm::vec3(0));
    // A scale of zero along x leaves the box without volume.
    world.spawn(Transform{glm::vec3(0), glm::quat(1, 0, 0, 0), glm::vec3(0, 1, 1)}, Collider{Box{}});
    sync();
    EXPECT_FALSE(cast_ray(physics(), glm::vec3(0.2f, 5, 0.1f), DOWN, 10, RayKind::Solid, QueryFilter{}));
}

TEST_F(QueryTest, ShapeCastStopsAtTheSurfaceWithANormalFacingTheMover) {
    const Entity ground = floor();
    // The sensor lies right in the ball's path, yet the cast reports the floor behind it.
    solid(Box{}, glm::vec3(0, 3, 0), Sensor{});
    sync();
    const auto hit = cast_shape(physics(), Sphere{0.5f}, glm::quat(1, 0, 0, 0), glm::vec3(0, 5, 0), DOWN, 10, QueryFilter{});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, ground);
    // The distance is that of the ball's centre, which stops one radius above the floor: 5 - 0.5 =
    // 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-3f);
    // After 4 the centre is at y = 1 and the ball's lowest point still 0.5 above the floor.
    EXPECT_FALSE(cast_shape(physics(), Sphere{0.5f}, glm::quat(1, 0, 0, 0), glm::vec3(0, 5, 0), DOWN, 4, QueryFilter{}));
    // Moving away from a surface it rests on is free.
    EXPECT_FALSE(cast_shape(physics(), Sphere{0.5f}, glm::quat(1, 0, 0, 0), glm::vec3(0, 0.5f, 0), glm::vec3(0, 1, 0), 1, QueryFilter{}));
}

TEST_F(QueryTest, ContactsReportOverlapDepthAndPushDirection) {
    const Entity ground = floor();
    sync();
    // The ball reaches from -0.2 to 0.8, so it is 0.2 deep in the floor, and the normal points up,
    // the way out.
    const auto found = contacts(physics(), Sphere{0.5f}, glm::quat(1, 0, 0, 0), glm::vec3(0, 0.3f, 0), QueryFilter{});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].entity, ground);
    EXPECT_NEAR(found[0].depth, 0.2f, 1e-3f);
    EXPECT_NEAR(found[0].normal.y, 1.0f, 1e-3f);
    // At 0.6 the lowest point is 0.1 above the floor, and being close does not count as contact.
    EXPECT_TRUE(contacts(physics(), Sphere{0.5f}, glm::quat(1, 0, 0, 0), glm::vec3(0, 0.6f, 0), QueryFilter{}).empty());
}

}  // namespace physics_test
