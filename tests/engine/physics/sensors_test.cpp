/*
 * Checks which entities end up in CollidingEntities when a sensor and another collider touch. Each
 * check follows the same order: place or change entities, sync, update_sensor_contacts, then read
 * the lists. Both calls are repeated after a change, since the lists hold the state of the last
 * update.
 */
#include <gtest/gtest.h>

#include "physics_fixture.hpp"

namespace physics_test {

struct SensorTest : ::testing::Test, PhysicsFixture {};

TEST_F(SensorTest, OverlapIsExactShapeContactNotBoundingBoxes) {
    // A unit box sensor, and a ball near its corner: the bounding boxes overlap, the shapes not.
    const Entity sensor = solid(Box{}, glm::vec3(0), Sensor{}, CollidingEntities{});
    // The box's corner is 0.3 away on each axis, about 0.52 in a straight line and more than the
    // radius 0.4. The bounding boxes do overlap, from 0.4 to 0.5.
    const Entity ball = world.spawn(Transform::from_xyz(0.8f, 0.8f, 0.8f), RigidBody{BodyKind::Kinematic},
                                    Collider{Sphere{0.4f}}, CollidingEntities{});
    sync();
    update_sensor_contacts(world);
    EXPECT_TRUE(world.component<CollidingEntities>(sensor).entities.empty());
    EXPECT_TRUE(world.component<CollidingEntities>(ball).entities.empty());

    // Now the ball faces a side of the box, 0.3 away and within its radius.
    move_to(ball, glm::vec3(0.8f, 0.0f, 0.0f));
    sync();
    update_sensor_contacts(world);
    EXPECT_TRUE(world.component<CollidingEntities>(sensor).contains(ball));
    EXPECT_TRUE(world.component<CollidingEntities>(ball).contains(sensor));
}

TEST_F(SensorTest, ContactsFollowThePairLayerRule) {
    const Entity sensor = solid(Box{}, glm::vec3(0), Sensor{}, CollidingEntities{}, CollisionLayers{2, 0xFFFFFFFF});
    // The filter 1 misses the sensor's membership 2. The sensor's own filter accepts this ball,
    // but both directions must agree, so neither lists the other.
    const Entity blind = solid(Sphere{0.3f}, glm::vec3(0.2f, 0, 0), CollidingEntities{}, CollisionLayers{8, 1});
    const Entity seeing = solid(Sphere{0.3f}, glm::vec3(-0.2f, 0, 0), CollidingEntities{}, CollisionLayers{8, 0xFFFFFFFF});
    sync();
    update_sensor_contacts(world);
    EXPECT_EQ(world.component<CollidingEntities>(sensor).entities, std::vector<Entity>{seeing});
    EXPECT_TRUE(world.component<CollidingEntities>(blind).entities.empty());
    EXPECT_EQ(world.component<CollidingEntities>(seeing).entities, std::vector<Entity>{sensor});
}

TEST_F(SensorTest, DisabledSensorReportsNothing) {
    const Entity sensor = solid(Box{}, glm::vec3(0), Sensor{}, CollidingEntities{});
    solid(Sphere{0.3f}, glm::vec3(0));
    sync();
    update_sensor_contacts(world);
    // The contact must exist first, or the empty list at the end would prove nothing.
    EXPECT_EQ(world.component<CollidingEntities>(sensor).entities.size(), 1u);
    // The sensor's list already has an entry, which the next update has to clear.
    world.insert(sensor, ColliderDisabled{});
    sync();
    update_sensor_contacts(world);
    EXPECT_TRUE(world.component<CollidingEntities>(sensor).entities.empty());
}

}  // namespace physics_test
