/*
 * Drives a headless app by hand-given time and checks that Update sees a blended position while
 * the fixed steps work on the true one. step_body moves the body in FixedUpdate, watch_body copies
 * the x that Update sees into Seen, and the tests read it back through seen(). The Mover resource
 * tells both systems which entity to use. A separate test covers the recording of debug lines.
 */
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "physics_fixture.hpp"

namespace physics_test {

using quill::app::App;

struct Mover {
    Entity body;
};
// One metre along x per fixed step.
void step_body(Res<Mover> mover, Query<Transform&, With<TransformInterpolation>> bodies) {
    // The addition needs the true pose: were the blended 0.5 still in place at the second step, x
    // would become 1.5 instead of 2.
    if (auto item = bodies.get(mover->body)) std::get<0>(*item)->translation.x += 1.0f;
}
struct Seen {
    float x = 0;
};
void watch_body(Res<Mover> mover, Query<const Transform&> transforms, ResMut<Seen> seen) {
    if (auto item = transforms.get(mover->body)) seen->x = std::get<0>(*item).translation.x;
}

struct InterpolationTest : ::testing::Test {
    App app = App::headless();
    Entity body;
    InterpolationTest() {
        app.add_plugin(PhysicsPlugin{});
        app.add_systems(quill::app::FixedUpdate, quill::ecs::sys<step_body>);
        app.add_systems(quill::app::Update, quill::ecs::sys<watch_body>);
        body = app.world().spawn(Transform{}, RigidBody{BodyKind::Kinematic}, TransformInterpolation{}, Collider{Sphere{}});
        // Both systems take these resources as parameters, so they are inserted before the first
        // update.
        app.world().insert_resource(Mover{body});
        app.world().init_resource<Seen>();
    }
    float seen() const { return const_cast<App&>(app).world().resource<Seen>().x; }
};

TEST_F(InterpolationTest, UpdateSeesTheBlendAndTheFixedStepTheTruePose) {
    // A power of two, so one and a half steps is an exact double and half a step is left over
    // without rounding.
    const double step = 1.0 / 64.0;
    app.update(step * 1.5);  // one step (0 -> 1), half a step left over
    EXPECT_NEAR(seen(), 0.5f, 1e-4f);
    app.update(step);  // one more step (1 -> 2), still half over
    EXPECT_NEAR(seen(), 1.5f, 1e-4f);
    // The collider sits at the true pose, not the blended one.
    const auto hit = cast_ray(app.world().resource<PhysicsWorld>(), glm::vec3(2, 5, 0), glm::vec3(0, -1, 0), 10,
                              RayKind::Hollow, QueryFilter{});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, body);
}

TEST_F(InterpolationTest, AWriteOutsideTheFixedStepsTeleports) {
    const double step = 1.0 / 64.0;
    app.update(step * 1.5);
    if (auto transform = app.world().get_mut<Transform>(body)) transform->translation.x = 100.0f;
    app.update(step);  // the step moves 100 -> 101; no blend from the old pose across the jump
    // Halfway from 100 to 101. A blend from the earlier true pose at 1 would give 51.
    EXPECT_NEAR(seen(), 100.5f, 1e-4f);
}

TEST(PhysicsDebug, LinesAreRecordedOnlyWhenSwitchedOn) {
    for (const bool on : {false, true}) {
        App app = App::headless();
        app.add_plugin(PhysicsPlugin{}).add_plugin(PhysicsDebugPlugin{DebugDrawConfig{on}});
        app.world().spawn(Transform{}, Collider{Box{}});
        // 1/60 s is longer than the 1/64 s step, so this one update contains a fixed step.
        app.update(1.0 / 60.0);
        EXPECT_EQ(app.world().resource<DebugLines>().lines.empty(), !on);
    }
}

}  // namespace physics_test
