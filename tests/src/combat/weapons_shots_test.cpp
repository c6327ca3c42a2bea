// The rules of one shot, as tables.
#include "combat/weapons_shots.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace weapons {
namespace {

// Feeds weapon definitions and plain numbers to the functions that decide a shot (kind, pellet
// count, range, spread, recoil, damage, slowdown, barrel, rocket) and compares the results with
// values worked out by hand. Tables of weapon definitions are built with def_of, which starts from
// a default definition and lets a lambda change a few fields, so a row shows just what its result
// depends on. A parameterised fixture then hands one row at a time to its test body. No app or
// world is built and the tables are const, so the tests can run in any order.
template <class Edit>
WeaponDef def_of(Edit edit) {
    WeaponDef def;
    edit(def);
    return def;
}

struct ShotKindCase {
    // A view is enough here because the rows name themselves with string literals, which live as
    // long as the program.
    std::string_view name;
    WeaponDef def;
    // Passed beside the definition because the bazooka flag alone does not decide the kind:
    // without a rocket the choice moves on to the next flag.
    bool rocket_found;
    ShotKind kind;
};

// The rows set several flags at once to pin the order of precedence: bazooka with its rocket, then
// railgun, then freezer, then pellets. With bazooka and railgun both set and no rocket found, the
// result is Rail.
const ShotKindCase shot_kind_cases[] = {
    {"ARifleFiresPellets", def_of([](WeaponDef&) {}), false, ShotKind::Pellets},
    {"AMeleeWeaponFiresPellets", def_of([](WeaponDef& d) { d.isMelee = true; }), false, ShotKind::Pellets},
    {"ABazookaWithItsRocketFiresIt", def_of([](WeaponDef& d) { d.bazooka = d.railgun = d.freezer = true; }), true, ShotKind::Rocket},
    {"ABazookaWithoutItsRocketFallsThrough", def_of([](WeaponDef& d) { d.bazooka = d.railgun = true; }), false, ShotKind::Rail},
    {"ARailgunBeatsTheFreezer", def_of([](WeaponDef& d) { d.railgun = d.freezer = true; }), false, ShotKind::Rail},
    {"AFreezerFiresItsBeam", def_of([](WeaponDef& d) { d.freezer = true; }), false, ShotKind::FreezeBeam},
};

class Kinds : public testing::TestWithParam<ShotKindCase> {};
TEST_P(Kinds, NamedWhenTheLoadoutIsBuilt) {
    EXPECT_EQ(shot_kind(GetParam().def, GetParam().rocket_found), GetParam().kind);
}
INSTANTIATE_TEST_SUITE_P(Defs, Kinds, ::testing::ValuesIn(shot_kind_cases), support::CaseName{});

struct PelletCase {
    std::string_view name;
    WeaponDef def;
    std::int32_t pellets;
};

// The count matters only with the shotgun flag, and is then held between 1 and MAX_PELLETS: -3
// gives 1, 8 stays 8, and the largest 32-bit value gives MAX_PELLETS.
const PelletCase pellet_cases[] = {
    {"ARifleFiresOne", def_of([](WeaponDef&) {}), 1},
    {"AShotgunFiresItsCount", def_of([](WeaponDef& d) { d.isShotGun = true, d.countShots = 8; }), 8},
    {"ACountWithoutTheShotgunFlagFiresOne", def_of([](WeaponDef& d) { d.countShots = 8; }), 1},
    {"AShotgunOfOneFiresOne", def_of([](WeaponDef& d) { d.isShotGun = true, d.countShots = 1; }), 1},
    {"AShotgunOfANegativeCountFiresOne", def_of([](WeaponDef& d) { d.isShotGun = true, d.countShots = -3; }), 1},
    {"AHugeCountStopsAtTheBound", def_of([](WeaponDef& d) { d.isShotGun = true, d.countShots = 2147483647; }), MAX_PELLETS},
};

class Pellets : public ::testing::TestWithParam<PelletCase> {};
TEST_P(Pellets, Count) { EXPECT_EQ(pellet_count(GetParam().def), GetParam().pellets); }
INSTANTIATE_TEST_SUITE_P(Defs, Pellets, ::testing::ValuesIn(pellet_cases), support::CaseName{});

struct ReachCase {
    std::string_view name;
    WeaponDef def;
    float range;
};

// A gun ignores radiusRoundMelee, and so does plain melee. Round melee takes the larger of 3 and
// its radius, so a radius of 2 gives 3 and a radius of 5 gives 5.
const ReachCase reach_cases[] = {
    {"AGunReaches300", def_of([](WeaponDef& d) { d.radiusRoundMelee = 5; }), 300.0f},
    {"MeleeReaches3", def_of([](WeaponDef& d) { d.isMelee = true, d.radiusRoundMelee = 5; }), 3.0f},
    {"RoundMeleeBelow3Reaches3", def_of([](WeaponDef& d) { d.isMelee = d.isRoundMelee = true, d.radiusRoundMelee = 2; }), 3.0f},
    {"RoundMeleeReachesItsRadius", def_of([](WeaponDef& d) { d.isMelee = d.isRoundMelee = true, d.radiusRoundMelee = 5; }), 5.0f},
};

class Reach : public ::testing::TestWithParam<ReachCase> {};
TEST_P(Reach, Range) { EXPECT_EQ(shot_range(GetParam().def), GetParam().range); }
INSTANTIATE_TEST_SUITE_P(Kinds, Reach, ::testing::ValuesIn(reach_cases), support::CaseName{});

struct BloomCase {
    std::string_view name;
    float tek, up, bloom;
    std::int32_t pellets;
    // The spread uses the bloom from before the shot; bloom_after is what the next shot starts
    // from.
    float spread, bloom_after;
};

// The spread is tek plus bloom, plus 4 for a shot of several pellets. Afterwards the bloom grows
// by up but stops at 4 - tek, and never below zero. With tek 1, up 0.5 and bloom 2.8 the spread is
// 3.8, and the new bloom would be 3.3 but stops at 3. With tek 5 the limit would be -1, so the
// bloom stays 0.
const BloomCase bloom_cases[] = {
    {"TheFirstShotHasTheBaseSpread", 1.0f, 0.5f, 0.0f, 1, 1.0f, 0.5f},
    {"BloomAddsToTheSpread", 1.0f, 0.5f, 2.0f, 1, 3.0f, 2.5f},
    {"BloomStopsAtFourLessTheBase", 1.0f, 0.5f, 2.8f, 1, 3.8f, 3.0f},
    {"ABaseOfFiveKeepsBloomAtZero", 5.0f, 1.0f, 0.0f, 1, 5.0f, 0.0f},
    {"PelletsSpreadFourMore", 1.0f, 0.5f, 0.0f, 8, 5.0f, 0.5f},
};

class Bloom : public ::testing::TestWithParam<BloomCase> {};
TEST_P(Bloom, SpreadAndBloomAfter) {
    const BloomCase& c = GetParam();
    const WeaponDef def = def_of([&](WeaponDef& d) { d.tekKoof = c.tek, d.upKoofFire = c.up; });
    EXPECT_FLOAT_EQ(shot_spread(def, c.bloom, c.pellets), c.spread);
    EXPECT_FLOAT_EQ(bloom_after_shot(def, c.bloom), c.bloom_after);
}
INSTANTIATE_TEST_SUITE_P(Shots, Bloom, ::testing::ValuesIn(bloom_cases), support::CaseName{});

struct KickCase {
    std::string_view name;
    float fire_interval;
    std::int32_t pellets;
    bool rocket;
    float degrees;
};

// The interval sets a kick between 0.45 and 2.5 degrees. The minimum for rockets has to apply
// after that upper limit: an interval of 2 alone gives 2.5, yet with a rocket it gives 2.8.
const KickCase kick_cases[] = {
    {"AQuickGunKicksTheMinimum", 0.0f, 1, false, 0.45f},
    {"ANegativeIntervalStillKicksTheMinimum", -1.0f, 1, false, 0.45f},
    {"TheIntervalRaisesTheKick", 0.5f, 1, false, 1.25f},
    {"TheKickStopsAt2_5", 2.0f, 1, false, 2.5f},
    {"PelletsKickAtLeast2_2", 0.1f, 8, false, 2.2f},
    {"RocketsKickAtLeast2_8", 2.0f, 1, true, 2.8f},
};

class Kick : public ::testing::TestWithParam<KickCase> {};
TEST_P(Kick, Degrees) {
    EXPECT_FLOAT_EQ(kick_degrees(GetParam().fire_interval, GetParam().pellets, GetParam().rocket), GetParam().degrees);
}
INSTANTIATE_TEST_SUITE_P(Shots, Kick, ::testing::ValuesIn(kick_cases), support::CaseName{});

// With zero spread neither the clock nor the pellet index may matter, so eight indices must give
// the rotated -Z axis. The small tolerance allows for rounding in the rotation.
TEST(SpreadSample, WithoutSpreadEveryPelletGoesForward) {
    const glm::quat turned = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
    for (std::uint32_t i = 0; i < 8; ++i) {
        const glm::vec3 dir = spread_sample(turned, 0.0f, 12.5f, i);
        EXPECT_NEAR(glm::distance(dir, turned * glm::vec3(0, 0, -1)), 0.0f, 1e-6f);
    }
}

TEST(SpreadSample, PelletsStayWithinTheSpreadAndDiffer) {
    // The quaternion takes w first, so this is the identity and forward is plain -Z. That makes
    // -dir.z the cosine of the angle off the aim.
    const glm::quat rotation(1, 0, 0, 0);
    const float spread = 6.0f;
    glm::vec3 first = spread_sample(rotation, spread, 3.25f, 0);
    bool differ = false;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const glm::vec3 dir = spread_sample(rotation, spread, 3.25f, i);
        EXPECT_NEAR(glm::length(dir), 1.0f, 1e-5f);
        // Rounding can push the cosine just over 1, where acos returns NaN, hence the min. The
        // factor turns degrees into radians: 6 degrees is about 0.1047.
        EXPECT_LE(std::acos(std::min(-dir.z, 1.0f)), spread * 0.017453292f + 1e-5f);
        differ = differ || glm::distance(dir, first) > 1e-4f;
    }
    EXPECT_TRUE(differ);
    // Exact equality holds the single-shot function to the same result as pellet 0 of the sampled
    // one, so changing the hash in one alone fails here.
    EXPECT_EQ(spread_direction(rotation, spread, 3.25f), first);
}

