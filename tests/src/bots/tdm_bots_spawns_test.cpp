/*
 * Tests how map markers become places for bots to appear, and how collisions are noted in a bot's
 * contact flags. Marker names decide which markers count, the markers are sorted into Blue, Red
 * and common lists, and a point is then picked from a list by its horizontal distance from those
 * already standing there. Tables hold the edge cases of names, distances and contacts, and each
 * entry runs as a test of its own.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bots/tdm_bots.hpp"
#include "support/case_name.hpp"

namespace tdm_bots {
namespace {

using Points = std::vector<glm::vec3>;

// The four flags are the expected answers of the four filters for one marker name. The filters
// overlap: a command zone passes its team's filter, the team zone filter and the spawn marker
// filter.
struct NameCase {
    std::string_view name;
    std::string_view marker;
    bool team1, team2, team_zone, spawn_marker;
};

class MarkerNames : public testing::TestWithParam<NameCase> {};

TEST_P(MarkerNames, PassTheFiltersByPrefix) {
    const auto& c = GetParam();
    EXPECT_EQ(is_team1_zone(c.marker), c.team1);
    EXPECT_EQ(is_team2_zone(c.marker), c.team2);
    EXPECT_EQ(is_team_zone(c.marker), c.team_zone);
    EXPECT_EQ(is_spawn_marker(c.marker), c.spawn_marker);
}

// Prefixes are compared with case and nothing after them is read, so a name ending in Command10
// belongs to team 1. Flag and co-op zones count as spawn markers but not as team zones, and
// PlayerSpawn fails because it is shorter than the prefix it would have to match.
const NameCase name_cases[] = {
    {"command1", "MultyPlayerCreateZoneCommand1", true, false, true, true},
    {"command1_with_a_numeric_suffix", "MultyPlayerCreateZoneCommand10", true, false, true, true},
    {"command2", "MultyPlayerCreateZoneCommand2 (3)", false, true, true, true},
    {"flag_zone", "MultyPlayerCreateZoneFlag2", false, false, false, true},
    {"coop_zone", "MultyPlayerCreateZone_COOP", false, false, false, true},
    {"plain_zone", "MultyPlayerCreateZone7", false, false, true, true},
    {"player_spawn", "PlayerSpawnPoint", false, false, false, true},
    {"short_player_spawn", "PlayerSpawn", false, false, false, false},
    {"enemy_zone", "EnemyCreationZone3", false, false, false, true},
    {"lower_case", "multyplayercreatezonecommand1", false, false, false, false},
};
// gtest takes the generated names only if they are unique in the suite and made of letters, digits
// and underscores, so new entries have to keep to that.
INSTANTIATE_TEST_SUITE_P(Names, MarkerNames, testing::ValuesIn(name_cases), support::CaseName{});

// The plain zone at x = 9 goes to the common list and to neither team. A split at the mean x, here
// 3, would have given it to Blue, so command zones for both teams switch the split off.
TEST(TeamPoints, CommandZonesOfBothTeamsStandAsTheyAre) {
    const std::vector<map::Marker> markers{{"MultyPlayerCreateZoneCommand1", {5, 0, 0}},
                                           {"MultyPlayerCreateZone3", {9, 0, 0}},
                                           {"MultyPlayerCreateZoneCommand2", {-5, 0, 0}}};
    const TeamPoints points = build_team_points(markers);
    EXPECT_EQ(points.blue, (Points{{5, 0, 0}}));
    EXPECT_EQ(points.red, (Points{{-5, 0, 0}}));
    EXPECT_EQ(points.all, (Points{{5, 0, 0}, {9, 0, 0}, {-5, 0, 0}}));
}

// The light is dropped before the mean is taken: (4 - 2) / 2 = 1, so 4 goes to Blue and -2 to Red.
// Had its x of 100 been included, the mean would be 34 and both points would lie below it.
TEST(TeamPoints, SpawnMarkersAloneAreSplitAtTheirMeanX) {
    const std::vector<map::Marker> markers{{"PlayerSpawnPoint", {4, 0, 1}}, {"EnemyCreationZone3", {-2, 0, 1}},
                                           {"Light", {100, 0, 0}}};
    const TeamPoints points = build_team_points(markers);
    EXPECT_EQ(points.blue, (Points{{4, 0, 1}}));
    EXPECT_EQ(points.red, (Points{{-2, 0, 1}}));
    EXPECT_EQ(points.all, (Points{{4, 0, 1}, {-2, 0, 1}}));
}

// With every x equal to the mean, a split would leave a team without points; both teams share the
// full list instead.
TEST(TeamPoints, OneXForAllZonesGivesBothTeamsTheWholeList) {
    const std::vector<map::Marker> markers{{"MultyPlayerCreateZone1", {1, 0, 0}}, {"MultyPlayerCreateZone2", {1, 0, 8}}};
    const TeamPoints points = build_team_points(markers);
    EXPECT_EQ(points.blue, points.all);
    EXPECT_EQ(points.red, points.all);
    EXPECT_EQ(points.all.size(), 2u);
}

TEST(TeamPoints, NoMatchingMarkersGiveThreeEmptyLists) {
    const std::vector<map::Marker> markers{{"Light", {1, 0, 0}}};
    EXPECT_EQ(build_team_points(markers), TeamPoints{});
}

struct ClearCase {
    std::string_view name;
    glm::vec3 other;
    bool kept;
};

class ClearDistance : public testing::TestWithParam<ClearCase> {};

TEST_P(ClearDistance, KeepsAPointAtThreeMetresHorizontally) {
    const Points points{{0, 0, 0}};
    const Points others{GetParam().other};
    EXPECT_EQ(spawn_points_clear_of(points, others).size(), GetParam().kept ? 1u : 0u);
}

// The limit of 3 m is inclusive and ignores height: the point 10 m up is just 1 m away
// horizontally and is refused. A comparison with NaN is false, so such a point is kept because the
// check drops what is nearer than 3 m; turned round to keep what is at least 3 m away, it would be
// lost.
const ClearCase clear_cases[] = {
    {"exactly_three_metres", {3, 0, 0}, true},
    {"just_inside", {2.99f, 0, 0}, false},
    {"beside_and_far_above", {1, 10, 0}, false},
    {"not_a_number", {NAN, 0, 0}, true},
};
INSTANTIATE_TEST_SUITE_P(Edges, ClearDistance, testing::ValuesIn(clear_cases), support::CaseName{});

TEST(ClearDistance, NoOthersKeepAllAndNoPointsGiveNone) {
    const Points points{{0, 0, 0}, {1, 0, 0}};
    EXPECT_EQ(spawn_points_clear_of(points, {}), points);
    EXPECT_TRUE(spawn_points_clear_of({}, points).empty());
}

// Both candidates in the first check are 5 m away, and the later one wins. Without others all
// candidates tie, so the last is taken; the final check shows that a farther point still wins when
// it comes first, 9 m against 4 m.
TEST(FarthestPoint, TiesGoToTheLaterCandidate) {
    const Points others{{0, 0, 0}};
    EXPECT_EQ(farthest_spawn_point(Points{{5, 0, 0}, {0, 0, 5}}, others), glm::vec3(0, 0, 5));
    EXPECT_EQ(farthest_spawn_point(Points{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {}), glm::vec3(3, 0, 0));
    EXPECT_EQ(farthest_spawn_point(Points{{7, 0, 0}}, others), glm::vec3(7, 0, 0));
    EXPECT_EQ(farthest_spawn_point(Points{{9, 0, 0}, {4, 0, 0}}, others), glm::vec3(9, 0, 0));
}

TEST(ChooseSpawnPoint, PicksAClearPointByTheRandomValueElseStepsAsideFromTheFarthest) {
    // The third point is 1 m from the other and drops out, which leaves two. A random value of 0
    // takes the first, and 0.99 * 2 = 1.98 is cut to index 1, the second.
    const Points points{{10, 0, 0}, {20, 0, 0}, {0, 0, 1}};
    const Points others{{0, 0, 0}};
    EXPECT_EQ(choose_spawn_point(points, others, 0.0f, 0.0f), glm::vec3(10, 0, 0));
    EXPECT_EQ(choose_spawn_point(points, others, 0.99f, 0.0f), glm::vec3(20, 0, 0));
    // No point is clear here, so the farthest one serves as the base, and a second random value of
    // 0 turns the whole sidestep along +z.
    const Points crowded{{1, 0, 0}};
    const auto stepped = choose_spawn_point(crowded, others, 0.5f, 0.0f);
    ASSERT_TRUE(stepped);
    EXPECT_FLOAT_EQ(stepped->x, 1.0f);
    EXPECT_FLOAT_EQ(stepped->z, SPAWN_SIDESTEP);
    // An empty list has no farthest point either, so the caller gets an empty optional and has to
    // check for it.
    EXPECT_FALSE(choose_spawn_point({}, others, 0.5f, 0.0f));
}

// An empty surface stands for a contact with something that carries no surface data, and is passed
// on as a null pointer.
struct ContactCase {
    std::string_view name;
    std::optional<std::uint8_t> surface;
    glm::vec3 normal;
    BotContacts expected;
};

class BotContact : public testing::TestWithParam<ContactCase> {};

TEST_P(BotContact, SetsOnlyTheFlagsItsNormalAndSurfaceGive) {
    const auto& c = GetParam();
    // The 0 merely fills the object when the case has no surface; the call below then passes null,
    // so the value is not seen.
    const map::Surface surface{c.surface.value_or(0)};
    BotContacts contacts;
    on_bot_contact(contacts, c.surface ? &surface : nullptr, c.normal);
    EXPECT_EQ(contacts, c.expected);
}

// Builds the expected flags for the table. Contacts are compared as a whole, so a flag set by
// mistake fails a case just as a missing one does.
BotContacts touched(bool grounded, std::optional<glm::vec3> trampoline, bool deadly) {
    BotContacts contacts;
    contacts.grounded = grounded;
    contacts.trampoline_normal = trampoline;
    contacts.deadly = deadly;
    return contacts;
}

// Ground needs a normal with y above 0.5: exactly 0.5 is not enough, 0.51 is. A deadly surface
// counts at any slope, here on a wall, while a trampoline counts as a floor but not as a wall, and
// its normal is kept.
const ContactCase contact_cases[] = {
    {"floor_at_the_threshold", std::nullopt, {0, 0.5f, 0.866f}, touched(false, std::nullopt, false)},
    {"floor_just_above_it", std::nullopt, {0, 0.51f, 0.86f}, touched(true, std::nullopt, false)},
    {"deadly_wall", map::Surface::DEADLY, {0, 0.2f, 0.98f}, touched(false, std::nullopt, true)},
    {"trampoline_floor", map::Surface::TRAMPOLINE, {0, 1, 0}, touched(true, glm::vec3(0, 1, 0), false)},
    {"trampoline_wall", map::Surface::TRAMPOLINE, {1, 0, 0}, touched(false, std::nullopt, false)},
};
INSTANTIATE_TEST_SUITE_P(Contacts, BotContact, testing::ValuesIn(contact_cases), support::CaseName{});

// The second contact is a wall without a surface, which alone would set nothing. The flags of
// several contacts therefore add up, and a new round of contacts has to begin with a fresh object.
TEST(BotContact, FlagsAreNeverClearedByLaterContacts) {
    BotContacts contacts;
    const map::Surface deadly{map::Surface::DEADLY};
    on_bot_contact(contacts, &deadly, {0, 1, 0});
    on_bot_contact(contacts, nullptr, {1, 0, 0});
    EXPECT_TRUE(contacts.grounded);
    EXPECT_TRUE(contacts.deadly);
}

}  // namespace
}  // namespace tdm_bots
