// Dead bots laid down and revived, stuck or lost bots moved back, and a whole match that plays the
// same twice.
#include <gtest/gtest.h>

#include <numbers>

#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "support/message_inbox.hpp"
#include "team_arena.hpp"
#include "world/map_gravity.hpp"

namespace tdm_test {
namespace {

using namespace tdm_bots;

// Puts bots into the states the recovery system answers to, steps a TeamArena and checks where and
// how they stand afterwards. A revived bot comes back with full health, no path and a hold on its
// fire, while a living one is only moved and keeps its cooldown. Positions are compared with
// flat_distance, which leaves out the height. The Recovery fixture runs without walking, so a
// change of place there comes from the recovery; the later tests add walking and then play the
// whole match.
float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The tilt grows with the square of the time until 0.45 s: at 0.2 s it is 86 * 0.1975, about 17
// degrees, and from 0.45 s on it stays at 86. The body is 0.12 above the death place at 1.4 s and
// 0.58 below it at 3 s.
TEST(DeathPose, TheBodyFallsOverThenSinks) {
    const glm::vec3 at{1.0f, 2.0f, 3.0f};
    const auto angle = [](const ecs::Transform& pose) {
        const glm::vec3 up = pose.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
        // Rounding can carry up.y slightly past 1, where acos gives NaN, hence the clamp.
        return std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180.0f / std::numbers::pi_v<float>;
    };
    EXPECT_NEAR(angle(death_pose(at, 0.7f, 0.0f, 0.2f)), 86.0f * (0.2f / 0.45f) * (0.2f / 0.45f), 0.05f);
    EXPECT_NEAR(angle(death_pose(at, 0.7f, 0.0f, 0.45f)), 86.0f, 0.05f);
    EXPECT_NEAR(angle(death_pose(at, 0.7f, 0.0f, 2.0f)), 86.0f, 0.05f);
    EXPECT_NEAR(death_pose(at, 0.0f, 0.2f, 3.0f).translation.y, at.y - 0.58f, 1e-5f);
    EXPECT_NEAR(death_pose(at, 0.0f, 0.2f, 1.4f).translation.y, at.y + 0.12f, 1e-5f);
    EXPECT_EQ(death_pose(at, 0.0f, 0.2f, 0.0f).translation, at);
}

class Recovery : public ::testing::Test {
protected:
    Recovery() : match({}, Systems{false, false, true}) {
        match.use_config();
        match.world().insert_resource(map::CollisionReady{10});
    }
    // The timer of 0.001 s is shorter than a step, so the next step revives the bot. Target, path,
    // velocity and cooldown get values that a revived bot must not keep.
    ecs::Entity dead_bot(Team team, glm::vec3 at) {
        const auto bot = match.add_bot(team, at);
        match.vitals(bot).health = 0.0f;
        match.vitals(bot).respawn_timer = 0.001f;
        match.bot(bot).fire_cooldown = 0.0f;
        match.bot(bot).target = ThePlayer{};
        match.bot(bot).path = {at, at};
        match.bot(bot).velocity = {1.0f, 2.0f, 3.0f};
        return bot;
    }
    bool on_a_team_point(glm::vec3 at, Team team) {
        const auto& points = team == Team::Blue ? match.config().blue_points : match.config().red_points;
        // The limit is 1.5 m from a listed point, with 0.0001 added as room for rounding.
        return std::any_of(points.begin(), points.end(), [&](glm::vec3 p) { return flat_distance(p, at) < 1.5001f; });
    }
    TeamArena match;
};

TEST_F(Recovery, RevivedBotsStandApartWithFullHealthAndHoldFire) {
    ASSERT_TRUE(match.ready());
    const auto first = dead_bot(Team::Red, {0.0f, 0.05f, 0.0f});
    const auto second = dead_bot(Team::Red, {1.0f, 0.05f, 0.0f});
    match.step();
    for (const auto bot : {first, second}) {
        EXPECT_FLOAT_EQ(match.vitals(bot).health, 9.0f);
        EXPECT_FLOAT_EQ(match.bot(bot).fire_cooldown, 2.3f);
        EXPECT_FLOAT_EQ(match.bot(bot).settle_timer, 1.0f);
        EXPECT_FALSE(match.bot(bot).target.has_value());
        EXPECT_TRUE(match.bot(bot).path.empty());
        EXPECT_EQ(match.bot(bot).velocity, glm::vec3(0.0f));
        EXPECT_TRUE(on_a_team_point(match.position(bot), Team::Red));
        EXPECT_EQ(match.world().component<ecs::Visibility>(bot), ecs::Visibility::Inherited);
    }
    // Both revive in the same step, so the second has to keep clear of a place the first was given
    // only a moment before.
    EXPECT_GE(flat_distance(match.position(first), match.position(second)), 3.0f);
}

TEST_F(Recovery, ADeadBotWaitsForItsTimer) {
    ASSERT_TRUE(match.ready());
    const auto bot = dead_bot(Team::Blue, {0.0f, 0.05f, 0.0f});
    match.vitals(bot).respawn_timer = 1.0f;
    match.step(32);
    EXPECT_LE(match.vitals(bot).health, 0.0f);
    EXPECT_NEAR(match.vitals(bot).respawn_timer, 0.5f, 1e-4f);
}

struct UnstickCase {
    const char* name;
    float stuck_time;
    float air_time;
    bool touched_deadly;
    bool moved;
};

// The air limit is 39.24 / g s (4 s with g 9.81); stuck bots go after 6 s; a dead zone moves them at once, alive.
TEST_F(Recovery, StuckLostAndDeadZoneBotsAreMovedAlive) {
    ASSERT_TRUE(match.ready());
    match.step();
    // Stronger gravity shortens the limit: at 19.62 it would be 2 s. The cases stay 0.01 s to
    // either side of it, clear of rounding.
    const float air_limit = 39.24f / map::MAP_GRAVITY.load();  // 4 s with g 9.81; the map's own gravity holds
    const UnstickCase cases[] = {
        {"stuck_six_seconds", 6.0f, 0.0f, false, false},
        {"stuck_longer", 6.01f, 0.0f, false, true},
        {"just_short_of_the_air_limit", 0.0f, air_limit - 0.01f, false, false},
        {"longer_in_the_air", 0.0f, air_limit + 0.01f, false, true},
        {"a_dead_zone_touch", 0.0f, 0.0f, true, true},
    };
    const glm::vec3 away{0.0f, 0.05f, -2.0f};
    for (const auto& c : cases) {
        const auto bot = match.add_bot(Team::Blue, away);
        PlayerBot& state = match.bot(bot);
        state.stuck_time = c.stuck_time;
        state.air_time = c.air_time;
        state.touched_deadly = c.touched_deadly;
        state.path = {away};
        state.fire_cooldown = 0.5f;
        match.step();
        const PlayerBot& after = match.bot(bot);
        EXPECT_EQ(flat_distance(match.position(bot), away) > 1.0f, c.moved) << c.name;
        EXPECT_FLOAT_EQ(match.vitals(bot).health, 9.0f) << c.name;
        if (c.moved) {
            EXPECT_TRUE(on_a_team_point(match.position(bot), Team::Blue)) << c.name;
            EXPECT_TRUE(after.path.empty()) << c.name;
            EXPECT_FLOAT_EQ(after.stuck_time, 0.0f) << c.name;
            EXPECT_FLOAT_EQ(after.air_time, 0.0f) << c.name;
            EXPECT_FALSE(after.touched_deadly) << c.name;
            // Being moved is not a revival: the cooldown stays at 0.5 and is not raised to 2.3.
            EXPECT_FLOAT_EQ(after.fire_cooldown, 0.5f) << c.name;
        }
        // Removed so that the next case doesn't find this bot standing on one of the team's
        // points.
        ecs::despawn_recursive(match.world(), bot);
    }
}

// A dead-zone slab on the floor in the way: the walk marks the touch, the recovery moves the bot, alive.
TEST(DeadZone, ATouchMovesTheBotWithoutKillingIt) {
    TeamArena match({}, Systems{false, true, true});
    ASSERT_TRUE(match.ready());
    match.use_config();
    match.world().insert_resource(map::CollisionReady{10});
    match.world().insert_resource(navmesh::NavMesh{});
    match.world().spawn(ecs::Transform{glm::vec3(0.0f, 0.0f, -3.0f)}, physics::Collider{physics::Box{glm::vec3(1.0f, 0.05f, 1.0f)}},
                        map::Surface{map::Surface::DEADLY});
    match.step();  // the dead zone reaches the physics world
    const auto bot = match.add_bot(Team::Blue, {0.0f, 0.05f, 0.0f});
    match.bot(bot).goal = {0.0f, 0.0f, -6.0f};
    bool touched = false;
    for (int i = 0; i < 128 && !touched; ++i) {
        match.step();
        touched = flat_distance(match.position(bot), {0.0f, 0.0f, -1.5f}) > 4.0f;
    }
    EXPECT_TRUE(touched);
    EXPECT_FLOAT_EQ(match.vitals(bot).health, 9.0f);
    EXPECT_FALSE(match.bot(bot).touched_deadly);
}

// The whole match on the arena, headless under the stepped clock: kills in the same steps, by
// the same bots, in both runs.
std::vector<std::string> kill_sequence() {
    TeamArena match;
    // An arena that isn't ready gives an empty list, which the caller's size check turns into a
    // failure.
    if (!match.ready()) return {};
    support::LogCapture log;
    match.set_up();
    std::vector<std::string> kills;
    std::size_t seen = 0;
    for (int step = 0; step < 64 * 60; ++step) {
        match.step();
        const auto lines = log.lines();
        // seen carries on from step to step, so a log line is looked at once and a kill gets the
        // number of the step in which it appeared.
        for (; seen < lines.size(); ++seen)
            if (lines[seen].find("tdm kill: ") != std::string::npos) kills.push_back(std::to_string(step) + " " + lines[seen]);
    }
    // The final scores join the list, so two runs with the same kill lines but different counts
    // still compare unequal.
    for (const ScoreRow& row : match.world().resource<TdmScores>().rows)
        kills.push_back(row.name + " " + std::to_string(row.kills) + "/" + std::to_string(row.deaths));
    return kills;
}

TEST(Determinism, TwoMatchesOfAMinuteKillAlike) {
    const auto first = kill_sequence();
    ASSERT_GT(first.size(), 10u) << "no kills in a minute";
    // The list also holds the score rows, so its size alone doesn't prove a kill; the first entry
    // has to be one.
    EXPECT_NE(first.front().find("tdm kill: "), std::string::npos);
    EXPECT_EQ(kill_sequence(), first);
}

}  // namespace
}  // namespace tdm_test
