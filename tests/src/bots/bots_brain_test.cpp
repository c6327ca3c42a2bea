// The zombies' brain and movement at the 64 Hz step, on the demo arena's collision.
#include <gtest/gtest.h>

#include "bots/bots_options.hpp"
#include "bots/bots_rules.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "support/log_capture.hpp"
#include "zombie_arena.hpp"

namespace bots_test {
namespace {

// Builds zombie types by hand, spawns them on the demo arena's collision and steps the
// fixed-update systems, then reads the zombies' state, the player's health and the messages sent.
// Brain runs bot_ai alone, so its zombies stand where a test places them; Movement adds
// bot_locomotion for walls, falls, bobbing and the navigation mesh. A test sets its types first,
// then spawns, places and steps. Times are counted in steps of 1/64 s, so the 1 s attack used here
// is 64 steps.
bots::BotType melee_type(float attack_distance) {
    bots::BotType type;
    type.name = "melee";
    type.def.health = 10.0f;
    type.def.damagePerHit = 1.0f;
    type.def.attackDistance = attack_distance;
    type.def.attackingSpeed = 3.0f;
    type.def.notAttackingSpeed = 1.0f;
    type.def.detectRadius = 5.0f;
    // Not 0, so that a score wrongly given for a death would show in the test that expects none.
    type.def.scorePerKill = 7;
    type.attack_time = 1.0f;
    return type;
}

// Starts from melee_type with a reach of 1 m. The class alone does not make it shoot: with a
// bullet speed of 0 the same type fights in melee, as a test below checks.
bots::BotType shooter_type(float range) {
    bots::BotType type = melee_type(1.0f);
    type.name = "shooter";
    type.def.class_name = "ZombieShooting";
    type.def.rangeShootingDistance = range;
    type.def.speedBullet = 10.0f;
    return type;
}

class Brain : public ::testing::Test {
protected:
    explicit Brain(bool locomotion = false) {
        auto& app = arena.app;
        add_zombie_messages(app);
        world().insert_resource(launch::LaunchOptions{});
        world().insert_resource(bots::BotOptions{});
        world().insert_resource(player::PlayerState{});
        player = world().spawn(ecs::Transform{PLAYER_SPAWN}, player::Player{.spawn_point = PLAYER_SPAWN});
        // With both systems, the chain puts bot_ai ahead of bot_locomotion, so a step moves the
        // zombie by the state decided in that same step.
        if (locomotion)
            app.add_systems(app::FixedUpdate, ecs::chain(ecs::sys<bots::bot_ai>, ecs::sys<bots::bot_locomotion>));
        else
            app.add_systems(app::FixedUpdate, ecs::sys<bots::bot_ai>);
        app.add_systems(app::Update, ecs::group(ecs::sys<bots::damage_zombies>, ecs::sys<bots::remove_dead_zombies>));
    }
    ecs::World& world() { return arena.world(); }
    void use_types(std::vector<bots::BotType> types) { world().insert_resource(bots::BotDefs{std::move(types)}); }
    // Needs use_types first, as the type is looked up in BotDefs and at throws for an index out of
    // range. The spawn is only queued until apply_commands runs. The new zombie is then taken as
    // the last one the query meets, so this counts on later spawns coming later in the query.
    ecs::Entity spawn(std::size_t type, glm::vec3 ground) {
        ecs::Commands commands(world(), "test");
        spawn_zombie(commands, world().resource<assets::AssetServer>(), world().resource_mut<assets::Assets<anim::AnimationGraph>>(),
                     world().resource<bots::BotDefs>().types.at(type), type, ground);
        world().apply_commands();
        return zombies().back();
    }
    std::vector<ecs::Entity> zombies() {
        std::vector<ecs::Entity> out;
        for (auto [entity, bot] : world().query<ecs::Entity, const bots::Bot&>()) out.push_back(entity);
        return out;
    }
    // Replaces the whole position, height included, so the ground point given to spawn no longer
    // matters afterwards.
    void place(ecs::Entity zombie, glm::vec3 at) { world().get_mut<ecs::Transform>(zombie)->translation = at; }
    const bots::Bot& bot(ecs::Entity zombie) { return world().component<bots::Bot>(zombie); }
    player::PlayerState& state() { return world().resource_mut<player::PlayerState>(); }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) arena.app.update(STEP);
    }
    // Ground points at a horizontal distance from the player, along +X.
    static glm::vec3 beside_player(float distance) { return {PLAYER_SPAWN.x + distance, 0.0f, PLAYER_SPAWN.z}; }

    arena::ArenaCollision arena;
    ecs::Entity player;
    Inbox<bots::PlayerHit> hits;
    Inbox<projectiles::SpawnProjectile> shots;
};

