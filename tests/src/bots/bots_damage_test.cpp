// Zombie damage, corpses, the player's respawn and the automation aim, on a headless app.
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "bots/bots_options.hpp"
#include "combat/weapons_systems.hpp"
#include "engine/audio/audio.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "support/log_capture.hpp"
#include "zombie_arena.hpp"

namespace bots_test {
namespace {

// Checks what happens around a zombie's death and the player's, on headless apps without the
// arena. Damage writes BotDamage messages and runs damage_zombies and remove_dead_zombies, then
// looks at health, score, hit marks, log lines and sounds started. Respawn counts the steps until
// respawn_player brings a dead player back. The aim tests first call the choosing functions
// directly, then run auto_aim on a camera. Nothing happens to a zombie or player until a step
// runs, and 64 steps make a second.
class Damage : public ::testing::Test {
protected:
    Damage() {
        app.add_plugin(physics::PhysicsPlugin{});
        add_zombie_messages(app);
        world().insert_resource(launch::LaunchOptions{});
        world().insert_resource(player::PlayerState{});
        // Two separate clips, shared with the zombie type below, so that new_sounds can tell from
        // a playing clip which key it came from.
        for (const char* key : {"damageSound", "deathSound"}) sounds[key] = clips.add(assets::AudioClip{});
        bots::BotType type;
        type.name = "walker";
        type.def.health = 10.0f;
        type.def.scorePerKill = 25;
        type.sounds = sounds;
        world().insert_resource(bots::BotDefs{{type}});
        app.add_systems(app::Update, ecs::group(ecs::sys<bots::damage_zombies>, ecs::sys<bots::remove_dead_zombies>));
    }
    ecs::World& world() { return app.world(); }
    // Builds by hand what the tests need of a spawned zombie: a root with the Bot and a child with
    // a hit collider whose BotPart names the root. The root gets its GlobalTransform from the same
    // pose, so its world position is right before the first frame has run.
    ecs::Entity zombie(glm::vec3 at = glm::vec3(0.0f)) {
        bots::Bot bot;
        bot.health = 10.0f;
        const ecs::Transform pose{at};
        const ecs::Entity root = world().spawn(bot, pose, ecs::GlobalTransform{pose.matrix()});
        const ecs::Entity body = world().spawn(ecs::Transform{glm::vec3(0, 1, 0)}, physics::Collider{physics::Sphere{0.5f}},
                                               bots::BotPart{root});
        ecs::set_parent(world(), body, root);
        return root;
    }
    // Queues the damage; the zombie changes in the next step. Several calls before one step arrive
    // together in that frame.
    void hit(ecs::Entity target, float amount, std::optional<bots::Slow> slow = std::nullopt) {
        world().resource_mut<ecs::Messages<bots::BotDamage>>().write(bots::BotDamage{target, slow, amount});
    }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) app.update(STEP);
    }
    // The sounds started since the last call, by their key.
    std::vector<std::string> new_sounds() {
        std::vector<std::string> out;
        for (auto [entity, player] : world().query<ecs::Entity, const audio::AudioPlayer&>()) {
            // Players already reported are told apart by their entity bits, kept in seen across
            // calls, so a sound that is still playing is not counted twice.
            if (seen.contains(entity.bits())) continue;
            seen.insert(entity.bits());
            for (const auto& [key, clip] : sounds)
                if (clip == player.clip) out.push_back(key);
        }
        return out;
    }
    const bots::Bot& bot(ecs::Entity zombie) { return world().component<bots::Bot>(zombie); }
    const player::PlayerState& state() { return world().resource<player::PlayerState>(); }

    app::App app = app::App::headless();
    assets::Assets<assets::AudioClip> clips;
    std::map<std::string, sound::Clip> sounds;
    std::set<std::uint64_t> seen;
    Inbox<feel::HitMark> marks;
};

