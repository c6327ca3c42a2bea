// The Arena waves on the demo arena, headless at 1/64 s.
#include <gtest/gtest.h>

#include "shell/engine.hpp"
#include "support/case_name.hpp"

#include "bots/bots_options.hpp"
#include "bots/bots_rules.hpp"
#include "match/collision_layers.hpp"
#include "support/env_guard.hpp"
#include "support/log_capture.hpp"
#include "zombie_arena.hpp"

namespace bots_test {
namespace {

// A line has to match as a whole, the level word in front included, so a search for "wave 1 (2
// zombies)" without "info " finds nothing.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Waves, TheFirstWaveStartsTwoSecondsAfterTheCollidersAreReady) {
    ZombieArena arena(options_with(2));
    ASSERT_TRUE(arena.ready());
    // The condition waits for three frames of ready colliders. The wave's own two seconds are
    // counted from there by the second step_until, which is why the two counts are kept apart.
    const int until_ready = arena.step_until([&] { return arena.world().resource<map::CollisionReady>().frames >= 3; }, 100);
    support::LogCapture log;
    const int until_wave = arena.step_until([&] { return arena.wave().wave == 1; }, 1000);
    EXPECT_EQ(until_ready, 3);
    // 2.0 s at 64 frames a second from the frame in which the counter reached 3, that frame included.
    EXPECT_EQ(until_wave, 127);
    EXPECT_EQ(arena.wave().to_spawn, 2u);
    EXPECT_TRUE(contains(log.lines(), "info wave 1 (2 zombies)"));
}

TEST(Waves, SpawnOnePerGapAndTheNextWaveFollowsTheLastKill) {
    ArenaOptions options = options_with(2);
    options.shell.trace = true;
    ZombieArena arena(options);
    ASSERT_TRUE(arena.ready());
    arena.step_until([&] { return arena.wave().wave == 1; }, 1000);
    support::LogCapture log;
    // The gap timer is already at its end when a wave begins, so the first zombie needs a single
    // frame and only the later ones wait.
    arena.step();  // the first spawn comes at once: the gap starts at 0
    EXPECT_EQ(arena.zombies().size(), 1u);
    // 1.2 s at 64 frames a second is 76.8 frames, so the 77th frame is the first one past the gap.
    EXPECT_EQ(arena.step_until([&] { return arena.zombies().size() == 2; }, 1000), 77);  // 1.2 s
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info spawning bot (0 alive)", "info spawning bot (1 alive)"}));
    // to_spawn counts down with each spawn, while zombies keeps the size of the wave.
    EXPECT_EQ(arena.wave().to_spawn, 0u);
    EXPECT_EQ(arena.wave().zombies, 2u);

    // Health is set to zero directly, so no shot is needed. The next step notices the deaths:
    // living() falls to 0 while the corpses can still be in the arena.
    for (const ecs::Entity zombie : arena.zombies()) arena.world().get_mut<bots::Bot>(zombie)->health = 0.0f;
    arena.step();
    EXPECT_EQ(arena.living(), 0u);
    EXPECT_EQ(arena.step_until([&] { return arena.wave().wave == 2; }, 2000), 656);  // 10.25 s
    // The corpses went after their 2 s, long before.
    EXPECT_TRUE(arena.zombies().empty());
}

// Twelve zombies against a limit of ten leave two waiting. They must stay in to_spawn, not be
// dropped, until a death makes room.
TEST(Waves, AtMostTenAliveAndTheNextSpawnFollowsADeathAtOnce) {
    ZombieArena arena(options_with(12));
    ASSERT_TRUE(arena.ready());
    arena.step_until([&] { return arena.living() == 10; }, 2000);
    ASSERT_EQ(arena.living(), 10u);
    // 300 frames are about 4.7 s, more than three spawn gaps, so a spawn held back only by the gap
    // would show up here.
    for (int i = 0; i < 300; ++i) arena.step();
    EXPECT_EQ(arena.living(), 10u);
    EXPECT_EQ(arena.wave().to_spawn, 2u);
    EXPECT_EQ(arena.wave().zombies, 12u);
    arena.world().get_mut<bots::Bot>(arena.zombies().front())->health = 0.0f;
    arena.step();  // the corpse no longer counts
    arena.step();  // and the spawn gap has long run out
    EXPECT_EQ(arena.living(), 10u);
    EXPECT_EQ(arena.wave().to_spawn, 1u);
}

// With nobody to kill, the wave still counts as wave 1 and the usual break follows: the same 656
// frames as after a last kill, or 10.25 s.
TEST(Waves, AnEmptyWaveIsClearedAtOnce) {
    ZombieArena arena(options_with(0));
    ASSERT_TRUE(arena.ready());
    arena.step_until([&] { return arena.wave().wave == 1; }, 1000);
    EXPECT_EQ(arena.step_until([&] { return arena.wave().wave == 2; }, 2000), 656);
    EXPECT_TRUE(arena.zombies().empty());
}

// Each of the three settings alone must keep the wave counter at 0. With the same two zombies and
// none of these settings, wave 1 starts after 3 + 127 = 130 frames, so the 300 frames stepped here
// are well past that moment.
TEST(Waves, NoWavesWithoutBotsInATeamFightOrWithoutTypes) {
    ArenaOptions nobots = options_with(2);
    nobots.shell.nobots = true;
    ArenaOptions team = options_with(2);
    team.shell.mode = "TeamFight";
    ArenaOptions no_types = options_with(2);
    no_types.bots.types = "nobody";
    for (const auto& options : {nobots, team, no_types}) {
        ZombieArena arena(options);
        ASSERT_TRUE(arena.ready());
        for (int i = 0; i < 300; ++i) arena.step();
        EXPECT_EQ(arena.wave().wave, 0u);
        EXPECT_TRUE(arena.zombies().empty());
    }
}

TEST(Waves, AFloatingZombieSpawnsItsOffsetAndHalfAMetreOverTheGroundBelowAMarker) {
    ArenaOptions options = options_with(1);
    options.bots.types = "floater";
    ZombieArena arena(options);
    ASSERT_TRUE(arena.ready());
    arena.step_until([&] { return !arena.zombies().empty(); }, 1000);
    ASSERT_EQ(arena.zombies().size(), 1u);
    const ecs::Entity zombie = arena.zombies().front();
    const glm::vec3 root = arena.world().component<ecs::Transform>(zombie).translation;
    const auto& bot = arena.world().component<bots::Bot>(zombie);
    // The flag makes the test fail if no marker matches; otherwise the checks inside the loop
    // could be skipped without notice.
    bool on_a_marker = false;
    // x and z are compared exactly, so the spawn must take them from the marker unchanged. Only
    // the height differs: the type's 1.2 m offset plus 0.5 m, or 1.7 m over the marker, while the
    // wander target stays at the marker's own height.
    for (const map::Marker& marker : arena.world().resource<map::MapMarkers>().markers)
        if (marker.name.starts_with("EnemyCreationZone") && marker.position.x == root.x && marker.position.z == root.z) {
            on_a_marker = true;
            EXPECT_NEAR(root.y, marker.position.y + 1.2f + 0.5f, 1e-3f) << marker.name;
            EXPECT_NEAR(bot.wander_target.y, marker.position.y, 1e-3f);
        }
    EXPECT_TRUE(on_a_marker);
    EXPECT_EQ(bot.base_offset, 1.2f);
    EXPECT_EQ(bot.state, bots::BotState::Idle);
    EXPECT_EQ(bot.health, 18.0f);
    // The default capsule body: floater has no body box and no head.
    const auto& children = arena.world().component<ecs::Children>(zombie).entities;
    std::size_t hit_colliders = 0;
    // Children without a BotPart are passed over. What counts is that exactly one hit collider
    // exists, that it names the zombie as its owner and that it sits 1 m above the root.
    for (const ecs::Entity child : children)
        if (const auto* part = arena.world().get<bots::BotPart>(child)) {
            ++hit_colliders;
            EXPECT_EQ(part->owner, zombie);
            EXPECT_EQ(arena.world().component<ecs::Transform>(child).translation, glm::vec3(0.0f, 1.0f, 0.0f));
            EXPECT_EQ(arena.world().component<physics::CollisionLayers>(child).membership, collision::HIT_COLLIDER);
        }
    EXPECT_EQ(hit_colliders, 1u);
}

// Equal logs need equal timing. The step length is fixed, and waiting for the zombies' scenes
// after each frame keeps the speed of loading from moving an event into another frame.
TEST(Waves, TwoRunsOfTheSameWaveGiveTheSameEvents) {
    ArenaOptions options = options_with(3);
    options.shell.trace = true;
    options.bots.hunt = true;
    auto run = [&] {
        ZombieArena arena(options, true);
        EXPECT_TRUE(arena.ready());
        arena.world().resource_mut<player::PlayerState>().protection = 1000.0f;
        support::LogCapture log;
        // 768 frames are 12 s, long enough for the wave to begin after about two seconds and for
        // its three zombies to come in, 77 frames apart.
        for (int i = 0; i < 64 * 12; ++i) {
            arena.step();
            arena.wait_for_zombie_scenes();
        }
        return log.lines();
    };
    const auto first = run();
    const auto second = run();
    // Two empty logs would be equal as well, so the run must first have logged more than 20 lines.
    EXPECT_GT(first.size(), 20u);
    EXPECT_EQ(first, second);
}

// ---- the picks --------------------------------------------------------------------------------

TEST(SpawnRules, TheIndexIsTheHashedShareOfTheCount) {
    // The index is the share times the count, rounded down: 4 x 0.2499 = 0.9996 gives 0, 4 x 0.25
    // gives 1 and 4 x 0.9999 = 3.9996 gives 3.
    EXPECT_EQ(bots::pick_index(4, 0.0f), 0u);
    EXPECT_EQ(bots::pick_index(4, 0.2499f), 0u);
    EXPECT_EQ(bots::pick_index(4, 0.25f), 1u);
    EXPECT_EQ(bots::pick_index(4, 0.9999f), 3u);
    // An infinite share saturates at the largest 64-bit value, and the remainder brings it back
    // into range. That value is divisible by 3, so the index is 0.
    EXPECT_EQ(bots::pick_index(3, std::numeric_limits<float>::infinity()), std::numeric_limits<std::uint64_t>::max() % 3);
    // A count of 0 also gives 0, which is no valid index into an empty list, so a caller must
    // check for emptiness itself.
    EXPECT_EQ(bots::pick_index(0, 0.5f), 0u);
    for (const float x : {0.0f, 1.7f, -3.4f, 1000.0f}) {
        EXPECT_GE(bots::sine_hash(x), 0.0f);
        EXPECT_LT(bots::sine_hash(x), 1.0f);
    }
    // The fraction keeps the sign of its input: -2.75 less its whole part -2 is -0.75, where
    // rounding down would give 0.25.
    EXPECT_EQ(bots::fract(-2.75f), -0.75f);
}

TEST(SpawnRules, EnemyZonesFirstThenCreateZonesFarFromThePlayer) {
    const std::vector<map::Marker> markers = {{"MultyPlayerCreateZone1", {20, 0, 0}}, {"EnemyCreationZone1", {1, 0, 0}},
                                              {"EnemyCreationZone2", {30, 0, 0}}, {"createzone", {40, 0, 0}}};
    // The enemy zone 1 m from the player is dropped and the one at 30 m stays. The two other
    // markers are far enough away but do not count while enemy zones exist.
    EXPECT_EQ(bots::spawn_candidates(markers, glm::vec3(0.0f)), std::vector<glm::vec3>{glm::vec3(30, 0, 0)});
    EXPECT_EQ(bots::spawn_candidates(markers, glm::vec3(30, 0, 0)), (std::vector<glm::vec3>{glm::vec3(1, 0, 0)}));
    EXPECT_EQ(bots::spawn_candidates(markers, std::nullopt).size(), 2u);
    // Letter case matters: "TeamCreateZone" is a create zone and "createzone" is not, although it
    // is the farther of the two.
    const std::vector<map::Marker> only_create = {{"TeamCreateZone", {20, 0, 0}}, {"createzone", {40, 0, 0}}};
    EXPECT_EQ(bots::spawn_candidates(only_create, glm::vec3(0.0f)), std::vector<glm::vec3>{glm::vec3(20, 0, 0)});
    // All near the player: all kept.
    EXPECT_EQ(bots::spawn_candidates(only_create, glm::vec3(20, 0, 0)).size(), 1u);
    EXPECT_TRUE(bots::spawn_candidates(std::vector<map::Marker>{{"zone", {0, 0, 0}}}, glm::vec3(0.0f)).empty());
}

TEST(SpawnRules, EarlyWavesDrawFromTheWeakestTypes) {
    std::vector<bots::BotType> types(5);
    const float health[] = {50, 10, 90, 10, 30};
    for (std::size_t i = 0; i < types.size(); ++i) types[i].def.health = health[i];
    // By health, ties in list order: 1, 3, 4, 0, 2. Wave 1 draws from the first four.
    std::vector<int> seen(5, 0);
    // The 2000 hashed times spread the draws widely enough that each of the four allowed types
    // must turn up at least once.
    for (int step = 0; step < 2000; ++step) ++seen[bots::pick_type(types, 1, static_cast<float>(step) * 0.37f)];
    EXPECT_EQ(seen[2], 0);
    for (const std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_GT(seen[i], 0) << i;
    EXPECT_EQ(bots::pick_type(std::vector<bots::BotType>(1), 7, 3.0f), 0u);
    // t = 0 hashes to 0: the weakest, the first of the tie.
    EXPECT_EQ(bots::pick_type(types, 1, 0.0f), 1u);
    // Even the largest wave number must leave a pool to draw from, and a hash of 0 again takes its
    // first entry, index 1.
    EXPECT_EQ(bots::pick_type(types, std::numeric_limits<std::uint32_t>::max(), 0.0f), 1u);
}

}  // namespace
}  // namespace bots_test

