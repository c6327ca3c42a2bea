/*
 * Moves a ball of radius 0.5 with move_and_slide and checks where it ends, what velocity is left
 * and what it hit. A test places its colliders, calls sync so the physics world knows them, and
 * then calls slide, which gathers the reported hits. The ball comes to rest about 0.01 off a
 * surface, hence 0.51 above the floor and 1.49 before a wall at 2.
 */
#include <gtest/gtest.h>

#include <vector>

#include "physics_fixture.hpp"

namespace physics_test {

// glm's constructor takes w first, so this is no rotation.
constexpr glm::quat IDENTITY{1.0f, 0.0f, 0.0f, 0.0f};
const Shape BALL = Sphere{0.5f};

struct SlideTest : ::testing::Test, PhysicsFixture {
    std::vector<SlideHit> hits;
    SlideResult slide(glm::vec3 from, glm::vec3 velocity, float dt, const QueryFilter& filter = {}) {
        // Hits pile up over several calls; a test that slides twice and looks at them again has to
        // clear the vector in between.
        auto record = [this](const SlideHit& hit) { hits.push_back(hit); };
        return move_and_slide(physics(), BALL, IDENTITY, from, velocity, dt, filter, MoveAndSlideConfig{}, record);
    }
};

TEST_F(SlideTest, FreeMotionGoesTheWholeWayWithoutHits) {
    floor();
    sync();
    const auto result = slide(glm::vec3(0, 2, 0), glm::vec3(3, 0, 0), 0.5f);
    EXPECT_NEAR(result.position.x, 1.5f, 1e-5f);
    EXPECT_NEAR(result.position.y, 2.0f, 1e-5f);
    EXPECT_EQ(result.velocity, glm::vec3(3, 0, 0));
    EXPECT_TRUE(hits.empty());
}

TEST_F(SlideTest, LandsOneSkinAboveTheFloorAndKeepsTheHorizontalPart) {
    const Entity ground = floor();
    sync();
    // The wish is 1 down and 1 along x. The fall ends after about 0.49, but the whole distance
    // along x is still covered.
    const auto result = slide(glm::vec3(0, 1, 0), glm::vec3(4, -4, 0), 0.25f);
    EXPECT_NEAR(result.position.y, 0.51f, 2e-3f);
    EXPECT_NEAR(result.position.x, 1.0f, 2e-3f);  // the slide goes on along the floor
    EXPECT_NEAR(result.velocity.y, 0.0f, 1e-4f);
    EXPECT_NEAR(result.velocity.x, 4.0f, 1e-4f);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entity, ground);
    EXPECT_NEAR(hits[0].normal.y, 1.0f, 1e-3f);
}

TEST_F(SlideTest, SlidesAlongAWallAndStopsInACorner) {
    floor();
    const Entity wall = solid(Box{glm::vec3(0.5f, 2, 10)}, glm::vec3(2.5f, 2, 0));   // face at x = 2
    const Entity back = solid(Box{glm::vec3(10, 2, 0.5f)}, glm::vec3(0, 2, 3.5f));  // face at z = 3
    sync();
    // The wish is 2 along x and 1 along z; the wall cuts x to 1.49 and leaves z its full length.
    const auto along = slide(glm::vec3(0, 1, 0), glm::vec3(4, 0, 2), 0.5f);
    EXPECT_NEAR(along.position.x, 1.49f, 2e-3f);
    EXPECT_GT(along.position.z, 0.99f);
    EXPECT_NEAR(along.velocity.x, 0.0f, 1e-4f);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].entity, wall);
    hits.clear();
    // Only about 0.09 of room is left towards either wall, so both stop the ball and no direction
    // remains to slide in.
    const auto corner = slide(glm::vec3(1.4f, 1, 2.4f), glm::vec3(4, 0, 4), 0.5f);
    EXPECT_LT(corner.position.x, 1.5f);
    EXPECT_LT(corner.position.z, 2.5f);
    EXPECT_NEAR(glm::length(corner.velocity), 0.0f, 1e-4f);
    ASSERT_GE(hits.size(), 2u);
    // The ball is equally far from both walls, so either may be reported first.
    EXPECT_TRUE((hits[0].entity == wall && hits[1].entity == back) || (hits[0].entity == back && hits[1].entity == wall));
}

TEST_F(SlideTest, DepenetratesShallowOverlapsButNotDeepOnes) {
    floor();
    sync();
    // The centre is 0.3 above the floor's top, an overlap of 0.2, and is pushed out to 0.5. With
    // zero velocity, the push is the only movement.
    const auto shallow = slide(glm::vec3(0, 0.3f, 0), glm::vec3(0), 0.1f);
    EXPECT_NEAR(shallow.position.y, 0.5f, 1e-3f);
    // Here the centre is below the top, an overlap of 0.7, and the ball stays where it is.
    const auto deep = slide(glm::vec3(0, -0.2f, 0), glm::vec3(0), 0.1f);
    EXPECT_NEAR(deep.position.y, -0.2f, 1e-5f);
}

TEST_F(SlideTest, TheFilterDecidesWhatBlocks) {
    floor();
    // Membership 2 shares no bit with the mask 1 used below, so this wall does not block.
    solid(Box{glm::vec3(0.5f, 2, 10)}, glm::vec3(2.5f, 2, 0), CollisionLayers{2, 0xFFFFFFFF});
    // This one has the default layers, like the floor that mask 1 does find in the ray test; it
    // lets the ball pass because it is a sensor.
    solid(Box{glm::vec3(0.5f, 2, 10)}, glm::vec3(1.5f, 2, 0), Sensor{});
    sync();
    const auto through = slide(glm::vec3(0, 1, 0), glm::vec3(8, 0, 0), 0.5f, QueryFilter{1});
    EXPECT_NEAR(through.position.x, 4.0f, 1e-4f);
    EXPECT_TRUE(hits.empty());
}

}  // namespace physics_test