// From 10 health, hits of 4 leave 6, 2 and -2, so the third one kills. The fourth finds a corpse:
// it gives no mark and no second score, and the health stays at -2.
TEST_F(Damage, ThreeHitsInOneFrameMarkTwiceAndKillOnceWithTheScoreOnce) {
    const ecs::Entity target = zombie(glm::vec3(3, 0, 1));
    support::LogCapture log;
    for (int i = 0; i < 3; ++i) hit(target, 4.0f);
    hit(target, 4.0f);  // for the corpse: ignored
    step();
    std::vector<feel::HitKind> kinds;
    for (const feel::HitMark& mark : marks.take(world())) kinds.push_back(mark.kind);
    EXPECT_EQ(kinds, (std::vector<feel::HitKind>{feel::HitKind::Hit, feel::HitKind::Hit, feel::HitKind::Kill}));
    EXPECT_EQ(state().score, 25);
    EXPECT_EQ(state().kills, 1u);
    EXPECT_EQ(bot(target).state, bots::BotState::Dead);
    EXPECT_EQ(bot(target).health, -2.0f);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info killed walker (score 25)"});
    // Two hits wounded the zombie, but they share one damage sound; the killing hit plays the
    // death sound instead.
    EXPECT_EQ(new_sounds(), (std::vector<std::string>{"damageSound", "deathSound"}));
    for (auto [player, transform] : world().query<const audio::AudioPlayer&, const ecs::Transform&>())
        EXPECT_EQ(transform.translation, glm::vec3(3, 0, 1));  // heard at the zombie
    // The loop above passes with no sounds at all, so this makes sure that both carry a position.
    const auto placed = world().query<const audio::AudioPlayer&, const ecs::Transform&>().count();
    EXPECT_EQ(placed, 2u);
}

TEST_F(Damage, ManyPelletsPlayOneDamageSoundPerTenthOfASecondButEveryDeathSound) {
    std::vector<ecs::Entity> targets;
    for (int i = 0; i < 20; ++i) targets.push_back(zombie(glm::vec3(static_cast<float>(i), 0, 0)));
    for (const ecs::Entity target : targets) hit(target, 1.0f);
    step();
    EXPECT_EQ(new_sounds(), std::vector<std::string>{"damageSound"});
    for (const ecs::Entity target : targets) hit(target, 1.0f);
    // All three steps together are about 47 ms, less than the gap of 0.1 s.
    step(3);  // 3/64 s later: the gap still runs
    EXPECT_TRUE(new_sounds().empty());
    // Seven steps since the first sound are 7/64 s, about 109 ms, so the gap has passed before the
    // next hits arrive.
    step(4);
    for (const ecs::Entity target : targets) hit(target, 1.0f);
    step();
    EXPECT_EQ(new_sounds(), std::vector<std::string>{"damageSound"});
    hit(targets[0], 100.0f);
    hit(targets[1], 100.0f);
    step();
    // Two deaths in one frame, one step after a damage sound, and both are heard: the gap does not
    // apply to them.
    EXPECT_EQ(new_sounds(), (std::vector<std::string>{"deathSound", "deathSound"}));
    EXPECT_EQ(state().score, 50);
}

TEST_F(Damage, AHitMakesAnIdleZombieChaseAndASlowReplacesTheOldOne) {
    const ecs::Entity target = zombie();
    hit(target, 1.0f, bots::Slow{0.3f, 4.0f});
    step();
    EXPECT_EQ(bot(target).state, bots::BotState::Chase);
    EXPECT_EQ(bot(target).slow_factor, 0.3f);
    // The new slow is weaker and shorter than the running 0.3 for 4 s and still takes its place,
    // so neither the stronger nor the longer one is kept. The hit after it carries no slow and
    // must not clear this one.
    hit(target, 1.0f, bots::Slow{0.9f, 0.5f});
    hit(target, 1.0f);
    step();
    EXPECT_EQ(bot(target).slow_factor, 0.9f);
    EXPECT_EQ(bot(target).slow_time, 0.5f);
    EXPECT_EQ(bot(target).health, 7.0f);
}

