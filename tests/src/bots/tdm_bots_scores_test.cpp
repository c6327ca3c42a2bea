/*
 * Checks the Team Fight's scoring at two levels: the plain functions that hurt a bot or record the
 * player's death are called on a hand-built scoreboard, then the systems around them run in an ECS
 * world fed with messages. The row index ties the data together: a bot's vitals carry it, and
 * kills, deaths and duels are looked up by it, with the player at row 0. Between the two levels,
 * the map-start builder runs under several launch options, to see that old scores are dropped and
 * that the bots' systems are added once or not at all.
 */
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "bots/tdm_bots_systems.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "support/log_capture.hpp"

namespace tdm_bots {
namespace {

// The tests address rows by number, so the order matters: 0 is the player, 1 a Blue bot, 2 and 3
// Red bots. Moving a row changes which team and which name each expectation refers to.
struct Scoreboard : testing::Test {
    TdmScores scores;
    player::PlayerState player;
    support::LogCapture log;
    Scoreboard() {
        scores.rows = {{"Player", 0, 0, Team::Blue, true}, {"Blocky", 0, 0, Team::Blue, false},
                       {"Sniperoo", 0, 0, Team::Red, false}, {"Boxley", 0, 0, Team::Red, false}};
    }
    // The team is copied from the row so that vitals and scoreboard agree on it. Health keeps its
    // default, under which a hit of 8.5 leaves a bot alive and one of 9 kills it; the damage
    // amounts in these tests rest on that.
    BotVitals bot(std::size_t row) {
        BotVitals vitals;
        vitals.row = row;
        vitals.team = scores.rows[row].team;
        return vitals;
    }
};

TEST_F(Scoreboard, ARocketKillingTwoRedBotsCountsTwiceForThePlayer) {
    BotVitals a = bot(2), b = bot(3);
    // Each call is one bot's share of the blast, so the kill is counted per bot and not per shot:
    // two kills at 100 points give the player 200.
    EXPECT_EQ(damage_tdm_bot(a, {1, 2, 3}, PlayerAttack{}, 20.0f, scores, player), HitResult::Killed);
    EXPECT_EQ(damage_tdm_bot(b, {0, 0, 0}, PlayerAttack{}, 20.0f, scores, player), HitResult::Killed);
    EXPECT_EQ(scores.rows[0].kills, 2u);
    EXPECT_EQ(player.kills, 2u);
    EXPECT_EQ(player.score, 200);
    EXPECT_EQ(scores.blue, 2);
    EXPECT_EQ(scores.red, 0);
    EXPECT_EQ(scores.rows[2].deaths, 1u);
    // Duels use the victim's row as their index, so this is the player's record against the bot in
    // row 2.
    EXPECT_EQ(scores.duels[2].player_kills, 1u);
    EXPECT_FLOAT_EQ(a.respawn_timer, BOT_RESPAWN_TIME);
    EXPECT_EQ(a.death_pos, glm::vec3(1, 2, 3));
    // The first line is the first kill's. It shows 1 : 0, Blue before Red, so the team score is
    // raised before the line is written.
    EXPECT_EQ(log.lines().front(), "info tdm kill: Red bot down, score 1 : 0");
}

// Two rules meet here: the team point goes to the side opposite the victim's, whoever fired, while
// the personal kill and its 100 points go to the shooter even for a team mate.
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
    // The first hit already used up the health, so the second returns Ignored and must leave kills
    // and deaths at 1. Without this, a second pellet or blast in the same frame would score again.
    EXPECT_EQ(damage_tdm_bot(victim, {}, PlayerAttack{}, 9.0f, scores, player), HitResult::Ignored);
    EXPECT_EQ(player.kills, 1u);
    EXPECT_EQ(scores.rows[2].deaths, 1u);
}

TEST_F(Scoreboard, ABotKillCreditsTheKillersRowOnlyWhenItStillExists) {
    // One victim from each team: the Blue bot falls to row 3, the Red bot to a killer without a
    // row. Both deaths still give the other team its point, so the score ends 1 : 1, but the
    // second adds no kill to a row.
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
    // Copied after the first hit, so what that hit did to the random state and the dodge timer is
    // the baseline. An unchanged rng then shows that the second hit drew no random number.
    const BotVitals after_first = victim;
    victim.flinch_timer -= 0.1f;
    victim.health = 5.0f;
    damage_tdm_bot(victim, {}, PlayerAttack{}, 0.1f, scores, player);
    EXPECT_EQ(victim.rng, after_first.rng);
    EXPECT_FLOAT_EQ(victim.dodge_timer, after_first.dodge_timer);
    // The second hit must not restart the timer: it stays at the counted-down value instead of
    // going back to FLINCH_TIME, or steady fire would hold a bot in its flinch.
    EXPECT_FLOAT_EQ(victim.flinch_timer, FLINCH_TIME - 0.1f);
}

TEST_F(Scoreboard, ThePlayersDeathScoresForRedAndTheLastAttacker) {
    score_player_death(scores, 3);
    // With no known attacker the death still counts for the player's row and for Red, giving 2 in
    // both, but no row gains a kill, so row 3 stays at 1.
    score_player_death(scores, std::nullopt);
    EXPECT_EQ(scores.red, 2);
    EXPECT_EQ(scores.rows[0].deaths, 2u);
    EXPECT_EQ(scores.rows[3].kills, 1u);
    EXPECT_EQ(scores.duels[3].bot_kills, 1u);
    EXPECT_EQ(log.lines().back(), "info tdm kill: you died, score 0 : 2");
}

TEST_F(Scoreboard, CountsSaturate) {
    scores.rows[0].kills = std::numeric_limits<std::uint32_t>::max();
    player.kills = std::numeric_limits<std::uint32_t>::max();
    // The usual 100 points would pass the maximum by 50. The score has to stop at the limit, since
    // signed overflow is undefined; the unsigned kill counts would wrap to 0 instead.
    player.score = std::numeric_limits<std::int32_t>::max() - 50;
    scores.blue = std::numeric_limits<std::int32_t>::max();
    BotVitals victim = bot(2);
    damage_tdm_bot(victim, {}, PlayerAttack{}, 9.0f, scores, player);
    EXPECT_EQ(scores.rows[0].kills, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(player.kills, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(player.score, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(scores.blue, std::numeric_limits<std::int32_t>::max());
}

// The first fields are launch options, with an empty mode meaning that none was given; bots is the
// expected outcome.
struct BuildCase {
    const char* name;
    std::optional<std::string> mode;
    bool nobots;
    bool bots;
};

// Every map start resets the scoreboard; only a Team Fight with bots gets the bots' systems.
TEST(TdmBuild, ResetsTheScoreboardInEveryModeAndAddsTheBotsInATeamFight) {
    const BuildCase cases[] = {
        {"arena", std::nullopt, false, false},
        {"sandbox", std::nullopt, true, false},
        {"team_fight", "teamfight", false, true},
        {"team_fight_in_other_case", "TeamFight", false, true},
        {"team_fight_without_bots", "teamfight", true, false},
    };
    for (const auto& c : cases) {
        ecs::World world;
        world.insert_resource(ecs::ScheduleStore{});
        launch::LaunchOptions options;
        options.mode = c.mode;
        options.nobots = c.nobots;
        world.insert_resource(options);
        // Leftovers from an earlier map, a row and four Blue points, so that a scoreboard left as
        // it was can be told from a reset one.
        TdmScores old;
        old.rows = {{"Player"}};
        old.blue = 4;
        world.insert_resource(std::move(old));
        build_tdm_bots(world);
        EXPECT_TRUE(world.resource<TdmScores>().rows.empty()) << c.name;
        EXPECT_EQ(world.resource<TdmScores>().blue, 0) << c.name;
        auto& schedules = world.resource_mut<ecs::ScheduleStore>();
        // A label without a schedule gives a null pointer, which counts as no instances; this is a
        // valid outcome in the modes without bots.
        const auto count = [&](const ecs::ScheduleLabel& label, const auto& system) -> std::size_t {
            const auto* schedule = schedules.get(label);
            return schedule ? schedule->instances_of(system) : 0;
        };
        // The count is compared exactly, so a system registered twice, which would run twice per
        // frame, fails as well as a missing one.
        const std::size_t expected = c.bots ? 1 : 0;
        EXPECT_EQ(count(scene::Startup, ecs::sys<spawn_tdm_bots>), expected) << c.name;
        EXPECT_EQ(count(scene::FixedUpdate, ecs::sys<tdm_bot_brain>), expected) << c.name;
        EXPECT_EQ(count(scene::FixedUpdate, ecs::sys<pose_dead_bots>), expected) << c.name;
        EXPECT_EQ(count(scene::Update, ecs::sys<damage_tdm_bots>), expected) << c.name;
        EXPECT_EQ(count(scene::Update, ecs::sys<tdm_bot_recover>), expected) << c.name;
    }
}

}  // namespace
}  // namespace tdm_bots

namespace tdm_bots {
namespace {

// Reads from cursor 0 and joins the two buffers, older first, so the result keeps the order of
// writing. The messages are copied out and stay usable while the world changes.
template <class T>
std::vector<T> sent(ecs::World& world) {
    const auto [older, newer] = world.resource<ecs::Messages<T>>().since(0);
    std::vector<T> out(older.begin(), older.end());
    out.insert(out.end(), newer.begin(), newer.end());
    return out;
}

// The resources are inserted before a system runs, as the systems read and write them. The bot's
// vitals point to row 1, its place in this shorter scoreboard; the prop has a transform but no
// vitals, and so stands for a target that is not a bot.
struct ScoringSystems : testing::Test {
    ecs::World world;
    support::LogCapture log;
    ecs::Entity red_bot;
    ecs::Entity prop;
    ScoringSystems() {
        TdmScores scores;
        scores.rows = {{"Player", 0, 0, Team::Blue, true}, {"Sniperoo", 0, 0, Team::Red, false}};
        world.insert_resource(std::move(scores));
        world.insert_resource(player::PlayerState{});
        world.insert_resource(ecs::Messages<bots::BotDamage>{});
        world.insert_resource(ecs::Messages<feel::HitMark>{});
        world.insert_resource(ecs::Messages<death_fx::SpawnAngel>{});
        BotVitals vitals;
        vitals.row = 1;
        vitals.team = Team::Red;
        red_bot = world.spawn(ecs::Transform::from_xyz(2, 0, 3), vitals);
        prop = world.spawn(ecs::Transform{});
    }
    void damage(ecs::Entity target, float amount) {
        world.resource_mut<ecs::Messages<bots::BotDamage>>().write({.target = target, .slow = std::nullopt, .amount = amount});
    }
};

TEST_F(ScoringSystems, APlayersHitMarksAHitOrAKillAndADeadBotTakesNoMore) {
    // The four messages are handled in one run. The prop gives no mark, 4 damage leaves the bot
    // alive and marks a Hit, 6 more makes 10 and marks a Kill, and the last 6 meets a dead bot and
    // gives nothing: two marks in all.
    damage(prop, 5.0f);
    damage(red_bot, 4.0f);
    damage(red_bot, 6.0f);
    damage(red_bot, 6.0f);
    ecs::make_system(ecs::sys<damage_tdm_bots>)->run(world, "test");
    const auto marks = sent<feel::HitMark>(world);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].kind, feel::HitKind::Hit);
    EXPECT_EQ(marks[1].kind, feel::HitKind::Kill);
    EXPECT_EQ(world.resource<player::PlayerState>().kills, 1u);
    EXPECT_EQ(world.resource<TdmScores>().blue, 1);
    EXPECT_EQ(world.get<BotVitals>(red_bot)->death_pos, glm::vec3(2, 0, 3));
}

TEST_F(ScoringSystems, ThePlayersDeathCountsOnceAndCreditsTheLastAttacker) {
    // The attacker is stored as an entity, not as a row; the credit reaches row 1 through that
    // entity's vitals.
    world.resource_mut<TdmScores>().last_attacker = red_bot;
    player::Player body;
    body.yaw = 1.5f;
    world.spawn(ecs::Transform::from_xyz(4, 2, 0), body);
    // One system object runs three times: with the player alive, at 0 health and at -2. The step
    // from alive to dead counts, and staying dead does not, so Red ends at 1 and one angel is
    // sent.
    auto count = ecs::make_system(ecs::sys<count_player_death>);
    count->run(world, "test");
    world.resource_mut<player::PlayerState>().health = 0.0f;
    count->run(world, "test");
    world.resource_mut<player::PlayerState>().health = -2.0f;
    count->run(world, "test");
    const auto& scores = world.resource<TdmScores>();
    EXPECT_EQ(scores.red, 1);
    EXPECT_EQ(scores.rows[0].deaths, 1u);
    EXPECT_EQ(scores.rows[1].kills, 1u);
    EXPECT_EQ(scores.duels.at(1).bot_kills, 1u);
    const auto angels = sent<death_fx::SpawnAngel>(world);
    ASSERT_EQ(angels.size(), 1u);
    // The angel starts 1 m below the player's transform, 2 - 1 = 1 in height, and takes over the
    // body's yaw.
    EXPECT_EQ(angels[0].position, glm::vec3(4, 1, 0));
    EXPECT_FLOAT_EQ(angels[0].yaw, 1.5f);
}

}  // namespace
}  // namespace tdm_bots