// A reach of 0 in the record gets a floor of 0.8 m: 0.79 attacks and 0.81 still chases. The two
// stand on opposite sides of the player, so neither is in the other's way.
TEST_F(Brain, AMeleeReachOfZeroStillHitsFromEightTenthsOfAMetre) {
    use_types({melee_type(0.0f)});
    // Without this the protection a fresh PlayerState starts with would swallow the blow.
    state().protection = 0.0f;
    const ecs::Entity near = spawn(0, beside_player(0.79f));
    const ecs::Entity far = spawn(0, beside_player(-0.81f));
    place(near, PLAYER_SPAWN + glm::vec3(0.79f, 0.0f, 0.0f));
    place(far, PLAYER_SPAWN + glm::vec3(-0.81f, 0.0f, 0.0f));
    step();
    EXPECT_EQ(bot(near).state, bots::BotState::Attack);
    EXPECT_EQ(bot(far).state, bots::BotState::Chase);  // within its detect radius
    const auto landed = hits.take(world());
    ASSERT_EQ(landed.size(), 1u);  // the timer starts at 0: a zombie spawned within reach strikes at once
    EXPECT_EQ(landed[0].from, world().component<ecs::Transform>(near).translation);
    // One blow of damagePerHit 1 from the starting health of 9; the chasing zombie adds nothing.
    EXPECT_EQ(state().health, 8.0f);
}

// A shooting range of 0 becomes 3 m, so 2.9 attacks and 3.1 chases. The melee reach of 1 m plays
// no part, or the nearer zombie would chase as well.
TEST_F(Brain, AShooterWithoutARangeShootsFromThreeMetresAndAimsAtThePlayer) {
    use_types({shooter_type(0.0f)});
    const ecs::Entity inside = spawn(0, {});
    place(inside, PLAYER_SPAWN + glm::vec3(2.9f, 0.0f, 0.0f));
    const ecs::Entity outside = spawn(0, {});
    place(outside, PLAYER_SPAWN + glm::vec3(0.0f, 0.0f, -3.1f));
    step();
    EXPECT_EQ(bot(inside).state, bots::BotState::Attack);
    EXPECT_EQ(bot(outside).state, bots::BotState::Chase);
    const auto fired = shots.take(world());
    ASSERT_EQ(fired.size(), 1u);
    const glm::vec3 start = PLAYER_SPAWN + glm::vec3(2.9f, 1.3f, 0.0f);
    // The shot leaves 1.3 m above the zombie's origin and aims 0.3 m above the player's. From 2.9
    // m away that is (-2.9, -1.0, 0) before normalizing, slightly downward, and the ball starts
    // 0.6 m along it.
    const glm::vec3 dir = glm::normalize(PLAYER_SPAWN + glm::vec3(0.0f, 0.3f, 0.0f) - start);
    EXPECT_NEAR(glm::distance(fired[0].dir, dir), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(fired[0].start, start + 0.6f * dir), 0.0f, 1e-5f);
    EXPECT_TRUE(fired[0].hostile);
    EXPECT_EQ(fired[0].speed, 10.0f);
    EXPECT_EQ(fired[0].explosion_radius, 0.0f);
    EXPECT_EQ(std::get<projectiles::BallVisual>(fired[0].visual).radius, 0.08f);
    EXPECT_TRUE(hits.take(world()).empty());  // shots hurt when they land, not here
}

// At 2.9 m the zombie is within the shooting range of 10 m but beyond the melee reach of 1 m, so
// Chase shows that the range was not used.
TEST_F(Brain, AShooterWithoutShotSpeedFightsInMelee) {
    bots::BotType type = shooter_type(10.0f);
    type.def.speedBullet = 0.0f;
    use_types({type});
    const ecs::Entity zombie = spawn(0, {});
    place(zombie, PLAYER_SPAWN + glm::vec3(2.9f, 0.0f, 0.0f));
    step();
    EXPECT_EQ(bot(zombie).state, bots::BotState::Chase);
    EXPECT_TRUE(shots.take(world()).empty());
}

TEST_F(Brain, TheFirstBlowComesHalfAnAttackAfterReachingThePlayerThenEveryAttack) {
    use_types({melee_type(2.0f)});
    state().protection = 0.0f;
    const ecs::Entity zombie = spawn(0, {});
    place(zombie, PLAYER_SPAWN + glm::vec3(3.0f, 0.0f, 0.0f));
    step();  // out of reach: the timer is set to half an attack
    // Empties the inbox, so that the loop below counts just the blows after the zombie is moved
    // into reach.
    hits.take(world());
    place(zombie, PLAYER_SPAWN + glm::vec3(1.0f, 0.0f, 0.0f));
    std::vector<int> blows;
    for (int i = 1; i <= 160; ++i) {
        step();
        if (!hits.take(world()).empty()) blows.push_back(i);
    }
    // Half of the 1 s attack is 32 steps, then a whole one of 64 follows each time: 32, 96, 160.
    // Three blows of 1 take the health from 9 to 6.
    EXPECT_EQ(blows, (std::vector<int>{32, 96, 160}));
    EXPECT_EQ(state().health, 6.0f);
}