// One target is alive but has no Bot, the other is a default Entity that was never spawned. Both
// messages have to be skipped without a mark.
TEST_F(Damage, MessagesForOtherEntitiesChangeNothing) {
    const ecs::Entity other = world().spawn(ecs::Transform{});
    const ecs::Entity target = zombie();
    hit(other, 50.0f);
    hit(ecs::Entity{}, 50.0f);
    step();
    EXPECT_TRUE(marks.take(world()).empty());
    EXPECT_EQ(bot(target).health, 10.0f);
}

TEST_F(Damage, ACorpseLosesItsHitCollidersAtOnceAndGoesAfterTwoSeconds) {
    const ecs::Entity target = zombie();
    // Looked up while the zombie lives, since the kill removes the child and the test still needs
    // its entity to ask about it.
    const ecs::Entity body = world().component<ecs::Children>(target).entities.at(0);
    hit(target, 20.0f);
    step();
    EXPECT_FALSE(world().alive(body));
    EXPECT_TRUE(world().alive(target));
    // The killing step counts toward the corpse time: 1 + 126 is 127 steps and the zombie is still
    // there, the 128th completes 2 s and removes it.
    step(126);
    EXPECT_TRUE(world().alive(target));
    step();
    EXPECT_FALSE(world().alive(target));
}

// The health is set directly with no BotDamage sent, so the zombie dies without going through a
// hit. The corpse is made all the same, but the score and the mark belong to a kill.
TEST_F(Damage, NoHealthLeftWithoutAKillMakesACorpseWithoutScore) {
    const ecs::Entity target = zombie();
    world().get_mut<bots::Bot>(target)->health = 0.0f;
    step();
    EXPECT_EQ(bot(target).state, bots::BotState::Dead);
    EXPECT_EQ(state().score, 0);
    EXPECT_TRUE(marks.take(world()).empty());
}