// The fallback is the unrotated -Z axis. The rotation of 0.7 radians about Y makes the two differ,
// so returning the turned forward would fail.
TEST(SpreadSample, AClockThatBreaksTheHashFallsBackToWorldForward) {
    const glm::quat turned = glm::angleAxis(0.7f, glm::vec3(0, 1, 0));
    EXPECT_EQ(spread_sample(turned, 5.0f, std::numeric_limits<float>::infinity(), 0), glm::vec3(0, 0, -1));
}

// The damage is the first tier times 1 + bonus / 100, where the bonus lies in the range at
// fraction s. For tier 20, range 10 to 30 and s = 0.5 the bonus is 20, giving 20 * 1.2 = 24.
// Without tiers the base is 1, and a second tier does not count.
struct DamageCase {
    std::string_view name;
    std::vector<float> tiers;
    UnityVec2 range;
    std::uint32_t index;
    float time;
    float damage;
};

// s = 0.5 + 0.5 sin(3.3 i + 91.7 t): 0.5 at i = 0, t = 0.
const DamageCase damage_cases[] = {
    {"NoTiersIsOne", {}, {0, 0}, 0, 0.0f, 1.0f},
    {"TheFirstTierIsTheBase", {20, 40}, {0, 0}, 0, 0.0f, 20.0f},
    {"TheRangeMidpointAtS0_5", {20}, {10, 30}, 0, 0.0f, 24.0f},
    {"TheBonusFollowsTheHash", {10}, {0, 100}, 1, 0.0f, 10.0f * (1.0f + (0.5f + 0.5f * std::sin(3.3f)))},
};

