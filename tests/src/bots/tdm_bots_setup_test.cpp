// The Team Fight's set-up: personalities, start points, skins, and the nine bots on the arena.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "team_arena.hpp"

namespace tdm_test {
namespace {

using namespace tdm_bots;

// The exact numbers pin the sequence of random draws for index 0. The final rng value is checked
// too, so adding, dropping or reordering a draw shows up here even where the other values still
// look plausible.
TEST(BotPersonality, TheFirstBotTurnsAndAimsAsItsIndexDecides) {
    const Personality first = bot_personality(0, DEFAULT_TUNING.AIBotController, false);
    EXPECT_NEAR(first.turn_speed, 5.9712f, 1e-4f);
    EXPECT_NEAR(first.skill, 0.87708f, 1e-5f);
    EXPECT_EQ(first.rng, 3866437631u);
    EXPECT_NEAR(first.preferred_distance, 13.8679f, 1e-4f);
    // A melee bot draws one number less and keeps its distance at 1.2 m.
    const Personality melee = bot_personality(0, DEFAULT_TUNING.AIBotController, true);
    EXPECT_EQ(melee.rng, 3827716927u);
    EXPECT_FLOAT_EQ(melee.preferred_distance, 1.2f);
    // The turning speed is the same for both kinds of bot, so the draw that a melee bot skips must
    // come after the one for the turning speed.
    EXPECT_FLOAT_EQ(melee.turn_speed, first.turn_speed);
    // A minimum above the maximum runs the range backwards.
    Controller backwards = DEFAULT_TUNING.AIBotController;
    // The minimum stays at its default of 3, so the speed has to fall between 2 and 3 instead of
    // being clamped or rejected.
    backwards.rotationSpeedMax = 2.0f;
    const float speed = bot_personality(0, backwards, false).turn_speed;
    EXPECT_LT(speed, 3.0f);
    EXPECT_GT(speed, 2.0f);
}

TEST(BotStart, ATeamWithOneSpawnPointStandsRoundIt) {
    const glm::vec3 p{2.0f, 0.0f, -1.0f};
    const std::vector<glm::vec3> points{p};
    // It is 1 m above the point but 0 m away horizontally, so the only spawn point is not clear
    // and every bot in this test takes the fallback, 1.5 m to the side.
    std::vector<glm::vec3> others{p + glm::vec3(0.0f, 1.0f, 0.0f)};  // the player, moved there
    const glm::vec3 first = bot_start(0, points, others);
    // Index 0 gives angle 0, where sine is 0 and cosine is 1, so the whole step goes along +z.
    EXPECT_NEAR(glm::distance(first, p + glm::vec3(0.0f, 0.0f, 1.5f)), 0.0f, 1e-5f);
    others.push_back(first);
    for (std::uint32_t i = 1; i < 4; ++i) {
        const glm::vec3 at = bot_start(i, points, others);
        // Each index moves 0.37 of a turn on, with whole turns dropped: 0, 0.37, 0.74, then 1.11
        // becomes 0.11. The four bots thus stand at different angles round the point.
        const float t = std::fmod(static_cast<float>(i) * 0.37f, 1.0f) * 2.0f * std::numbers::pi_v<float>;
        EXPECT_NEAR(glm::distance(at, p + 1.5f * glm::vec3(std::sin(t), 0.0f, std::cos(t))), 0.0f, 1e-4f) << i;
        others.push_back(at);
    }
    // Without spawn points there is nothing to step aside from, and the origin is returned.
    EXPECT_EQ(bot_start(0, {}, others), glm::vec3(0.0f));
}

TEST(BotStart, LaterBotsKeepClearOfEarlierOnes) {
    const std::vector<glm::vec3> points{{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}};
    std::vector<glm::vec3> others;
    const glm::vec3 first = bot_start(0, points, others);  // h mod 1000 = 0: the first clear point
    EXPECT_EQ(first, points[0]);
    others.push_back(first);
    EXPECT_EQ(bot_start(1, points, others), points[2]);  // the only point 3 m from the first bot
}

TEST(Skins, TheForcedSkinReplacesTheListWithoutAWarning) {
    support::TempFolder folder;
    support::LogCapture log;
    // The folder is empty, yet the forced name comes back as given: it is not looked up among the
    // files.
    EXPECT_EQ(skin_names(folder.path(), std::string("Moss")), std::vector<std::string>{"Moss"});
    EXPECT_EQ(skin_names(folder.path(), std::string()), std::vector<std::string>{""});
    // This has to stand before the next call, which gets no forced name, finds nothing in the
    // folder and writes the warning.
    EXPECT_TRUE(log.lines().empty()) << log.text();
    EXPECT_TRUE(skin_names(folder.path(), std::nullopt).empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning bots: no skins (run export_skins.py)"});
}

// Equal seeds must give equal orders. Sorting the result back to the original list shows that no
// name was lost or doubled.
TEST(Skins, TheShuffleIsAPermutationThatFollowsTheSeed) {
    const std::vector<std::string> names{"a", "b", "c", "d", "e"};
    auto once = names;
    auto again = names;
    shuffle_skins(once, 0x1234567u);
    shuffle_skins(again, 0x1234567u);
    EXPECT_EQ(once, again);
    auto sorted = once;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names);
    // The first swap of a two-name list takes x mod 2 of one xorshift step.
    std::vector<std::string> two{"a", "b"};
    shuffle_skins(two, 1);
    std::uint64_t x = 1;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // Worked through for seed 1: 1 becomes 8193, then 8257, and the last shift leaves the lowest
    // bit alone, so x is odd. Index 1 is then swapped with itself and the order stays a, b; an
    // even x would exchange the two.
    const std::vector<std::string> expected = x % 2 == 1 ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"b", "a"};
    EXPECT_EQ(two, expected);
}

TEST(SetUp, NineBotsTakeTheirRowsWeaponsAndTeamPoints) {
    TeamArena match;
    ASSERT_TRUE(match.ready());
    // The capture has to exist before set_up, because the bots' log lines checked at the end are
    // written during it.
    support::LogCapture log;
    match.set_up();
    const auto& scores = match.world().resource<TdmScores>();
    const std::vector<std::string> names{"Player", "Blocky", "Smudger", "Crafty", "Boomer", "Sniperoo", "Boxley", "Zapper", "Rex", "Nova"};
    ASSERT_EQ(scores.rows.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(scores.rows[i].name, names[i]);
        // Rows 0 to 4 are Blue and 5 to 9 Red, so the player and four bots face five bots.
        EXPECT_EQ(scores.rows[i].team, i <= 4 ? Team::Blue : Team::Red);
        EXPECT_EQ(scores.rows[i].is_player, i == 0);
    }
    const auto& config = match.config();
    ASSERT_FALSE(config.blue_points.empty());
    // The player stands 1 m above the first Blue point, as its spawn point.
    const glm::vec3 start = match.world().component<ecs::Transform>(match.player).translation;
    EXPECT_NEAR(start.x, config.blue_points.front().x, 1e-4f);
    EXPECT_NEAR(start.z, config.blue_points.front().z, 1e-4f);
    EXPECT_NEAR(start.y, 1.0f, 1e-3f);
    EXPECT_EQ(match.world().component<player::Player>(match.player).spawn_point, start);

    const auto bots = match.bots();
    ASSERT_EQ(bots.size(), 9u);
    for (std::size_t i = 0; i < bots.size(); ++i) {
        const PlayerBot& bot = match.bot(bots[i]);
        const BotVitals& vitals = match.vitals(bots[i]);
        // The player holds row 0, so the bot at position i belongs to row i + 1. A shift by one
        // would credit kills to the wrong name.
        EXPECT_EQ(vitals.row, i + 1);
        EXPECT_FLOAT_EQ(vitals.health, 9.0f);
        EXPECT_TRUE(bot.weapon_model.has_value());
        EXPECT_FLOAT_EQ(bot.settle_timer, 1.0f);
        EXPECT_FLOAT_EQ(bot.fire_cooldown, 1.0f);
        // Every bot starts 0.1 m above a point of its team, or 1.5 m beside one once no point is clear, and clear of the player.
        const auto& team_points = vitals.team == Team::Blue ? config.blue_points : config.red_points;
        const glm::vec3 at = match.position(bots[i]);
        EXPECT_NEAR(at.y, 0.1f, 1e-5f) << i;
        EXPECT_TRUE(std::any_of(team_points.begin(), team_points.end(), [&](glm::vec3 p) {
            const float d = glm::length(glm::vec2(p.x - at.x, p.z - at.z));
            return d < 1e-4f || std::abs(d - 1.5f) < 1e-4f;
        })) << i;
        // The player stands on the first Blue point, so 3 m of clearance rules out that point and
        // also the 1.5 m ring round it.
        EXPECT_GE(glm::length(glm::vec2(at.x - start.x, at.z - start.z)), 3.0f) << i;
    }
    // Bot 1 draws the Melee category: the demo's one melee weapon.
    EXPECT_TRUE(match.bot(bots[1]).melee);
    EXPECT_EQ(match.bot(bots[1]).weapon, "Weapon9");
    EXPECT_FLOAT_EQ(match.bot(bots[1]).preferred_distance, 1.2f);
    EXPECT_NE(log.text().find("info bot Blocky (Blue): "), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("info bot Nova (Red): "), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("no skins"), std::string::npos) << log.text();
}

TEST(SetUp, ForcedSkinsDressEveryBotAlike) {
    TdmBotOptions options;
    options.bot_skin = "Ember";
    TeamArena match(options);
    ASSERT_TRUE(match.ready());
    match.set_up();
    const auto bots = match.bots();
    ASSERT_EQ(bots.size(), 9u);
    const auto first = match.bot(bots[0]).skin;
    // Needed before the comparison: if no skin were found, nine empty values would be equal and
    // the test would pass for nothing.
    ASSERT_TRUE(first.has_value());
    for (const auto bot : bots) EXPECT_EQ(match.bot(bot).skin, first);
}

}  // namespace
}  // namespace tdm_test
