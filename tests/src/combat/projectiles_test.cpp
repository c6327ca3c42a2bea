// Projectiles on a headless app with physics: flight, direct hits, blasts and the explosion's
// look; the blast rules as tables.
#include "combat/projectiles.hpp"
#include "shell/engine.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "match/collision_layers.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/message_inbox.hpp"
#include "support/temp_folder.hpp"
#include "world/map_gravity.hpp"

namespace projectiles {
namespace {

// A power of two, so frame times add up without rounding: 32 steps make exactly 0.5 s, which the
// lifetime test counts on.
constexpr double STEP = 1.0 / 64.0;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// ---- the rules as tables

struct FalloffCase {
    std::string_view name;
    float d;
    float radius;
    // Picks the curve. The rows fit 1 - 0.7 * d / radius when false and 1 - (d / radius)^2 when
    // true, so half way out gives 0.65 or 0.75.
    bool rocket;
    float share;
};

// The edge itself still counts for the non-rocket curve: 4.0 keeps 30 percent, while 4.001 drops
// straight to nothing. The rocket curve has already reached zero there. A NaN distance must give
// zero damage instead of spreading NaN into health.
const FalloffCase falloff_cases[] = {
    {"AtTheCentreAll", 0.0f, 4.0f, false, 1.0f},
    {"HalfWayOutSixtyFive", 2.0f, 4.0f, false, 0.65f},
    {"AtTheEdgeThirty", 4.0f, 4.0f, false, 0.3f},
    {"BeyondTheEdgeNothing", 4.001f, 4.0f, false, 0.0f},
    {"RocketAtTheCentreAll", 0.0f, 4.0f, true, 1.0f},
    {"RocketHalfWayThreeQuarters", 2.0f, 4.0f, true, 0.75f},
    {"RocketAtTheRadiusNothing", 4.0f, 4.0f, true, 0.0f},
    {"NotANumberNothing", NaN, 4.0f, false, 0.0f},
};

class BlastFalloff : public ::testing::TestWithParam<FalloffCase> {};

TEST_P(BlastFalloff, FollowsTheBlastKind) {
    const auto& c = GetParam();
    EXPECT_NEAR(bot_falloff(c.d, c.radius, c.rocket), c.share, 1e-6f);
    // hostile_falloff has no rocket flag and shares the non-rocket curve, so the rocket rows do
    // not apply to it.
    if (!c.rocket) {
        EXPECT_NEAR(hostile_falloff(c.d, c.radius), c.share, 1e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P(Blasts, BlastFalloff, ::testing::ValuesIn(falloff_cases), support::CaseName{});

struct PushCase {
    std::string_view name;
    glm::vec3 push;
    glm::vec3 chest;
    float radius;
    float force;
    // None where the blast must leave the push alone, which is different from a push of zero.
    std::optional<glm::vec3> pushed;
};

// The added push fits 0.7 * force * (1 - d / radius): at 2 of 4 m with force 10 that is 7 * 0.5 =
// 3.5. A chest below the blast is still pushed up, and one exactly at the blast, where there is no
// direction, goes straight up. In the capped row 99 + 70 would be 169, so the result stops at 100.
const PushCase push_cases[] = {
    {"AtTheBlastStraightUp", glm::vec3(0), glm::vec3(0), 4.0f, 10.0f, glm::vec3(0, 7, 0)},
    {"HalfWayHalfAsStrong", glm::vec3(0), glm::vec3(0, 2, 0), 4.0f, 10.0f, glm::vec3(0, 3.5f, 0)},
    {"FromAboveStillUp", glm::vec3(0), glm::vec3(0, -2, 0), 4.0f, 10.0f, glm::vec3(0, 3.5f, 0)},
    {"SidewaysAlongTheFloor", glm::vec3(0), glm::vec3(2, 0, 0), 4.0f, 10.0f, glm::vec3(3.5f, 0, 0)},
    {"CappedAtAHundred", glm::vec3(0, 99, 0), glm::vec3(0, 0, 0), 4.0f, 100.0f, glm::vec3(0, 100, 0)},
    {"OutOfReachNone", glm::vec3(0), glm::vec3(0, 4, 0), 4.0f, 10.0f, std::nullopt},
    {"NoForceNone", glm::vec3(0), glm::vec3(0, 1, 0), 4.0f, 0.0f, std::nullopt},
    {"NoRadiusNone", glm::vec3(0), glm::vec3(0, 1, 0), 0.0f, 10.0f, std::nullopt},
};

class RocketPush : public ::testing::TestWithParam<PushCase> {};

TEST_P(RocketPush, PushesUpAwayFromTheBlast) {
    const auto& c = GetParam();
    // The blast sits at the origin, so each row's chest position is also its offset from the
    // blast.
    const auto pushed = rocket_push(c.push, c.chest, glm::vec3(0), c.radius, c.force);
    // Has to be an ASSERT: once presence matches, a present result means c.pushed is present too
    // and can be dereferenced below.
    ASSERT_EQ(pushed.has_value(), c.pushed.has_value());
    if (!pushed) return;
    EXPECT_NEAR(glm::length(*pushed - *c.pushed), 0.0f, 1e-4f) << pushed->x << " " << pushed->y << " " << pushed->z;
}

INSTANTIATE_TEST_SUITE_P(Blasts, RocketPush, ::testing::ValuesIn(push_cases), support::CaseName{});

// The values fit 0.7 * (1 - d^2 / r^2): 1.5 of 3 m gives 0.7 * 0.75 = 0.525. A radius of zero must
// give zero, not the result of 0 / 0.
TEST(SelfDamage, IsQuadraticWithinTheSelfRadiusAndNothingAtIt) {
    EXPECT_NEAR(self_damage_factor(0.0f, 3.0f), 0.7f, 1e-6f);
    EXPECT_NEAR(self_damage_factor(1.5f, 3.0f), 0.525f, 1e-6f);
    EXPECT_EQ(self_damage_factor(3.0f, 3.0f), 0.0f);
    EXPECT_EQ(self_damage_factor(0.0f, 0.0f), 0.0f);
}

TEST(BotDistance, TakesTheNearerOfOriginAndRaisedPoint) {
    // The first argument is the bot's origin and the raised point lies 1 m above it. From y = -3
    // the raised point is at -2, so 2 m wins; from y = 3 it is at 4, so the origin's 3 m wins.
    EXPECT_FLOAT_EQ(bot_distance(glm::vec3(0, -3, 0), glm::vec3(0)), 2.0f);
    EXPECT_FLOAT_EQ(bot_distance(glm::vec3(0, 3, 0), glm::vec3(0)), 3.0f);
}

TEST(Facing, TurnsMinusZTowardTheFlight) {
    // Straight up and down are listed because a rotation built from an up vector breaks down
    // there. The last direction is not of unit length, so the result must not depend on length.
    for (const glm::vec3 dir : {glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0), glm::vec3(0, -1, 0), glm::vec3(1, 1, 1)}) {
        const glm::vec3 forward = facing(dir) * glm::vec3(0, 0, -1);
        EXPECT_NEAR(glm::length(forward - glm::normalize(dir)), 0.0f, 1e-5f);
    }
    // A zero direction cannot be normalized, so the identity rotation is expected instead of NaN.
    EXPECT_EQ(facing(glm::vec3(0)), glm::quat(1, 0, 0, 0));
}

// Scale follows (0.3 + 0.7 * t) * radius, where t is the share of life gone: 1.2, then 0.65 * 4 =
// 2.6, then 4. Alpha is 0.9 * (1 - t). The last age lies past the end of life, so t must be
// clamped at 1.
TEST(ExplosionLook, GrowsFromAThirdAndFadesOverItsLife) {
    const ExplosionLook start = explosion_look(0.0f, 4.0f);
    EXPECT_FLOAT_EQ(start.scale, 1.2f);
    EXPECT_FLOAT_EQ(start.alpha, 0.9f);
    const ExplosionLook half = explosion_look(EXPLOSION_LIFE / 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(half.scale, 2.6f);
    EXPECT_FLOAT_EQ(half.alpha, 0.45f);
    const ExplosionLook end = explosion_look(1.0f, 4.0f);
    EXPECT_FLOAT_EQ(end.scale, 4.0f);
    EXPECT_FLOAT_EQ(end.alpha, 0.0f);
}

// ---- flight on a headless app

class Flight : public ::testing::Test {
protected:
    Flight() {
        app.add_plugin(physics::PhysicsPlugin{});
        app.add_plugin(assets::AssetsPlugin{data.path(), 1});
        app.add_message<SpawnProjectile>();
        app.add_message<bots::BotDamage>();
        app.add_message<bots::PlayerHit>();
        // Without protection, so blasts and hits in these tests really take health away.
        world.insert_resource(player::PlayerState{.protection = 0.0f});
        // Chained in this order so that a request can spawn, burst and be seen as an explosion
        // within one update; several tests look after a single frame.
        app.add_systems(app::Update, ecs::chain(ecs::sys<spawn_projectiles>, ecs::sys<projectile_impact>, ecs::sys<animate_explosions>));
        player = world.spawn(ecs::Transform{glm::vec3(0, 1, 0)}, player::Player{});
        // A global that outlives the app, so it is set again for each test.
        map::MAP_GRAVITY = 9.81f;
    }

    void send(SpawnProjectile request) { world.resource_mut<ecs::Messages<SpawnProjectile>>().write(std::move(request)); }
    // Steps the app, keeping every damage and hit message (a message lives two frames).
    void frames(int count, double step = STEP) {
        for (int i = 0; i < count; ++i) {
            app.update(step);
            for (auto& message : damage_inbox.take(world)) damage.push_back(message);
            for (auto& message : hits_inbox.take(world)) hits.push_back(message);
        }
    }
    // With an owner the box becomes a hit collider whose BotPart names that bot, so a hit on the
    // box is reported as damage to the owner. Without one it is plain scenery such as a floor.
    ecs::Entity box(glm::vec3 at, glm::vec3 half, std::optional<ecs::Entity> owner = std::nullopt) {
        const ecs::Transform place{at};
        const auto entity = world.spawn(place, ecs::GlobalTransform{place.matrix()}, physics::Collider{physics::Box{half}});
        if (owner) {
            world.insert(entity, physics::CollisionLayers{collision::HIT_COLLIDER, collision::ALL});
            world.insert(entity, bots::BotPart{*owner});
        }
        return entity;
    }
    // Has no collider: it serves as a target for blasts, which go by distance.
    ecs::Entity bot(glm::vec3 at) {
        const ecs::Transform place{at};
        return world.spawn(place, ecs::GlobalTransform{place.matrix()}, bots::BotMarker{});
    }
    std::size_t flying() { return world.query<const Projectile&>().count(); }
    std::vector<ecs::Entity> explosions() {
        std::vector<ecs::Entity> out;
        for (auto [entity, explosion] : world.query<ecs::Entity, const Explosion&>()) out.push_back(entity);
        return out;
    }
    // The self damage radius (3 m) is smaller than the push radius (4 m), so between the two a
    // rocket pushes the player without hurting them.
    static SpawnProjectile rocket(glm::vec3 start, glm::vec3 dir, float speed) {
        return SpawnProjectile{.self_radius = 3.0f, .visual = ModelVisual{"rockets/none/rocket.gltf"}, .push_radius = 4.0f,
                               .push_force = 12.0f, .start = start, .dir = dir, .speed = speed, .lifetime = 4.0f,
                               .damage = 90.0f, .explosion_radius = 4.0f};
    }
    // Hostile, so it is aimed at the player and not at bots. No explosion radius is set; tests
    // that need a blast add one.
    static SpawnProjectile ball(glm::vec3 start, glm::vec3 dir, float speed, float lifetime) {
        return SpawnProjectile{.self_radius = std::nullopt, .visual = BallVisual{0.1f, glm::vec4(1, 0, 0, 1)}, .start = start, .dir = dir, .speed = speed,
                               .lifetime = lifetime, .damage = 2.0f, .hostile = true};
    }

    // Declared before app and so destroyed after it: the folder outlives the assets plugin that
    // was given its path.
    support::TempFolder data;
    app::App app = app::App::headless();
    // Bound to app's world, so app has to stay declared above it.
    ecs::World& world = app.world();
    ecs::Entity player;
    support::Inbox<bots::BotDamage> damage_inbox;
    support::Inbox<bots::PlayerHit> hits_inbox;
    std::vector<bots::BotDamage> damage;
    std::vector<bots::PlayerHit> hits;
};

// The blast is 0.3 m from the bot's origin and 0.7 m from its raised point; the nearer one counts,
// giving 9 * (1 - 0.7 * 0.3 / 2) = 8.055.
TEST_F(Flight, ALifetimeOfZeroBurstsOnTheFirstFrameWhereItStarts) {
    const auto target = bot(glm::vec3(10, 0, 0));
    send(SpawnProjectile{.self_radius = std::nullopt, .visual = BallVisual{0.05f, glm::vec4(1)}, .start = glm::vec3(10, 0.3f, 0), .dir = glm::vec3(0, 1, 0),
                         .speed = 0.01f, .lifetime = 0.0f, .damage = 9.0f, .explosion_radius = 2.0f});
    frames(1);
    EXPECT_EQ(flying(), 0u);
    const auto blasts = explosions();
    ASSERT_EQ(blasts.size(), 1u);
    // Compared exactly: the burst must come before the projectile takes its first small step.
    EXPECT_EQ(world.component<ecs::Transform>(blasts[0]).translation, glm::vec3(10, 0.3f, 0));
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].target, target);
    EXPECT_NEAR(damage[0].amount, 9.0f * (1.0f - 0.7f * 0.3f / 2.0f), 1e-4f);
}

TEST_F(Flight, AFastProjectileNeverPassesAThinWall) {
    const auto owner = world.spawn(bots::BotMarker{});
    box(glm::vec3(0, 5, -30), glm::vec3(5, 5, 0.01f), owner);
    // One frame lets physics take in the wall before the shot is fired.
    frames(1);
    // 2,000 m/s: 31 m a frame, far more than the wall is thick.
    auto request = ball(glm::vec3(0, 5, 0), glm::vec3(0, 0, -1), 2000.0f, 5.0f);
    // ball() makes hostile shots; this one has to hurt a bot.
    request.hostile = false;
    request.damage = 7.0f;
    send(request);
    frames(3);
    EXPECT_EQ(flying(), 0u);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].target, owner);
    EXPECT_EQ(damage[0].amount, 7.0f);
    // The request has no explosion radius, so a direct hit does its damage without leaving an
    // explosion entity.
    EXPECT_TRUE(explosions().empty());
}

TEST_F(Flight, WithoutAStepItStillBurstsAtTheEndOfItsLifetime) {
    // None of these speeds gives a usable step, so the lifetime alone has to end the flight. After
    // the first frame, 32 more make up the 0.5 s.
    for (const float speed : {0.0f, NaN, INF}) {
        send(ball(glm::vec3(0, 50, 0), glm::vec3(1, 0, 0), speed, 0.5f));
        frames(1);
        EXPECT_EQ(flying(), 1u) << speed;
        frames(32);
        EXPECT_EQ(flying(), 0u) << speed;
    }
}

// A NaN position could not be placed in the world or measured against targets, so the projectile
// goes without doing damage.
TEST_F(Flight, AProjectileWhoseStartIsNotFiniteIsRemovedWithoutABlast) {
    auto request = rocket(glm::vec3(NaN, 0, 0), glm::vec3(1, 0, 0), 10.0f);
    send(request);
    frames(1);
    EXPECT_EQ(flying(), 0u);
    EXPECT_TRUE(explosions().empty());
}

TEST_F(Flight, AHostileBallNearThePlayerHurtsWithAHitFromBehindIt) {
    box(glm::vec3(0, -0.5f, 0), glm::vec3(20, 0.5f, 20));
    frames(1);
    send(ball(glm::vec3(0, 1, -10), glm::normalize(glm::vec3(0, -1, 10)), 40.0f, 5.0f));
    // At 40 m/s the ball covers 0.625 m a frame, so 30 frames are 18.75 m, well over the 10 m to
    // the player.
    frames(30);
    EXPECT_EQ(flying(), 0u);
    EXPECT_FLOAT_EQ(world.resource<player::PlayerState>().health, 7.0f);
    ASSERT_EQ(hits.size(), 1u);
    // The hit's origin lies back along the flight, not at the point of impact beside the player,
    // so it tells which side the shot came from.
    EXPECT_LT(hits[0].from.z, -5.0f);
}

TEST_F(Flight, ARocketUnderThePlayerJumpsThemAndLogsItsSelfDamage) {
    support::LogCapture log;
    box(glm::vec3(0, -0.5f, 0), glm::vec3(20, 0.5f, 20));
    frames(1);
    // At 90 m/s the rocket moves 1.4 m in a frame, so it crosses the 0.5 m to the floor, whose top
    // is at y = 0, at once.
    send(rocket(glm::vec3(0, 0.5f, 0), glm::vec3(0, -1, 0), 90.0f));
    frames(1);
    const auto& pushed = world.component<player::Player>(player).push;
    // The chest is 2 m above the blast: k = 0.5, push 0.7 x 12 x 0.5 straight up.
    EXPECT_NEAR(pushed.y, 4.2f, 1e-4f);
    EXPECT_NE(log.text().find("info rocket jump: 2.0 m from the blast, push 4.2\n"), std::string::npos) << log.text();
    // (1 - 4/9) x 0.7 x 90 = 35.
    EXPECT_NE(log.text().find("info rocket self damage: 2.0 m, 35.00 (health -26.00)\n"), std::string::npos) << log.text();
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(Flight, UnderProtectionTheSelfDamageLineIsStillWritten) {
    support::LogCapture log;
    // Longer than the two short frames of this test. The damage is still worked out and logged,
    // but health stays at 9 and no hit message is sent.
    world.resource_mut<player::PlayerState>().protection = 2.0f;
    box(glm::vec3(0, -0.5f, 0), glm::vec3(20, 0.5f, 20));
    frames(1);
    send(rocket(glm::vec3(0, 0.5f, 0), glm::vec3(0, -1, 0), 90.0f));
    frames(1);
    EXPECT_NE(log.text().find("info rocket self damage: 2.0 m, 35.00 (health 9.00)\n"), std::string::npos) << log.text();
    EXPECT_FLOAT_EQ(world.resource<player::PlayerState>().health, 9.0f);
    EXPECT_TRUE(hits.empty());
}

TEST_F(Flight, AHostileBlastDoesThirtyPercentAtItsEdge) {
    // Zero speed and lifetime burst it on the spot, exactly 4 m from the player's position, so 10
    // * 0.3 = 3 of the 9 health is lost.
    auto request = ball(glm::vec3(4, 1, 0), glm::vec3(0, 1, 0), 0.0f, 0.0f);
    request.explosion_radius = 4.0f;
    request.damage = 10.0f;
    send(request);
    frames(1);
    EXPECT_NEAR(world.resource<player::PlayerState>().health, 6.0f, 1e-5f);
}

TEST_F(Flight, TheExplosionGetsItsSphereThenGrowsFadesAndGoes) {
    send(SpawnProjectile{.self_radius = std::nullopt, .visual = BallVisual{}, .start = glm::vec3(0, 20, 0), .dir = glm::vec3(0, 1, 0), .speed = 0.01f,
                         .lifetime = 0.0f, .damage = 1.0f, .explosion_radius = 2.0f});
    frames(1);
    const auto blasts = explosions();
    ASSERT_EQ(blasts.size(), 1u);
    const auto blast = blasts[0];
    const auto* material = world.get<assets::MeshMaterial3d>(blast);
    ASSERT_NE(material, nullptr);
    const auto& store = world.resource<assets::Assets<assets::Material>>();
    EXPECT_EQ(store.get(material->handle)->alpha_mode, assets::AlphaMode::Add);
    // In the frame of the burst the scale is still 1; growth shows from the next frame on.
    EXPECT_EQ(world.component<ecs::Transform>(blast).scale, glm::vec3(1.0f));
    // Copied now because the component that material points to goes away with the explosion.
    const auto id = material->handle.id();
    frames(1, 0.175);
    EXPECT_FLOAT_EQ(world.component<ecs::Transform>(blast).scale.x, (0.3f + 0.7f * 0.5f) * 2.0f);
    EXPECT_NEAR(store.get(id)->base_color.a, 0.45f, 1e-6f);
    // The second 0.175 s completes the life of 0.35 s. The entity goes in this frame, and its
    // material is gone from the store a frame later.
    frames(1, 0.175);
    EXPECT_FALSE(world.alive(blast));
    frames(1);
    EXPECT_EQ(world.resource<assets::Assets<assets::Material>>().get(id), nullptr);
}

}  // namespace
}  // namespace projectiles