class PelletDamage : public ::testing::TestWithParam<DamageCase> {};
TEST_P(PelletDamage, Amount) {
    const DamageCase& c = GetParam();
    const WeaponDef def = def_of([&](WeaponDef& d) { d.damageByTier = c.tiers, d.damageRange = c.range; });
    EXPECT_FLOAT_EQ(pellet_damage(def, c.index, c.time), c.damage);
}
INSTANTIATE_TEST_SUITE_P(Hits, PelletDamage, ::testing::ValuesIn(damage_cases), support::CaseName{});

struct SlowCase {
    std::string_view name;
    bool slowing;
    float coeff, time;
    std::optional<std::pair<float, float>> slow;
};

// The factor is held between 0.05 and 1 and the time is at least 0.1 s, so zeros give {0.05, 0.1}
// and a coefficient of 3 gives 1. Without the slowing flag there is no payload, whatever the other
// fields say.
const SlowCase slow_cases[] = {
    {"NotASlowingWeapon", false, 0.5f, 2.0f, std::nullopt},
    {"AsGiven", true, 0.5f, 2.0f, std::pair{0.5f, 2.0f}},
    {"ZeroSlowsTo0_05And0_1s", true, 0.0f, 0.0f, std::pair{0.05f, 0.1f}},
    {"AboveOneActsAsOne", true, 3.0f, 1.0f, std::pair{1.0f, 1.0f}},
};

