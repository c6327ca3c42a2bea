/*
 * Checks how a bot gets its weapon and how hard that weapon hits. Stats records, built by hand or
 * read from the JSON sheet, are turned into shot damage and sorted into category buckets, from
 * which a bot's index draws a weapon name. A profile then joins the record with the weapon's own
 * info file to give damage, pellets, fire interval and sound. The last suite computes a damage
 * rate straight from raw JSON, where badly typed fields fall back to defaults.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bots/tdm_bots.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace tdm_bots {
namespace {

// Leaves the other fields at their defaults, so a test that needs a special weapon has to set its
// flag afterwards.
weapons::WeaponStats stats_of(std::int32_t category) {
    weapons::WeaponStats stats;
    stats.categoryNabor = category;
    return stats;
}

// The expected pair is the damage of the whole shot, then its pellet count.
struct DamageCase {
    std::string_view name;
    bool shotgun;
    std::int32_t count_shots;
    std::vector<float> damage_by_tier;
    ShotDamage expected;
};

class BotShotDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(BotShotDamage, MultipliesThePelletDamageByTheShotgunsCount) {
    const auto& c = GetParam();
    weapons::WeaponStats stats;
    stats.isShotGun = c.shotgun;
    stats.countShots = c.count_shots;
    stats.damageByTier = c.damage_by_tier;
    EXPECT_EQ(shot_damage(stats), c.expected);
}

// Only the first tier is used: 4 with eight pellets gives 32, and the 6 plays no part. Without the
// shotgun flag the count is ignored and one pellet remains. An empty tier list counts as damage 1,
// so three pellets give 3.
const DamageCase damage_cases[] = {
    {"shotgun_of_one", true, 1, {4, 6}, {4, 1}},
    {"shotgun_of_eight", true, 8, {4, 6}, {32, 8}},
    {"count_without_shotgun", false, 8, {4, 6}, {4, 1}},
    {"no_damage_listed", true, 3, {}, {3, 3}},
};
INSTANTIATE_TEST_SUITE_P(Weapons, BotShotDamage, testing::ValuesIn(damage_cases), support::CaseName{});

struct IntervalCase {
    std::string_view name;
    std::map<std::string, float> animations;
    float interval;
};

class BotFireInterval : public testing::TestWithParam<IntervalCase> {};

TEST_P(BotFireInterval, TakesTheShootClipFirst) {
    weapons::BotWeaponInfo info;
    info.animations = GetParam().animations;
    EXPECT_FLOAT_EQ(bot_fire_interval(info), GetParam().interval);
}

// A present "Shoot" clip settles the matter even when it is too short to use: 0.04 gives the
// default 0.3, not the 0.5 of "Shoot1". A clip of 0.06 is long enough to count but is raised to
// the floor of 0.08.
const IntervalCase interval_cases[] = {
    {"shoot1_short", {{"Shoot1", 0.06f}}, 0.08f},
    {"shoot_decides_when_present", {{"Shoot", 0.04f}, {"Shoot1", 0.5f}}, 0.3f},
    {"shoot_long", {{"Shoot", 0.6f}}, 0.6f},
    {"shoot_just_above_the_floor", {{"Shoot", 0.06f}}, 0.08f},
    {"no_clip", {{"Reload", 1.0f}}, 0.3f},
};
INSTANTIATE_TEST_SUITE_P(Clips, BotFireInterval, testing::ValuesIn(interval_cases), support::CaseName{});

TEST(BotWeaponPools, LeaveOutSpecialWeaponsAndCategoryFourAndKeepNameOrder) {
    // Weapon10 comes before Weapon9 because names are compared as text, not as numbers.
    WeaponStatsMap stats{{"Weapon9", stats_of(1)}, {"Weapon10", stats_of(1)}, {"Weapon4", stats_of(4)},
                         {"Weapon5", stats_of(3)}, {"Weapon6", stats_of(2)}};
    // The railgun flag alone keeps Weapon6 out, since its category 2 is one that bots do draw.
    stats["Weapon6"].railgun = true;
    // The folders are listed out of order to show that the buckets are sorted, and "Unlisted" has
    // no stats record, so it lands in no bucket.
    const std::vector<std::string> folders{"Weapon9", "Weapon4", "Weapon5", "Weapon6", "Weapon10", "Unlisted"};
    const WeaponBuckets buckets = build_weapon_buckets(folders, stats);
    EXPECT_EQ(buckets[0], (std::vector<std::string>{"Weapon10", "Weapon9"}));
    EXPECT_TRUE(buckets[1].empty());
    EXPECT_EQ(buckets[2], (std::vector<std::string>{"Weapon5"}));
    EXPECT_TRUE(buckets[3].empty());
    EXPECT_TRUE(buckets[4].empty());
}

TEST(BotWeaponChoice, DrawsTheCategoriesOfTheFirstNineBots) {
    WeaponBuckets buckets;
    // Naming the single entry of a bucket after its category makes the drawn names spell out the
    // category sequence.
    for (std::size_t b = 0; b < buckets.size(); ++b) buckets[b] = {"Category" + std::to_string(BOT_CATEGORIES[b])};
    std::vector<std::string> chosen;
    for (std::uint32_t index = 0; index < 9; ++index) chosen.push_back(choose_bot_weapon(index, buckets));
    EXPECT_EQ(chosen, (std::vector<std::string>{"Category1", "Category3", "Category1", "Category6", "Category2",
                                                "Category1", "Category5", "Category1", "Category6"}));
}

// Whatever category an index would draw, an empty bucket sends it to the first one with an entry,
// here the third. With no entry anywhere the fixed fallback name is returned instead of an empty
// string.
TEST(BotWeaponChoice, FallsBackToTheFirstFilledBucketAndWithoutAnyToWeapon2) {
    WeaponBuckets melee_only;
    melee_only[2] = {"Knife"};
    for (std::uint32_t index = 0; index < 9; ++index) EXPECT_EQ(choose_bot_weapon(index, melee_only), "Knife");
    EXPECT_EQ(choose_bot_weapon(3, WeaponBuckets{}), FALLBACK_BOT_WEAPON);
}

TEST(BotWeaponChoice, TheFirstBotTakesTheFirstPrimaryInNameOrder) {
    WeaponBuckets buckets;
    buckets[0] = {"A", "B", "C", "D"};
    EXPECT_EQ(choose_bot_weapon(0, buckets), "A");
}

struct WeaponFiles : testing::Test {
    support::TempFolder data;
};

// A folder with only an info.json does not count as a weapon. A missing weapons directory gives an
// empty list, not an error.
TEST_F(WeaponFiles, FoldersCountOnlyWithAModel) {
    data.write("weapons/Weapon3/weapon.gltf", "{}");
    data.write("weapons/Weapon4/info.json", "{}");
    auto folders = weapon_folders_with_models(data.path() / "weapons");
    EXPECT_EQ(folders, std::vector<std::string>{"Weapon3"});
    EXPECT_TRUE(weapon_folders_with_models(data.path() / "missing").empty());
}

// The listed weapon does 2.5 times 4 pellets, so 10, and its sound file name is prefixed with the
// weapon's folder relative to the data root. Weapon2 has neither a record nor files, so its
// profile is made of defaults and has no sound.
TEST_F(WeaponFiles, AProfileWithAndWithoutASheetEntry) {
    data.write("weapons/weapons.json", R"({"Weapon3": {"damageByTier": [2.5], "isShotGun": 1, "countShots": 4,
                                            "isMelee": 0, "categoryNabor": 1}})");
    data.write("weapons/Weapon3/info.json", R"({"animations": {"Shoot": 0.2}, "sounds": {"shoot": "bang.ogg"}})");
    const auto stats = load_weapon_stats(data.path());
    const auto listed = bot_weapon_profile("Weapon3", stats, data.path());
    EXPECT_FLOAT_EQ(listed.damage, 10.0f);
    EXPECT_EQ(listed.pellets, 4u);
    EXPECT_FALSE(listed.melee);
    EXPECT_FLOAT_EQ(listed.fire_interval, 0.2f);
    EXPECT_EQ(listed.shot_sound, "weapons/Weapon3/bang.ogg");
    const auto unlisted = bot_weapon_profile("Weapon2", stats, data.path());
    EXPECT_EQ(unlisted, (BotWeaponProfile{"Weapon2", 1.0f, 1, false, DEFAULT_FIRE_INTERVAL, std::nullopt}));
}

// Loading is all or nothing: the text in Weapon4's flag also discards the valid Weapon3 record.
TEST_F(WeaponFiles, AWrongTypeInAnyRecordLeavesTheBotsWithoutRecords) {
    data.write("weapons/weapons.json", R"({"Weapon3": {"categoryNabor": 1}, "Weapon4": {"isMelee": "yes"}})");
    EXPECT_TRUE(load_weapon_stats(data.path()).empty());
}

}  // namespace
}  // namespace tdm_bots

namespace tdm_bots {
namespace {

struct RateCase {
    std::string_view name;
    std::string_view sheet;
    float interval;
    float rate;
};

class DamageRate : public testing::TestWithParam<RateCase> {};

// The parse result is asserted before it is dereferenced, so a malformed sheet fails the case
// instead of reading an empty value.
TEST_P(DamageRate, DividesTheShotsDamageByTheFireInterval) {
    const auto values = json::parse(GetParam().sheet);
    ASSERT_TRUE(values);
    const WeaponRate rate = weapon_damage_rate(*values, "Weapon3", GetParam().interval);
    EXPECT_EQ(rate.id, "Weapon3");
    EXPECT_FLOAT_EQ(rate.rate, GetParam().rate);
}

// A zero interval does not divide by zero: damage 1 gives 20, as an interval of 0.05 would. The
// flag and the count must be whole numbers, so 1.0 or 5.5 leaves a single pellet and the rate
// stays 2. An oversized flag, a text tier or a record that is no object also falls back to damage
// 1 and one pellet.
const RateCase rate_cases[] = {
    {"unlisted_with_no_interval", R"({"Weapon9": {}})", 0.0f, 20.0f},
    {"listed", R"({"Weapon3": {"damageByTier": [3]}})", 0.5f, 6.0f},
    {"shotgun", R"({"Weapon3": {"damageByTier": [2], "isShotGun": 1, "countShots": 5}})", 1.0f, 10.0f},
    {"fractional_shotgun_flag", R"({"Weapon3": {"damageByTier": [2], "isShotGun": 1.0, "countShots": 5}})", 1.0f, 2.0f},
    {"fractional_count", R"({"Weapon3": {"damageByTier": [2], "isShotGun": 1, "countShots": 5.5}})", 1.0f, 2.0f},
    {"huge_shotgun_flag", R"({"Weapon3": {"isShotGun": 18446744073709551615, "countShots": 4}})", 1.0f, 1.0f},
    {"text_damage", R"({"Weapon3": {"damageByTier": ["x"]}})", 1.0f, 1.0f},
    {"not_an_object", R"({"Weapon3": 7})", 1.0f, 1.0f},
};
INSTANTIATE_TEST_SUITE_P(Sheets, DamageRate, testing::ValuesIn(rate_cases), support::CaseName{});

}  // namespace
}  // namespace tdm_bots
