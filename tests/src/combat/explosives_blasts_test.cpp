// Exploding props on a headless app: the player's share and its line, the bots' blast request,
// one explosion however many hits in a frame, and the prop's return.
#include <gtest/gtest.h>

#include "combat/explosives.hpp"
#include "engine/physics/physics.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "support/message_inbox.hpp"

namespace explosives {
namespace {

// A power of two, so this step and sums of it are exact in floating point.
constexpr double STEP = 1.0 / 64.0;

// Sets the two radii and leaves every other field at its default, for calling the pure functions
// without a world.
ExplosiveDef def_of(float radius, float radius_max) {
    ExplosiveDef def;
    def.radius = radius;
    def.radius_max = radius_max;
    return def;
}

// Runs the three explosive systems with one player standing 2 m from the blast centre. Tests spawn
// a prop, strike it, run frames and then read the inboxes for what the systems sent.
class Props : public ::testing::Test {
protected:
    Props() {
        app.add_message<bots::BotDamage>();
        app.add_message<bots::PlayerHit>();
        app.add_message<projectiles::SpawnProjectile>();
        app.add_message<particles::Burst>();
        // Zero protection lets the blast hurt the player. The test of protection raises it before
        // striking.
        world.insert_resource(player::PlayerState{.protection = 0.0f});
        app.add_systems(app::Update, ecs::group(ecs::sys<explosive_colliders>, ecs::sys<explosion_damage>, ecs::sys<respawn_explosives>));
        // The blast centre is 0.3 m above the prop's origin.
        player = world.spawn(ecs::Transform{glm::vec3(2, 0.3f, 0)}, player::Player{});
    }

    // The frame run here lets explosive_colliders read the extras and attach the Explosive and its
    // collider. A strike sent before that would find no prop.
    ecs::Entity prop(std::string extras) {
        const auto node = world.spawn(ecs::Transform{}, ecs::Visibility::Inherited, gltf::GltfExtras{std::move(extras)});
        app.update(STEP);
        return node;
    }
    // The damage message names the prop itself, not its collider. All the messages are queued
    // before the next update, so several strikes land in the same frame.
    void strike(ecs::Entity target, int times = 1) {
        for (int i = 0; i < times; ++i) world.resource_mut<ecs::Messages<bots::BotDamage>>().write(bots::BotDamage{target, {}, 1.0f});
    }
    void frames(int count, double step = STEP) {
        for (int i = 0; i < count; ++i) app.update(step);
    }
    const Explosive& explosive(ecs::Entity node) { return world.component<Explosive>(node); }
    // The collider is an entity of its own, reached through the prop's Explosive, so its layers
    // are not found on the node.
    std::uint32_t collider_membership(ecs::Entity node) {
        return world.component<physics::CollisionLayers>(explosive(node).collider).membership;
    }