class SlowPayload : public ::testing::TestWithParam<SlowCase> {};
TEST_P(SlowPayload, Pair) {
    const SlowCase& c = GetParam();
    const auto slow = slow_payload(def_of([&](WeaponDef& d) { d.isSlowdown = c.slowing, d.slowdownCoeff = c.coeff, d.slowdownTime = c.time; }));
    // Fatal on a mismatch, because the comparisons further down dereference both optionals.
    ASSERT_EQ(slow.has_value(), c.slow.has_value());
    if (!slow) return;
    EXPECT_FLOAT_EQ(slow->speed_factor, c.slow->first);
    EXPECT_FLOAT_EQ(slow->seconds, c.slow->second);
}
INSTANTIATE_TEST_SUITE_P(Hits, SlowPayload, ::testing::ValuesIn(slow_cases), support::CaseName{});

struct BarrelCase {
    std::string_view name;
    std::map<std::string, std::string> sides;
    std::vector<float> flash_xs;
    bool old_alt;
    std::uint64_t barrel;
};

// The flag is flipped before it is used: old_alt false selects Shoot2, true selects Shoot1. If the
// sides are one left and one right, the selected clip's side picks the flash, right taking the
// largest x and left the smallest. For x {0.1, -0.1} and old_alt false, Shoot2 is right, so the
// index is 0. Missing, equal or unknown sides, or no flashes, leave the flipped flag itself as the
// index.
const BarrelCase barrel_cases[] = {
    {"NoSidesFollowTheNewFlag", {}, {-0.1f, 0.1f}, false, 1},
    {"NoSidesFollowTheNewFlagBack", {}, {-0.1f, 0.1f}, true, 0},
    {"EqualSidesFollowTheFlag", {{"Shoot1", "left"}, {"Shoot2", "left"}}, {-0.1f, 0.1f}, false, 1},
    {"Shoot2IsRightTheLargestX", {{"Shoot1", "left"}, {"Shoot2", "right"}}, {0.1f, -0.1f}, false, 0},
    {"Shoot1IsLeftTheSmallestX", {{"Shoot1", "left"}, {"Shoot2", "right"}}, {0.1f, -0.1f}, true, 1},
    {"TheFirstOfATie", {{"Shoot1", "left"}, {"Shoot2", "right"}}, {0.1f, 0.1f, -0.2f}, false, 0},
    {"AnotherWordFollowsTheFlag", {{"Shoot1", "up"}, {"Shoot2", "right"}}, {-0.1f, 0.1f}, true, 0},
    {"NoFlashesFollowTheFlag", {{"Shoot1", "left"}, {"Shoot2", "right"}}, {}, false, 1},
};

class Barrel : public ::testing::TestWithParam<BarrelCase> {};
TEST_P(Barrel, Index) {
    WeaponSlot slot;
    slot.shot_sides = GetParam().sides;
    EXPECT_EQ(barrel_index(slot, GetParam().old_alt, GetParam().flash_xs), GetParam().barrel);
}
INSTANTIATE_TEST_SUITE_P(TwoBarrels, Barrel, ::testing::ValuesIn(barrel_cases), support::CaseName{});

// The steps build on one slot. Adding a Shoot clip turns the clip rule off, and the double-shot
// flag then has to win although that clip is still there.
TEST(TwoBarrels, AreTheDoubleShotFlagOrShoot1WithoutShoot) {
    WeaponSlot slot;
    slot.clips = {"Idle", "Shoot1", "Shoot2"};
    EXPECT_TRUE(fires_two_barrels(slot));
    slot.clips.push_back("Shoot");
    EXPECT_FALSE(fires_two_barrels(slot));
    slot.def.isDoubleShot = true;
    EXPECT_TRUE(fires_two_barrels(slot));
}