TEST_F(Damage, TheScoreSaturates) {
    // The kill is worth 25 and there is room for 5, so a plain addition would overflow a signed
    // integer. The kill counter is already at its limit and would wrap to 0.
    world().resource_mut<player::PlayerState>().score = std::numeric_limits<std::int32_t>::max() - 5;
    world().resource_mut<player::PlayerState>().kills = std::numeric_limits<std::uint32_t>::max();
    hit(zombie(), 20.0f);
    step();
    EXPECT_EQ(state().score, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(state().kills, std::numeric_limits<std::uint32_t>::max());
}

// ---- respawn ------------------------------------------------------------------------------------

class Respawn : public ::testing::Test {
protected:
    // The player starts far below the spawn point and falling, so the test can see that both
    // position and velocity are reset. LaunchOptions is not added here: a test calls use before
    // its first step.
    Respawn() {
        world().insert_resource(player::PlayerState{});
        world().insert_resource(weapons::ActiveLoadout{});
        player = world().spawn(ecs::Transform{glm::vec3(5, -50, 5)},
                               player::Player{.velocity = glm::vec3(0, -10, 0), .spawn_point = glm::vec3(0, 1, 6)});
        app.add_systems(app::Update, ecs::group(ecs::sys<bots::respawn_player>, ecs::sys<weapons::refill_weapons>));
    }
    void use(launch::LaunchOptions options) { world().insert_resource(options); }
    ecs::World& world() { return app.world(); }
    void step(int count = 1) {
        for (int i = 0; i < count; ++i) app.update(STEP);
    }
    // Counts the steps until the health is above 0. A player who never comes back gives limit, so
    // a failing test ends instead of looping for ever.
    int steps_until_alive(int limit) {
        int steps = 0;
        while (world().resource<player::PlayerState>().health <= 0.0f && steps < limit) {
            step();
            ++steps;
        }
        return steps;
    }
    app::App app = app::App::headless();
    ecs::Entity player;
};

TEST_F(Respawn, ADeadPlayerComesBackAtTheSpawnAfterThreeSeconds) {
    use(launch::LaunchOptions{});
    step();
    // Dead with a score of 40 and 3 kills, the numbers the log line must repeat; protection and
    // respawn timer are 0, so the values seen after the respawn were set by it.
    world().resource_mut<player::PlayerState>() = player::PlayerState{0.0f, 0.0f, 40, 3, 0.0f};
    support::LogCapture log;
    // 3 s of 64 steps are 192, and the step in which the death is first noticed is one of them.
    EXPECT_EQ(steps_until_alive(1000), 192);
    const auto& state = world().resource<player::PlayerState>();
    EXPECT_EQ(state.health, 9.0f);
    EXPECT_EQ(state.protection, 2.3f);
    EXPECT_EQ(state.respawn_timer, 0.0f);
    EXPECT_EQ(world().component<ecs::Transform>(player).translation, glm::vec3(0, 1, 6));
    EXPECT_EQ(world().component<player::Player>(player).velocity, glm::vec3(0.0f));
    // The two systems are grouped, not chained, so this extra step gives refill_weapons the time
    // to react to the respawn before the log is compared.
    step();
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info player died (score 40, kills 3)", "info respawn: weapons refilled"}));
}

TEST_F(Respawn, ATeamFightWaitsTenSeconds) {
    launch::LaunchOptions options;
    options.mode = "teamfight";
    use(options);
    // Below 0 on purpose: a health of -1 has to count as dead just like 0. The wait is then 10 *
    // 64 = 640 steps.
    world().resource_mut<player::PlayerState>().health = -1.0f;
    EXPECT_EQ(steps_until_alive(2000), 640);
}

TEST_F(Respawn, NoneOnceTheMatchIsOver) {
    use(launch::LaunchOptions{});
    world().insert_resource(results::MatchOver{true});
    world().resource_mut<player::PlayerState>().health = 0.0f;
    // 400 steps are over 6 s, twice the usual wait, and the timer must not even have started.
    step(400);
    EXPECT_EQ(world().resource<player::PlayerState>().health, 0.0f);
    EXPECT_EQ(world().resource<player::PlayerState>().respawn_timer, 0.0f);
}

// ---- the automation aim -------------------------------------------------------------------------

bots::AimCandidate candidate(bots::BotState state, glm::vec3 root, std::optional<glm::vec3> body, std::optional<glm::vec3> head) {
    bots::AimCandidate out;
    out.state = state;
    out.root = root;
    out.body = body;
    out.head = head;
    return out;
}

TEST(AimPoint, HeadThenBodyThenTheRootRaised) {
    const auto both = candidate(bots::BotState::Idle, {0, 0, 0}, glm::vec3(0, 1, 0), glm::vec3(0, 1.7f, 0));
    const auto body_only = candidate(bots::BotState::Idle, {0, 0, 0}, glm::vec3(0, 1, 0), std::nullopt);
    const auto bare = candidate(bots::BotState::Idle, {2, 3, 4}, std::nullopt, std::nullopt);
    EXPECT_EQ(bots::aim_point(both, true), glm::vec3(0, 1.7f, 0));
    EXPECT_EQ(bots::aim_point(both, false), glm::vec3(0, 1, 0));
    EXPECT_EQ(bots::aim_point(body_only, true), glm::vec3(0, 1, 0));
    // With neither head nor body the aim goes 1.2 m above the root, from y 3 to 4.2.
    EXPECT_EQ(bots::aim_point(bare, true), glm::vec3(2, 4.2f, 4));
}

TEST(AimPoint, TheNearestLivingZombieWinsAndTiesKeepTheEarlier) {
    const std::vector<bots::AimCandidate> zombies = {
        candidate(bots::BotState::Chase, {}, glm::vec3(5, 0, 0), std::nullopt),
        candidate(bots::BotState::Dead, {}, glm::vec3(1, 0, 0), std::nullopt),
        candidate(bots::BotState::Idle, {}, glm::vec3(0, 0, 3), std::nullopt),
        candidate(bots::BotState::Attack, {}, glm::vec3(-3, 0, 0), std::nullopt),
    };
    // The last argument is the aim to beat, here 5 m away. The corpse at 1 m is passed over, (0,
    // 0, 3) is nearer and takes over, and (-3, 0, 0) is equally far and does not.
    EXPECT_EQ(bots::fold_autoaim_candidates(zombies, false, glm::vec3(0.0f), glm::vec3(5, 0, 0)), glm::vec3(0, 0, 3));
    // Equally far: the first one met stays.
    const std::vector<bots::AimCandidate> tie = {candidate(bots::BotState::Idle, {}, glm::vec3(4, 0, 0), std::nullopt),
                                                 candidate(bots::BotState::Idle, {}, glm::vec3(0, 0, -4), std::nullopt)};
    EXPECT_EQ(bots::fold_autoaim_candidates(tie, false, glm::vec3(0.0f), bots::aim_point(tie[0], false)), glm::vec3(4, 0, 0));
    // Starting from the second point, the first candidate is just as far at 4 m and does not
    // replace it: a candidate has to be strictly nearer.
    EXPECT_EQ(bots::fold_autoaim_candidates(tie, false, glm::vec3(0.0f), bots::aim_point(tie[1], false)), glm::vec3(0, 0, -4));
}

TEST(AutoAim, TurnsTheCameraToTheNearestHeadOnlyWhenAsked) {
    app::App app = app::App::headless();
    auto& world = app.world();
    const auto spawn_zombie_at = [&](glm::vec3 at, bots::BotState state) {
        bots::Bot bot;
        bot.state = state;
        const ecs::Entity root = world.spawn(bot, ecs::Transform{at});
        const ecs::Entity body = world.spawn(ecs::Transform{glm::vec3(0, 1, 0)}, bots::BotPart{root});
        const ecs::Entity head = world.spawn(ecs::Transform{glm::vec3(0, 1.7f, 0)}, bots::BotPart{root}, bots::BotHead{});
        ecs::set_parent(world, body, root);
        ecs::set_parent(world, head, root);
    };
    // The corpse lies nearer and in the same direction but at another angle downward, so aiming at
    // it by mistake would miss the directions expected below.
    spawn_zombie_at(glm::vec3(0, 0, -2), bots::BotState::Dead);
    spawn_zombie_at(glm::vec3(0, 0, -10), bots::BotState::Chase);
    const ecs::Entity camera = world.spawn(ecs::Transform{glm::vec3(0, 1.7f, 0)}, camera::PlayerCamera{});
    app.add_systems(app::Update, ecs::sys<bots::auto_aim>);
    const auto forward = [&] { return world.component<ecs::Transform>(camera).rotation * glm::vec3(0, 0, -1); };

    world.insert_resource(bots::BotOptions{});
    app.update(STEP);
    app.update(STEP);
    // The identity rotation, w first: with the default options the camera is not touched.
    EXPECT_EQ(world.component<ecs::Transform>(camera).rotation, glm::quat(1, 0, 0, 0));

    bots::BotOptions body_aim;
    body_aim.autoaim = "body";
    world.insert_resource(body_aim);
    app.update(STEP);
    // The camera is at 1.7 m and the body at 1 m, 10 m ahead, hence 0.7 down over 10 forward.
    EXPECT_NEAR(glm::distance(forward(), glm::normalize(glm::vec3(0, -0.7f, -10))), 0.0f, 1e-5f);

    bots::BotOptions head_aim;
    head_aim.autoaim = "head";
    world.insert_resource(head_aim);
    app.update(STEP);
    // The head is as high as the camera, so the aim is level again. That also shows the new option
    // replaced the body aim of the frame before.
    EXPECT_NEAR(glm::distance(forward(), glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_EQ(world.component<ecs::Transform>(camera).translation, glm::vec3(0, 1.7f, 0));
}

}  // namespace
}  // namespace bots_test