namespace bots_test {
namespace {

struct SizeCase {
    const char* name;
    // No value means that the variable is unset, which is a different case from an empty string,
    // though both end in the default.
    std::optional<std::string_view> value;
    std::uint32_t size;
};

class WaveSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WaveSize, ReadsDigitsAndSaturates) {
    support::EnvGuard guard("TRWK_WAVE_SIZE", GetParam().value);
    EXPECT_EQ(launch::read_options(bots::launch_option_rows()).wave_size.value, GetParam().size);
}

// An optional plus and digits are accepted, and 0 is a real size. Signs, blanks or letters
// elsewhere give the default of 45, and a number too large for 32 bits is held at 4294967295.
INSTANTIATE_TEST_SUITE_P(Values, WaveSize,
                         ::testing::Values(SizeCase{"Unset", std::nullopt, 45}, SizeCase{"Twelve", "12", 12},
                                           SizeCase{"Zero", "0", 0}, SizeCase{"Plus", "+7", 7},
                                           SizeCase{"Letters", "12a", 45}, SizeCase{"Minus", "-3", 45},
                                           SizeCase{"Blank", " 5", 45}, SizeCase{"Empty", "", 45}, SizeCase{"OnlyPlus", "+", 45},
                                           SizeCase{"Largest", "4294967295", 4294967295u},
                                           SizeCase{"Huge", "99999999999999999999999", 4294967295u}),
                         support::CaseName{});

}  // namespace
}  // namespace bots_test