struct RocketCase {
    std::string_view name;
    RocketDef rocket;
    float speed, lifetime;
};

RocketDef rocket_of(float life, float force) {
    RocketDef rocket;
    rocket.lifeTime = life;
    rocket.startForce = force;
    return rocket;
}

// A force of 900 gives speed 90; at that ratio 10 would give 1, which is raised to the minimum of
// 5. A lifetime of zero or less becomes 5 seconds.
const RocketCase rocket_cases[] = {
    {"TheForceGivesTheSpeed", rocket_of(3, 900), 90.0f, 3.0f},
    {"ASmallForceFliesAt5", rocket_of(0, 10), 5.0f, 5.0f},
    {"ANegativeLifeIs5", rocket_of(-1, 0), 5.0f, 5.0f},
};

class Rocket : public ::testing::TestWithParam<RocketCase> {};
TEST_P(Rocket, Request) {
    WeaponSlot slot;
    slot.def.damageByTier = {70};
    // Below the minimum on purpose: the request must carry an explosion radius of 1.
    slot.def.bazookaExplosionRadius = 0.5f;
    slot.def.bazookaExplosionRadiusSelf = 3.0f;
    slot.def.bazookaImpulseRadius = 4.0f;
    slot.def.impulseForceSelf = 12.0f;
    RocketDef rocket = GetParam().rocket;
    rocket.model = "rockets/Rocket_1/rocket.gltf";
    const auto request = rocket_request(slot, rocket, {1, 2, 3}, {0, 0, -1});
    EXPECT_FLOAT_EQ(request.speed, GetParam().speed);
    EXPECT_FLOAT_EQ(request.lifetime, GetParam().lifetime);
    EXPECT_EQ(request.self_radius, 3.0f);
    EXPECT_EQ(std::get<projectiles::ModelVisual>(request.visual).path, "rockets/Rocket_1/rocket.gltf");
    EXPECT_EQ(request.explosion_radius, 1.0f);
    EXPECT_EQ(request.damage, 70.0f);
    EXPECT_EQ(request.push_radius, 4.0f);
    EXPECT_EQ(request.push_force, 12.0f);
    EXPECT_FALSE(request.hostile);
    // Only this flag changes for the second request, so the drop of self_radius from 3 to 0 comes
    // from it.
    rocket.dontDoSelfDamage = true;
    EXPECT_EQ(rocket_request(slot, rocket, {}, {0, 0, -1}).self_radius, 0.0f);
}
INSTANTIATE_TEST_SUITE_P(Rockets, Rocket, ::testing::ValuesIn(rocket_cases), support::CaseName{});

TEST(NearestToRay, CountsOnlyPointsBetweenTheStartAndTheLimit) {
    // Along the ray these lie at 2, -5, 20 and 11, and 0.5, 0, 3 and 0.2 to its side. The second
    // would win at distance 0 if points behind the start counted. A limit of 10 leaves just the
    // first, 30 lets the last win, and 1 leaves none, which gives NO_NEAR_COLLIDER.
    const std::vector<glm::vec3> points = {{0.5f, 0, -2}, {0, 0, 5}, {3, 0, -20}, {0.2f, 0, -11}};
    EXPECT_FLOAT_EQ(nearest_to_ray({0, 0, 0}, {0, 0, -1}, 10.0f, points), 0.5f);
    EXPECT_FLOAT_EQ(nearest_to_ray({0, 0, 0}, {0, 0, -1}, 30.0f, points), 0.2f);
    EXPECT_EQ(nearest_to_ray({0, 0, 0}, {0, 0, -1}, 1.0f, points), NO_NEAR_COLLIDER);
}

// Adding in 32 bits would overflow in the first two checks, which is undefined for signed
// integers, so the sum has to stop at the limits.
TEST(ClampedSum, StaysInThe32BitRange) {
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    EXPECT_EQ(clamped_sum(high, 1), high);
    EXPECT_EQ(clamped_sum(low, -1), low);
    EXPECT_EQ(clamped_sum(30, -12), 18);
}

}  // namespace
}  // namespace weapons
