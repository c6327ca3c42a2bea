#include <limits>

#include <gtest/gtest.h>

#include "bots/tdm_bots.hpp"
#include "support/log_capture.hpp"

namespace tdm_bots {
namespace {

struct Scoreboard : testing::Test {
    TdmScores scores;
    player::PlayerState player;
    support::LogCapture log;
    Scoreboard() {
        scores.rows = {{"Player", 0, 0, Team::Blue, true}, {"Blocky", 0, 0, Team::Blue, false},
                       {"Sniperoo", 0, 0, Team::Red, false}, {"Boxley", 0, 0, Team::Red, false}};
    }
    BotVitals bot(std::size_t row) {
        BotVitals vitals;
        vitals.row = row;
        vitals.team = scores.rows[row].team;
        return vitals;
    }
};

TEST_F(Scoreboard, ARocketKillingTwoRedBotsCountsTwiceForThePlayer) {
    BotVitals a = bot(2), b = bot(3);
    EXPECT_EQ(damage_tdm_bot(a, {1, 2, 3}, PlayerAttack{}, 20.0f, scores, player), HitResult::Killed);
    EXPECT_EQ(damage_tdm_bot(b, {0, 0, 0}, PlayerAttack{}, 20.0f, scores, player), HitResult::Killed);
    EXPECT_EQ(scores.rows[0].kills, 2u);
    EXPECT_EQ(player.kills, 2u);
    EXPECT_EQ(player.score, 200);
    EXPECT_EQ(scores.blue, 2);
    EXPECT_EQ(scores.red, 0);
    EXPECT_EQ(scores.rows[2].deaths, 1u);
    EXPECT_EQ(scores.duels[2].player_kills, 1u);
    EXPECT_FLOAT_EQ(a.respawn_timer, BOT_RESPAWN_TIME);
    EXPECT_EQ(a.death_pos, glm::vec3(1, 2, 3));
    EXPECT_EQ(log.lines().front(), "info tdm kill: Red bot down, score 1 : 0");
}

TEST_F(Scoreboard, KillingABlueBotIsStillThePlayersKillAndRaisesRed) {
    BotVitals mate = bot(1);
    damage_tdm_bot(mate, {}, PlayerAttack{}, 9.0f, scores, player);
    EXPECT_EQ(scores.rows[0].kills, 1u);
    EXPECT_EQ(player.score, 100);
    EXPECT_EQ(scores.red, 1);
    EXPECT_EQ(scores.blue, 0);
}

TEST_F(Scoreboard, ADeadBotTakesNoFurtherHit) {
    BotVitals victim = bot(2);
    damage_tdm_bot(victim, {}, PlayerAttack{}, 9.0f, scores, player);
    EXPECT_EQ(damage_tdm_bot(victim, {}, PlayerAttack{}, 9.0f, scores, player), HitResult::Ignored);
    EXPECT_EQ(player.kills, 1u);
    EXPECT_EQ(scores.rows[2].deaths, 1u);
}

TEST_F(Scoreboard, ABotKillCreditsTheKillersRowOnlyWhenItStillExists) {
    BotVitals a = bot(1), b = bot(3);
    damage_tdm_bot(a, {}, BotAttack{3}, 9.0f, scores, player);
    damage_tdm_bot(b, {}, BotAttack{std::nullopt}, 9.0f, scores, player);
    EXPECT_EQ(scores.rows[3].kills, 1u);
    EXPECT_EQ(scores.rows[0].kills, 0u);
    EXPECT_EQ(player.score, 0);
    EXPECT_EQ(scores.red, 1);
    EXPECT_EQ(scores.blue, 1);
}

TEST_F(Scoreboard, AFlinchRunsOnceWhileItLasts) {
    BotVitals victim = bot(2);
    EXPECT_EQ(damage_tdm_bot(victim, {}, PlayerAttack{}, 8.5f, scores, player), HitResult::Hurt);
    EXPECT_FLOAT_EQ(victim.flinch_timer, FLINCH_TIME);
    const BotVitals after_first = victim;
    victim.flinch_timer -= 0.1f;
    victim.health = 5.0f;
    damage_tdm_bot(victim, {}, PlayerAttack{}, 0.1f, scores, player);
    EXPECT_EQ(victim.rng, after_first.rng);
    EXPECT_FLOAT_EQ(victim.dodge_timer, after_first.dodge_timer);
    EXPECT_FLOAT_EQ(victim.flinch_timer, FLINCH_TIME - 0.1f);
}

TEST_F(Scoreboard, ThePlayersDeathScoresForRedAndTheLastAttacker) {
    count_player_death(scores, 3);
    count_player_death(scores, std::nullopt);
    EXPECT_EQ(scores.red, 2);
    EXPECT_EQ(scores.rows[0].deaths, 2u);
    EXPECT_EQ(scores.rows[3].kills, 1u);
    EXPECT_EQ(scores.duels[3].bot_kills, 1u);
    EXPECT_EQ(log.lines().back(), "info tdm kill: you died, score 0 : 2");
}

TEST_F(Scoreboard, CountsSaturate) {
    scores.rows[0].kills = std::numeric_limits<std::uint32_t>::max();
    player.kills = std::numeric_limits<std::uint32_t>::max();
    player.score = std::numeric_limits<std::int32_t>::max() - 50;
    scores.blue = std::numeric_limits<std::int32_t>::max();
    BotVitals victim = bot(2);
    damage_tdm_bot(victim, {}, PlayerAttack{}, 9.0f, scores, player);
    EXPECT_EQ(scores.rows[0].kills, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(player.kills, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(player.score, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(scores.blue, std::numeric_limits<std::int32_t>::max());
}

TEST(TdmBuild, ResetsTheScoreboardInEveryMode) {
    quill::ecs::World world;
    TdmScores old;
    old.rows = {{"Player"}};
    old.blue = 4;
    world.insert_resource(std::move(old));
    build_tdm_bots(world);
    EXPECT_TRUE(world.resource<TdmScores>().rows.empty());
    EXPECT_EQ(world.resource<TdmScores>().blue, 0);
}

}  // namespace
}  // namespace tdm_bots
