// The Team Fight bots' brain: sight, targets, aim, bursts and hits, as rules and on the arena.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/message_inbox.hpp"
#include "team_arena.hpp"

namespace tdm_test {
namespace {

using namespace tdm_bots;

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

glm::vec3 at_angle(float degrees, float distance) {
    return distance * glm::vec3(std::sin(degrees * DEG), 0.0f, std::cos(degrees * DEG));
}

struct ViewCase {
    const char* name;
    glm::vec3 candidate;
    bool seen;
};

// Facing +z with the default detector: 4 m all round, then 70 degrees out to 20 m.
TEST(BotSight, TheViewConeAndItsEdges) {
    const ViewCase cases[] = {
        {"behind_within_the_round_distance", {0.0f, 0.0f, -3.99f}, true},
        {"behind_at_five_metres", {0.0f, 0.0f, -5.0f}, false},
        {"inside_the_cone_edge", at_angle(69.5f, 10.0f), true},
        {"outside_the_cone_edge", at_angle(70.5f, 10.0f), false},
        {"ahead_just_short_of_the_notice_distance", {0.0f, 0.0f, 19.99f}, true},
        {"ahead_at_the_notice_distance", {0.0f, 0.0f, 20.0f}, false},
        {"high_above_but_ahead", {0.0f, 6.0f, 8.0f}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(in_view(glm::vec3(0.0f), {0.0f, 0.0f, 1.0f}, DEFAULT_TUNING.AIBotTargetDetector, c.candidate), c.seen) << c.name;
}

TEST(BotSight, TheNearestVisibleEnemyTiesToTheEarlierAndNeverSeesThroughThePillar) {
    TeamArena match;
    ASSERT_TRUE(match.ready());
    const auto& physics = match.world().resource<physics::PhysicsWorld>();
    const Detector& detector = DEFAULT_TUNING.AIBotTargetDetector;
    const glm::vec3 from{-6.0f, 0.0f, -1.0f};
    const glm::vec3 facing{1.0f, 0.0f, 0.0f};
    const std::vector<glm::vec3> tied{{-6.0f + 6.0f, 0.0f, 1.0f}, {-6.0f + 6.0f, 0.0f, -3.0f}};
    EXPECT_EQ(nearest_visible_enemy(from, facing, detector, physics, tied), 0u);
    // The arena's pillar stands at (3, -1): the enemy straight behind it is hidden, the farther one in the open is chosen.
    const std::vector<glm::vec3> behind_pillar{{6.0f, 0.0f, -1.0f}, {2.0f, 0.0f, 4.0f}, {6.0f, 0.0f, 6.0f}};
    EXPECT_FALSE(bot_line_of_sight(physics, from + glm::vec3(0, 1.5f, 0), behind_pillar[0] + glm::vec3(0, 1.5f, 0)));
    EXPECT_EQ(nearest_visible_enemy(from, facing, detector, physics, behind_pillar), 1u);
    EXPECT_EQ(nearest_visible_enemy(from, -facing, detector, physics, behind_pillar), std::nullopt);
    EXPECT_TRUE(bot_line_of_sight(physics, from, from));
}

struct SpreadCase {
    const char* name;
    float skill;
    glm::vec3 player_velocity;
    bool dodging;
    std::uint32_t pellets;
    float degrees;
};

TEST(BotAim, TheSpreadRange) {
    const SpreadCase cases[] = {
        {"a_shotgun_of_the_best_skill", 1.0f, {}, false, 6, 8.5f},
        {"a_shotgun_of_the_least_skill", 0.6f, {}, false, 6, 10.1f},
        {"a_rifle_while_dodging", 1.0f, {}, true, 1, 6.0f},
        {"a_rifle_at_a_player_running_fast", 1.0f, {10.5f, 0.0f, 0.0f}, false, 1, 4.5f * 2.2f},
        {"a_rifle_at_a_player_running_faster_still", 1.0f, {0.0f, 3.0f, 14.0f}, false, 1, 4.5f * 2.2f},
        {"a_rifle_at_a_player_walking", 1.0f, {0.0f, 0.0f, 3.5f}, false, 1, 4.5f * 1.4f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(spread_degrees(c.skill, spread_factor(c.player_velocity), c.dodging, c.pellets), c.degrees, 1e-4f) << c.name;
}

// The spread is in degrees: at 1 m an 8.5 degree cone stays within the target, every pellet lands.
TEST(BotAim, PelletsSpreadByDegrees) {
    std::uint32_t rng = 777;
    EXPECT_FLOAT_EQ(pellet_hit_fraction(rng, 6, 8.5f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(pellet_hit_fraction(rng, 200, 10.0f, 1.0f), 1.0f);
    // 30 m away the cone is 4.5 m wide: some land, some miss.
    const float far = pellet_hit_fraction(rng, 200, 8.5f, 30.0f);
    EXPECT_GT(far, 0.0f);
    EXPECT_LT(far, 0.5f);
}

TEST(BotAim, HitChances) {
    EXPECT_FLOAT_EQ(hit_chance(true, 1.0f, 50.0f, true, false), 0.9f);
    EXPECT_FLOAT_EQ(hit_chance(true, 0.8f, 1.0f, false, true), 0.9f * 0.8f * 0.7f);
    EXPECT_FLOAT_EQ(hit_chance(false, 1.0f, 0.0f, false, false), 0.75f);
    EXPECT_FLOAT_EQ(hit_chance(false, 1.0f, 100.0f, false, false), 0.2f);
    EXPECT_FLOAT_EQ(hit_chance(false, 1.0f, 10.0f, true, false), (0.75f - 0.18f) * 0.75f);
}

TEST(BotAim, TheMeleeReachAndItsHeightLimit) {
    EXPECT_TRUE(in_melee_reach({2.0f, 1.2f, 0.0f}));
    EXPECT_FALSE(in_melee_reach({2.0f, 1.5f, 0.0f}));
    EXPECT_FALSE(in_melee_reach({2.0f, -1.5f, 0.0f}));
    EXPECT_TRUE(in_melee_reach({2.449f, 0.0f, 0.0f}));
    EXPECT_FALSE(in_melee_reach({2.46f, 0.0f, 0.0f}));
    EXPECT_TRUE(in_melee_reach({1.7f, 0.0f, 1.7f}));
}

// A fast weapon fires bursts of 3 to 7 shots with pauses of 0.45 to 0.95 s; a slow one never pauses.
TEST(BotAim, BurstLengthsAndPauses) {
    PlayerBot fast;
    fast.fire_interval = 0.1f;
    std::uint32_t rng = 99;
    std::vector<int> bursts;
    int shots = 0;
    for (int i = 0; i < 400; ++i) {
        start_shot(fast, rng);
        ++shots;
        if (fast.fire_cooldown > fast.fire_interval) {
            EXPECT_GE(fast.fire_cooldown, 0.45f - 1e-5f);
            EXPECT_LE(fast.fire_cooldown, 0.95f + 1e-5f);
            bursts.push_back(shots);
            shots = 0;
        }
    }
    ASSERT_GT(bursts.size(), 40u);
    EXPECT_EQ(*std::min_element(bursts.begin(), bursts.end()), 3);
    EXPECT_EQ(*std::max_element(bursts.begin(), bursts.end()), 7);
    for (const bool melee : {false, true}) {
        PlayerBot slow;
        slow.fire_interval = melee ? 0.1f : 0.25f;
        slow.melee = melee;
        for (int i = 0; i < 20; ++i) {
            start_shot(slow, rng);
            EXPECT_FLOAT_EQ(slow.fire_cooldown, slow.fire_interval);
        }
    }
}

TEST(BotAim, TurningIsCappedAndTakesTheShortWay) {
    EXPECT_FLOAT_EQ(turned_yaw(0.0f, 1.0f, 4.0f, 0.1f), 0.4f);
    EXPECT_FLOAT_EQ(turned_yaw(0.0f, 0.2f, 4.0f, 0.1f), 0.2f);
    EXPECT_NEAR(turned_yaw(3.0f, -3.0f, 4.0f, 0.01f), 3.04f, 1e-5f);  // across the half turn
    EXPECT_NEAR(wrap_angle(std::numbers::pi_v<float>), -std::numbers::pi_v<float>, 1e-6f);
}

// A bot aimed at its target with a clear shot: the next brain step fires.
PlayerBot ready_to_fire(Target target, float yaw) {
    PlayerBot bot;
    bot.target = target;
    bot.sight_timer = 100.0f;
    bot.fire_cooldown = 0.0f;
    bot.fire_interval = 1.0f;
    bot.yaw = yaw;
    bot.skill = 1.0f;
    bot.damage = 1.0f;
    return bot;
}

class BrainOnTheArena : public ::testing::Test {
protected:
    BrainOnTheArena() : match({}, Systems{true, false, false}) { match.use_config(); }
    TeamArena match;
    support::Inbox<bots::PlayerHit> hits;
};

TEST_F(BrainOnTheArena, BlueBotsNeverChooseThePlayerAndRedOnesDo) {
    ASSERT_TRUE(match.ready());
    const glm::vec3 player = match.world().component<ecs::Transform>(match.player).translation;
    // The player 5 m straight ahead of a Blue bot.
    const auto blue = match.add_bot(Team::Blue, player + glm::vec3(0.0f, 0.0f, -5.0f));
    match.step(2);
    EXPECT_FALSE(match.bot(blue).target.has_value());
    const auto red = match.add_bot(Team::Red, player + glm::vec3(5.0f, 0.0f, 0.0f));
    match.bot(red).yaw = -std::numbers::pi_v<float> / 2.0f;  // facing the player
    match.step();
    ASSERT_TRUE(match.bot(red).target.has_value());
    EXPECT_TRUE(std::holds_alternative<ThePlayer>(*match.bot(red).target));
    // The Red bot is the Blue bot's enemy, 7 m off and in view.
    match.bot(blue).yaw = std::atan2(5.0f, 5.0f);
    match.bot(blue).sight_timer = 0.0f;
    match.step();
    ASSERT_TRUE(match.bot(blue).target.has_value());
    EXPECT_EQ(std::get<ecs::Entity>(*match.bot(blue).target), red);
}

// Two bots shoot a player with half a point of health in one step: the first takes it and the
// kill, the second's shot at a player already down is dropped.
TEST_F(BrainOnTheArena, AShotAtAPlayerAlreadyDownInTheStepIsDropped) {
    ASSERT_TRUE(match.ready());
    auto& state = match.world().resource_mut<player::PlayerState>();
    state.health = 0.5f;
    state.protection = 0.0f;
    const glm::vec3 player = match.world().component<ecs::Transform>(match.player).translation;
    const auto first = match.add_bot(Team::Red, player + glm::vec3(2.0f, -1.0f, 0.0f), ready_to_fire(ThePlayer{}, -std::numbers::pi_v<float> / 2));
    const auto second = match.add_bot(Team::Red, player + glm::vec3(-2.0f, -1.0f, 0.0f), ready_to_fire(ThePlayer{}, std::numbers::pi_v<float> / 2));
    ASSERT_EQ(match.bots().front(), first);
    match.step();
    EXPECT_FLOAT_EQ(match.world().resource<player::PlayerState>().health, -0.5f);
    EXPECT_EQ(match.world().resource<TdmScores>().last_attacker, first);
    EXPECT_EQ(hits.take(match.world()).size(), 1u);
    EXPECT_GT(match.bot(second).fire_cooldown, 0.0f);  // it did fire
}

TEST_F(BrainOnTheArena, SpawnProtectionLeavesThePlayerUntouched) {
    ASSERT_TRUE(match.ready());
    const glm::vec3 player = match.world().component<ecs::Transform>(match.player).translation;
    match.add_bot(Team::Red, player + glm::vec3(2.0f, -1.0f, 0.0f), ready_to_fire(ThePlayer{}, -std::numbers::pi_v<float> / 2));
    match.step();
    EXPECT_FLOAT_EQ(match.world().resource<player::PlayerState>().health, player::FULL_HEALTH);
    EXPECT_FALSE(match.world().resource<TdmScores>().last_attacker.has_value());
    EXPECT_TRUE(hits.take(match.world()).empty());
}

TEST_F(BrainOnTheArena, ABotWhoseTargetDiesWandersWithItsCooldownHeld) {
    ASSERT_TRUE(match.ready());
    const auto blue = match.add_bot(Team::Blue, {-6.0f, 0.05f, -1.0f});
    const auto red = match.add_bot(Team::Red, {-2.0f, 0.05f, -1.0f});
    PlayerBot& hunter = match.bot(blue);
    hunter = ready_to_fire(red, std::numbers::pi_v<float> / 2);
    hunter.fire_cooldown = 0.1f;
    match.vitals(red).health = 0.0f;
    match.step();
    EXPECT_FALSE(match.bot(blue).target.has_value());
    EXPECT_GE(match.bot(blue).fire_cooldown, 0.3f);
}

}  // namespace
}  // namespace tdm_test