TEST_F(Brain, SpawnProtectionStopsTheDamageButNotTheBlowAndRunsOut) {
    use_types({melee_type(2.0f)});
    // At 64 steps a second 2.3 s is 147.2 steps, so the protection is used up in the 148th and has
    // to stop at exactly 0, not below.
    EXPECT_EQ(state().protection, 2.3f);
    const ecs::Entity zombie = spawn(0, {});
    place(zombie, PLAYER_SPAWN + glm::vec3(1.0f, 0.0f, 0.0f));
    // Blows at steps 1, 65 and 129 fall within the 2.3 s (148 steps); the one at 193 lands.
    std::vector<int> landed;
    for (int i = 1; i <= 200; ++i) {
        step();
        if (!hits.take(world()).empty()) landed.push_back(i);
        if (i == 148) {
            EXPECT_EQ(state().protection, 0.0f);
            EXPECT_EQ(state().health, 9.0f);
        }
    }
    // The attack timer keeps running under protection. Had it waited, the first hit would have
    // landed right after step 148 and not at 193, which is 1 + 3 * 64.
    EXPECT_EQ(landed, std::vector<int>{193});
    EXPECT_EQ(state().health, 8.0f);
    EXPECT_EQ(bot(zombie).state, bots::BotState::Attack);
}

TEST_F(Brain, ADeadPlayerTurnsEveryZombieIdle) {
    use_types({melee_type(2.0f)});
    state().health = 0.0f;
    bots::BotOptions hunting;
    // Hunting is on to show that the player's death outranks it: even a zombie in reach that
    // chases from any distance goes idle.
    hunting.hunt = true;
    world().insert_resource(hunting);
    const ecs::Entity zombie = spawn(0, {});
    place(zombie, PLAYER_SPAWN + glm::vec3(1.0f, 0.0f, 0.0f));
    step(10);
    EXPECT_EQ(bot(zombie).state, bots::BotState::Idle);
    // Half of the 1 s attack, the same value as out of reach, and unchanged after ten steps: the
    // timer is held there and not run down.
    EXPECT_EQ(bot(zombie).timer, 0.5f);
    EXPECT_TRUE(hits.take(world()).empty());
}

TEST_F(Brain, HuntingZombiesChaseFromAnyDistance) {
    use_types({melee_type(1.0f)});
    const ecs::Entity zombie = spawn(0, {});
    // 15 m is three times the detect radius of 5, so the zombie stays idle until hunting is
    // switched on.
    place(zombie, PLAYER_SPAWN + glm::vec3(0.0f, 0.0f, -15.0f));
    step();
    EXPECT_EQ(bot(zombie).state, bots::BotState::Idle);
    bots::BotOptions hunting;
    hunting.hunt = true;
    world().insert_resource(hunting);
    step();
    EXPECT_EQ(bot(zombie).state, bots::BotState::Chase);
}

TEST_F(Brain, TheTraceLogsThePlayerAndEveryZombieEveryTwoSeconds) {
    use_types({melee_type(1.0f)});
    launch::LaunchOptions tracing;
    tracing.trace = true;
    world().insert_resource(tracing);
    const ecs::Entity zombie = spawn(0, {});
    // The second decimals show the rounding in the trace, 1.24 to 1.2 and -3.04 to -3.0. The
    // zombie is never grounded here because bot_locomotion does not run in this fixture.
    place(zombie, glm::vec3(1.24f, 0.5f, -3.04f));
    support::LogCapture log;
    // 128 steps are 2 s, one period of the trace, so one line for the player and one for the
    // zombie are expected.
    step(128);
    std::vector<std::string> lines;
    for (const std::string& line : log.lines())
        if (line.starts_with("info player") || line.starts_with("info bot")) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "info player health 9.0 score 0");
    EXPECT_EQ(lines[1], "info bot melee Idle hp=10.0 pos=[1.2, 0.5, -3.0] grounded=false");
}

class Movement : public Brain {
protected:
    Movement() : Brain(true) {}
};

