// The Team Fight bots' movement: its rules as tables, and settling, turning, freezing and the
// obstacle stage on the arena.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "team_arena.hpp"

namespace tdm_test {
namespace {

using namespace tdm_bots;

// Checks how bots steer: first the bare rule functions with tables of inputs, then whole steps on
// a TeamArena with walking as the one system switched on, and last obstacle_stage called directly.
// The arena tests share one pattern: walker places a bot with a goal, the test adjusts its state,
// steps the match and reads the same bot back. Tests that need a predictable way put an empty
// navigation mesh in place of the arena's. Times are counted in steps of 1/64 s.
constexpr float DT = static_cast<float>(STEP);

struct ApproachCase {
    const char* name;
    bool melee;
    float distance;
    float factor;
};

TEST(BotSteering, ThePreferredDistanceBand) {
    const ApproachCase cases[] = {
        {"beyond_the_band_closes_in", false, 11.01f, 1.0f},
        {"at_its_far_edge_holds", false, 11.0f, 0.0f},
        {"inside_the_band_holds", false, 8.0f, 0.0f},
        {"at_its_near_edge_holds", false, 4.0f, 0.0f},
        {"nearer_backs_off", false, 3.99f, -0.6f},
        {"melee_beyond_its_reach_closes_in", true, 1.21f, 1.0f},
        {"melee_at_its_reach_holds", true, 1.2f, 0.0f},
        {"melee_never_backs_off", true, 0.1f, 0.0f},
    };
    for (const auto& c : cases) {
        const float preferred = c.melee ? 1.2f : 8.0f;
        EXPECT_FLOAT_EQ(approach_factor(c.melee, c.distance, preferred), c.factor) << c.name;
    }
}

struct PushCase {
    const char* name;
    glm::vec3 push;
    float decay;
    glm::vec3 left;
    glm::vec3 applied;
};

TEST(BotSteering, PushDecaysAndIsDroppedAtItsThreshold) {
    // The share one step takes away: 5 / 64 * 0.7 is about 0.055, so a push of 10 is left at 9.45.
    // The applied part is 0.7 of what is left, 6.62, not of the push before its decay.
    const float k = 5.0f * DT * 0.7f;
    const PushCase cases[] = {
        {"exactly_the_threshold_is_dropped", {0.2f, 0.0f, 0.0f}, 5.0f, {}, {}},
        {"a_zero_push_stays_zero", {}, 5.0f, {}, {}},
        {"above_it_decays", {0.0f, 10.0f, 0.0f}, 5.0f, {0.0f, 10.0f * (1 - k), 0.0f}, {0.0f, 7.0f * (1 - k), 0.0f}},
        {"a_huge_decay_takes_it_all_at_once", {3.0f, 0.0f, 0.0f}, 1e6f, {}, {}},
    };
    for (const auto& c : cases) {
        // For the huge decay 1 - k would be far below zero and throw the push backwards, so the
        // rule has to stop at zero.
        const PushStep step = decay_push(c.push, c.decay, DT);
        EXPECT_NEAR(glm::distance(step.push, c.left), 0.0f, 1e-5f) << c.name;
        EXPECT_NEAR(glm::distance(step.applied, c.applied), 0.0f, 1e-5f) << c.name;
    }
}

struct StuckCase {
    const char* name;
    float before;
    float expected;
    float moved;
    float after;
};

TEST(BotSteering, StuckTimeRisesAtOneAndFallsAtTwoPerSecond) {
    const StuckCase cases[] = {
        {"blocked_rises", 0.5f, 0.09f, 0.02f, 0.5f + DT},
        {"moving_freely_falls", 0.5f, 0.09f, 0.09f, 0.5f - 2 * DT},
        {"just_under_a_third_of_the_way_rises", 0.5f, 0.09f, 0.0296f, 0.5f + DT},
        {"just_over_a_third_of_the_way_falls", 0.5f, 0.09f, 0.0298f, 0.5f - 2 * DT},
        {"falls_no_lower_than_zero", 0.01f, 0.09f, 0.09f, 0.0f},
        {"standing_still_is_not_stuck", 0.5f, 0.01f, 0.0f, 0.5f - 2 * DT},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(next_stuck_time(c.before, c.expected, c.moved, DT), c.after) << c.name;
}

class MovingOnTheArena : public ::testing::Test {
protected:
    // The match takes its options at construction, so a derived fixture that freezes bots or
    // traces jumps has to hand them through here.
    explicit MovingOnTheArena(TdmBotOptions options = {}) : match(options, Systems{false, true, false}) {
        match.use_config();
        match.world().insert_resource(map::CollisionReady{10});
    }
    // A bot heading for `goal`, without the mesh: straight there.
    ecs::Entity walker(glm::vec3 from, glm::vec3 goal) {
        const auto bot = match.add_bot(Team::Blue, from);
        match.bot(bot).goal = goal;
        match.bot(bot).turn_speed = 9.0f;
        return bot;
    }
    void without_the_mesh() { match.world().insert_resource(navmesh::NavMesh{}); }
    TeamArena match;
};

// The walker's own turn speed is 9, yet one step turns it by 4 / 64 = 0.0625 rad and not by 9 / 64
// = 0.14. With the goal half a turn away either direction is right, so only the size is compared.
TEST_F(MovingOnTheArena, ATurnWithoutATargetIsCappedAtFourRadiansASecond) {
    ASSERT_TRUE(match.ready());
    without_the_mesh();
    const auto bot = walker({0.0f, 0.05f, 0.0f}, {0.0f, 0.0f, -8.0f});  // straight behind
    match.step();
    EXPECT_NEAR(std::abs(match.bot(bot).yaw), 4.0f * DT, 1e-5f);
}

// Free fall covers only millimetres in a first step, so reaching the floor from 1.5 m shows that
// settling puts the bot down at once. The landing clears the timer; one step alone would take just
// 1/64 s off it.
TEST_F(MovingOnTheArena, ABotSettlesOnTheGroundBelowIt) {
    ASSERT_TRUE(match.ready());
    const auto bot = walker({0.0f, 1.5f, 0.0f}, {0.0f, 0.0f, 0.0f});
    match.bot(bot).settle_timer = 1.0f;
    match.step();
    EXPECT_NEAR(match.position(bot).y, 0.05f, 0.02f);
    EXPECT_FLOAT_EQ(match.bot(bot).settle_timer, 0.0f);
}

TEST_F(MovingOnTheArena, ABotWalksItsPathToItsGoalAndStops) {
    ASSERT_TRUE(match.ready());
    const auto bot = walker({-8.0f, 0.05f, 0.0f}, {8.0f, 0.0f, -2.0f});
    // Allows 8 s to come within 1 m on the floor plane, so a bot that never arrives fails the
    // check below and doesn't loop forever.
    for (int i = 0; i < 64 * 8 && glm::length(glm::vec2(match.position(bot).x - 8.0f, match.position(bot).z + 2.0f)) > 1.0f; ++i)
        match.step();
    EXPECT_LT(glm::length(glm::vec2(match.position(bot).x - 8.0f, match.position(bot).z + 2.0f)), 1.0f);
    match.step(32);
    EXPECT_LT(glm::length(glm::vec2(match.bot(bot).velocity.x, match.bot(bot).velocity.z)), 0.5f);
    EXPECT_TRUE(match.bot(bot).grounded);
}

TEST_F(MovingOnTheArena, AFallOutOfTheMapDiesWhereItFellUntilted) {
    ASSERT_TRUE(match.ready());
    // One step at 17 m/s takes the bot about 0.27 m down, from -99.9 to below -100, where the fall
    // kills it. The old death place and tilt are planted to show that this death overwrites them.
    const auto bot = walker({300.0f, -99.9f, 0.0f}, {300.0f, 0.0f, 0.0f});
    match.bot(bot).velocity.y = -17.0f;
    match.vitals(bot).death_pos = {1.0f, 2.0f, 3.0f};
    match.vitals(bot).death_tilt = 0.3f;
    match.step();
    const BotVitals& vitals = match.vitals(bot);
    EXPECT_LE(vitals.health, 0.0f);
    EXPECT_FLOAT_EQ(vitals.respawn_timer, 3.0f);
    EXPECT_LT(vitals.death_pos.y, -100.0f);
    EXPECT_NEAR(vitals.death_pos.x, 300.0f, 1e-3f);
    EXPECT_FLOAT_EQ(vitals.death_tilt, 0.0f);
    // The dead body is laid down where it fell, not at an earlier death.
    match.step();
    EXPECT_NEAR(match.position(bot).x, 300.0f, 1e-3f);
}

class FrozenOnTheArena : public MovingOnTheArena {
protected:
    static TdmBotOptions frozen() {
        TdmBotOptions options;
        options.bot_freeze = true;
        return options;
    }
    FrozenOnTheArena() : MovingOnTheArena(frozen()) {}
};

TEST_F(FrozenOnTheArena, FrozenBotsStayWhereTheySpawnedInTheAirToo) {
    ASSERT_TRUE(match.ready());
    const auto high = walker({0.0f, 2.0f, 0.0f}, {5.0f, 0.0f, 0.0f});
    match.bot(high).settle_timer = 1.0f;
    const auto low = walker({-6.0f, 0.05f, -1.0f}, {5.0f, 0.0f, 0.0f});
    match.step(128);
    // Compared exactly: in 2 s neither gravity, the running settle timer nor the goal may shift a
    // frozen bot at all.
    EXPECT_EQ(match.position(high), glm::vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(match.position(low), glm::vec3(-6.0f, 0.05f, -1.0f));
}

// The obstacle stage on the arena's crates, without the mesh, so bots head straight for their goals.
class ObstaclesOnTheArena : public MovingOnTheArena {
protected:
    static TdmBotOptions traced() {
        TdmBotOptions options;
        options.trace_jump = true;
        return options;
    }
    ObstaclesOnTheArena() : MovingOnTheArena(traced()) { without_the_mesh(); }
    // Counts the logged jumps whose text begins with kind, so an empty kind counts jumps of any
    // sort. The LogCapture has to exist before the steps it is asked about.
    std::size_t jumps(const support::LogCapture& log, std::string_view kind) {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("info bot jump: " + std::string(kind), 0) == 0;
        }));
    }
};

// Crate1 stands 1.2 m high at x 3.5 to 5: its face blocks the knee ray, not the chest ray.
TEST_F(ObstaclesOnTheArena, AKneeJumpGetsOverACrate) {
    ASSERT_TRUE(match.ready());
    support::LogCapture log;
    const auto bot = walker({1.0f, 0.05f, 6.75f}, {5.6f, 0.0f, 6.75f});
    int steps = 0;
    for (; steps < 64 * 4 && match.position(bot).x < 4.0f; ++steps) match.step();
    EXPECT_GE(match.position(bot).x, 4.0f) << log.text();
    EXPECT_GE(jumps(log, "knee"), 1u) << log.text();
}

// The stack of Crate2 and Crate3 blocks the chest ray too: the bot side-steps round it, no jump.
TEST_F(ObstaclesOnTheArena, AtTheStackADetourAndNoJump) {
    ASSERT_TRUE(match.ready());
    support::LogCapture log;
    const auto bot = walker({-4.7f, 0.05f, 1.5f}, {-1.0f, 0.0f, 1.5f});
    match.step();
    // The detour is set to 0.6 s and counted down once already in the step that starts it.
    EXPECT_NEAR(match.bot(bot).detour_timer, 0.6f - DT, 1e-5f);
    EXPECT_GT(glm::length(match.bot(bot).detour_dir), 0.99f);
    EXPECT_EQ(jumps(log, ""), 0u) << log.text();
    match.step(37);  // the detour runs out
    EXPECT_EQ(jumps(log, ""), 0u) << log.text();
    EXPECT_GT(std::abs(match.position(bot).z - 1.5f), 0.5f);  // it went round, not up
}

// The stuck reactions by stuck time, one stage at a time on the open floor.
TEST_F(ObstaclesOnTheArena, TheStuckJumpDetourAndNewGoalTimings) {
    ASSERT_TRUE(match.ready());
    support::LogCapture log;
    const auto& physics = match.world().resource<physics::PhysicsWorld>();
    auto surfaces = match.world().query<const map::Surface&>();
    const glm::vec3 at{-8.0f, 0.05f, 0.0f};
    // Each call starts from a new bot, so a jump or detour of one stage can't reach the next. The
    // direction is returned too, because a side-step replaces it.
    const auto stage = [&](float stuck, bool grounded, float vertical) {
        PlayerBot bot;
        bot.grounded = grounded;
        bot.velocity.y = vertical;
        bot.stuck_time = stuck;
        bot.goal = at + glm::vec3(5.0f, 0.0f, 0.0f);
        bot.path = {bot.goal};
        bot.repath_timer = 0.4f;
        BotVitals vitals;
        glm::vec3 direction{1.0f, 0.0f, 0.0f};
        const bool jumped = obstacle_stage(bot, vitals, direction, ObstacleInput{at, false, false, DT, {}, false, false, 9.81f, true},
                                           DEFAULT_TUNING.PlayerBotMovement, physics, surfaces);
        return std::tuple{jumped, bot, direction};
    };
    // The limits themselves don't count yet: 0.3 s gives no jump and 1.0 s no side-step, while
    // 0.31 and 1.01 do.
    EXPECT_FALSE(std::get<0>(stage(0.3f, true, 0.0f)));
    const auto [jumped, bot, direction] = stage(0.31f, true, 0.0f);
    EXPECT_TRUE(jumped);
    EXPECT_FLOAT_EQ(bot.velocity.y, 5.0f);
    EXPECT_FALSE(bot.grounded);
    EXPECT_EQ(jumps(log, "stuck up=0.00"), 1u) << log.text();
    // In the air only when caught on an edge: nearly still vertically and stuck over 0.2 s.
    EXPECT_TRUE(std::get<0>(stage(0.31f, false, 0.4f)));
    EXPECT_FALSE(std::get<0>(stage(0.31f, false, 0.6f)));
    EXPECT_FLOAT_EQ(std::get<1>(stage(1.0f, true, 0.0f)).detour_timer, 0.0f);
    const auto [_, sidestep, along] = stage(1.01f, true, 0.0f);
    EXPECT_FLOAT_EQ(sidestep.detour_timer, 0.8f - DT);
    EXPECT_NEAR(std::abs(sidestep.detour_dir.z), 1.0f, 1e-3f);  // a quarter turn from +x
    EXPECT_NEAR(along.z, sidestep.detour_dir.z, 1e-6f);
    // Just past 2.5 s: a new goal 6 m away, planned at the next step; later no more.
    const auto fresh = std::get<1>(stage(2.5f + 0.5f * DT, true, 0.0f));
    // Stuck time grows by 1/64 s a step, so a window about one step wide gives one new goal and
    // not one in every step. 2.508 s lies inside it; 2.525 s lies behind it, and there the path
    // and the repath timer stay as they were.
    EXPECT_TRUE(fresh.path.empty());
    EXPECT_NEAR(glm::length(glm::vec2(fresh.goal.x - at.x, fresh.goal.z - at.z)), 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(fresh.repath_timer, 0.0f);
    const auto later = std::get<1>(stage(2.5f + 1.6f * DT, true, 0.0f));
    EXPECT_EQ(later.path.size(), 1u);
    EXPECT_FLOAT_EQ(later.repath_timer, 0.4f);
}

}  // namespace
}  // namespace tdm_test