    // The app must be declared before the world reference, since members are initialised in this
    // order.
    app::App app = app::App::headless();
    ecs::World& world = app.world();
    ecs::Entity player;
    support::Inbox<projectiles::SpawnProjectile> blasts;
    support::Inbox<bots::PlayerHit> hits;
    support::Inbox<particles::Burst> bursts;
};

TEST_F(Props, APlayerTwoMetresAwayTakesHalfAndTheLineSaysSo) {
    support::LogCapture log;
    const auto node = prop(R"({"explosive": {"radius": 4, "damage_percent": 50}})");
    strike(node);
    frames(1);
    // Falloff at 2 m of a 4 m radius is 1 - 2/4 = 0.5. Half of 50 percent is 25 percent of the 9
    // health points, which is 2.25.
    EXPECT_FLOAT_EQ(world.resource<player::PlayerState>().health, 9.0f - 2.25f);
    EXPECT_NE(log.text().find("info TNT exploded at [0.0, 0.3, 0.0]\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("info TNT hurt the player 2.0 m away: 25% of max health\n"), std::string::npos) << log.text();
    const auto struck = hits.take(world);
    ASSERT_EQ(struck.size(), 1u);
    // The hit is reported from the blast centre, 0.3 m above the prop's origin, not from the
    // origin.
    EXPECT_EQ(struck[0].from, glm::vec3(0, 0.3f, 0));
    const auto burst = bursts.take(world);
    ASSERT_EQ(burst.size(), 1u);
    EXPECT_EQ(burst[0].target, node);
}

TEST_F(Props, TheBotsBlastIsAProjectileThatBurstsAtOnce) {
    const auto node = prop(R"({"explosive": {"radius": 25, "damage_percent": 10}})");
    strike(node);
    frames(1);
    const auto sent = blasts.take(world);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(sent[0].damage, 9.0f);
    // The blast radius sent to the bots is bounded: the prop's 25 becomes 10 here, and the 0.5
    // passed to prop_blast below becomes 1.
    EXPECT_FLOAT_EQ(sent[0].explosion_radius, 10.0f);
    // A lifetime of zero is what makes the projectile burst where it starts.
    EXPECT_EQ(sent[0].lifetime, 0.0f);
    EXPECT_EQ(sent[0].start, glm::vec3(0, 0.3f, 0));
    EXPECT_FALSE(sent[0].self_radius);
    EXPECT_FALSE(sent[0].hostile);
    EXPECT_FLOAT_EQ(prop_blast(def_of(0.5f, 0.0f), glm::vec3(0)).explosion_radius, 1.0f);
}

TEST_F(Props, TwoHitsInOneFrameGiveOneExplosion) {
    const auto node = prop(R"({"explosive": {"radius": 4, "damage_percent": 50}})");
    // Both messages are read in the same update. If each set off a blast, the player would lose
    // 4.5 and not 2.25.
    strike(node, 2);
    frames(1);
    EXPECT_EQ(blasts.take(world).size(), 1u);
    EXPECT_EQ(hits.take(world).size(), 1u);
    EXPECT_FLOAT_EQ(world.resource<player::PlayerState>().health, 9.0f - 2.25f);
}

TEST_F(Props, UnderProtectionThePlayerIsSparedButThePropStillBlows) {
    world.resource_mut<player::PlayerState>().protection = 1.0f;
    const auto node = prop(R"({"explosive": {"radius": 4, "damage_percent": 50}})");
    strike(node);
    frames(1);
    EXPECT_FLOAT_EQ(world.resource<player::PlayerState>().health, 9.0f);
    // Protection suppresses the hit message as well as the loss of health, while the blast for the
    // bots is still sent.
    EXPECT_TRUE(hits.take(world).empty());
    EXPECT_EQ(blasts.take(world).size(), 1u);
}

TEST_F(Props, AnExplodedPropHidesAndComesBackAfterItsTime) {
    const auto node = prop(R"({"explosive": {"radius": 4, "respawn": 5}})");
    strike(node);
    frames(1);
    EXPECT_EQ(world.component<ecs::Visibility>(node), ecs::Visibility::Hidden);
    // With no membership the collider belongs to no layer, though the entity itself stays and can
    // be switched back on.
    EXPECT_EQ(collider_membership(node), 0u);
    // The prop is down, so this strike must do nothing. The inbox is read after both frames and
    // still holds a single blast.
    strike(node);
    frames(1);
    EXPECT_TRUE(blasts.take(world).size() == 1u);
    // Two steps of 1/64 s have already passed, so these frames bring the total to about 4.78 s,
    // just short of the 5 s respawn time. The single frame after the check brings it to about 5.03
    // s.
    frames(19, 0.25);  // 4.75 s more
    EXPECT_EQ(world.component<ecs::Visibility>(node), ecs::Visibility::Hidden);
    frames(1, 0.25);
    EXPECT_EQ(world.component<ecs::Visibility>(node), ecs::Visibility::Inherited);
    EXPECT_EQ(collider_membership(node), collision::HIT_COLLIDER);
    // Striking again shows that the prop is armed once more, not merely visible.
    strike(node);
    frames(1);
    EXPECT_EQ(blasts.take(world).size(), 1u);
}

TEST_F(Props, WithoutARespawnTimeItTakesNinetySeconds) {
    const auto node = prop(R"({"explosive": {"radius": 4}})");
    strike(node);
    frames(1);
    // The timer starts at the default and is already counted down by one step in the frame of the
    // explosion.
    EXPECT_NEAR(explosive(node).respawn_timer, DEFAULT_RESPAWN - STEP, 1e-4);
}

TEST(PlayerFalloff, IsFullWithinRadiusMaxAndNothingPastRadius) {
    // Here radius_max is larger than radius, and full damage reaches right up to 6 m, then stops
    // at once: 6.02 m gives zero.
    EXPECT_EQ(player_falloff(def_of(3.0f, 6.0f), 6.0f), 1.0f);
    EXPECT_EQ(player_falloff(def_of(3.0f, 6.0f), 6.02f), 0.0f);
    // With radius_max at zero the share falls off evenly, so 2 m of 4 m gives 1 - 2/4 = 0.5.
    EXPECT_FLOAT_EQ(player_falloff(def_of(4.0f, 0.0f), 2.0f), 0.5f);
}

}  // namespace
}  // namespace explosives