TEST_F(Movement, AZombieStuckAtAWallSidestepsAtSeventyToHundredAndTenDegrees) {
    use_types({melee_type(1.0f)});
    bots::BotOptions hunting;
    hunting.hunt = true;
    world().insert_resource(hunting);
    // Against the east wall with the player beyond it, no navigation mesh: straight at the wall.
    world().get_mut<ecs::Transform>(player)->translation = glm::vec3(20.0f, 1.0f, 0.0f);
    const ecs::Entity zombie = spawn(0, glm::vec3(11.0f, 0.0f, 0.0f));
    int steps = 0;
    // The zombie first has to reach the wall, so the number of steps is not fixed; the limit of
    // 200, a little over 3 s, keeps a zombie that never sidesteps from hanging the test.
    while (bot(zombie).sidestep_time <= 0.0f && steps < 200) {
        step();
        ++steps;
    }
    ASSERT_LT(steps, 200);
    // 0.4 s is 25.6 steps, so the sidestep cannot begin before the 26th, and the walk to the wall
    // comes on top.
    EXPECT_GT(steps, 26);  // more than 0.4 s of too little progress
    const bots::Bot& b = bot(zombie);
    EXPECT_GE(b.sidestep_time, 1.0f);
    EXPECT_LE(b.sidestep_time, 2.0f);
    // The angle between the sidestep and +X, the way to the player. The clamp keeps a dot product
    // rounded past 1 from turning acos into NaN, and acos drops the sign, so a step to either side
    // passes. The bounds 1.2 and 1.9 rad are about 69 and 109 degrees.
    const float angle = std::acos(std::clamp(glm::dot(glm::normalize(glm::vec2(b.sidestep_dir.x, b.sidestep_dir.z)), glm::vec2(1.0f, 0.0f)), -1.0f, 1.0f));
    EXPECT_GE(angle, 1.2f - 1e-4f);
    EXPECT_LE(angle, 1.9f + 1e-4f);
    EXPECT_TRUE(b.grounded);
}

TEST_F(Movement, AFallBelowTheMapLeavesACorpseWithoutScore) {
    use_types({melee_type(1.0f)});
    const ecs::Entity zombie = spawn(0, glm::vec3(0.0f, -99.0f, 0.0f));
    int steps = 0;
    while (bots::alive(bot(zombie)) && steps < 200) {
        step();
        ++steps;
    }
    ASSERT_LT(steps, 200);
    EXPECT_EQ(bot(zombie).health, 0.0f);
    EXPECT_EQ(state().score, 0);
    EXPECT_EQ(state().kills, 0u);
    // Two more seconds let the corpse time run out, so a fallen zombie is removed just like a
    // killed one.
    step(128);
    EXPECT_FALSE(world().alive(zombie));
}

TEST_F(Movement, AFloatingZombieBobsAroundItsBaseHeight) {
    bots::BotType floater = melee_type(1.0f);
    floater.def.agentBaseOffset = 1.2f;
    use_types({floater});
    const ecs::Entity zombie = spawn(0, glm::vec3(-8.0f, 0.0f, -2.0f));
    step(120);  // settled on the floor
    // Start values beyond any height met here, so the first sample replaces both.
    float lowest = 1e9f;
    float highest = -1e9f;
    for (int i = 0; i < 400; ++i) {
        step();
        const float y = world().component<ecs::Transform>(zombie).translation.y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    // Around its base height over the floor, never drifting: the swing is the bob's and no more.
    EXPECT_TRUE(bot(zombie).grounded);
    // The swing from lowest to highest is 0.3 m, so 0.15 m to each side of the base offset of 1.2.
    // The 400 steps, 6.25 s, have to cover a whole bob for both ends to be seen.
    EXPECT_NEAR(highest - lowest, 0.3f, 0.01f);
    EXPECT_NEAR((highest + lowest) / 2.0f, 1.2f, 0.06f);
}

TEST_F(Movement, AChasingZombieWalksTheMeshTowardThePlayer) {
    use_types({melee_type(1.0f)});
    world().insert_resource(navmesh::load_navmesh(arena::demo_export(), "arena"));
    bots::BotOptions hunting;
    hunting.hunt = true;
    world().insert_resource(hunting);
    const ecs::Entity zombie = spawn(0, glm::vec3(-10.0f, 0.0f, -10.0f));
    const float start = bots::horizontal_distance(world().component<ecs::Transform>(zombie).translation, PLAYER_SPAWN);
    step(64 * 4);
    const float now = bots::horizontal_distance(world().component<ecs::Transform>(zombie).translation, PLAYER_SPAWN);
    // 6 m in 4 s takes at least 1.5 m/s, more than the notAttackingSpeed of 1, so a zombie that
    // merely strolls the right way fails too.
    EXPECT_LT(now, start - 6.0f);
    world().remove_resource<navmesh::NavMesh>();
}

}  // namespace
}  // namespace bots_test
