/*
 * Checks how the armory's JSON files become maps of items, effects and skin ids, and how balance
 * tables fill an item's price and shop stats. The file tests write text into a temporary folder
 * and load from its path. Two kinds of bad input are kept apart: a value of the wrong type empties
 * the whole result, while an effect key that is no signed 32-bit number drops just that entry. The
 * tests of apply_balance and of the plus sign skip the disk and work on tables built in memory.
 */
#include "frontend/catalogue.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "combat/weapon_sheets.hpp"
#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace catalogue {
namespace {

struct ItemsCase {
    std::string_view name;
    std::string_view text;
    std::map<std::string, Item> expected;  // empty: the file is rejected
};

// Expected by both the object row and the array row, so the two spellings must give equal items.
// isMelee keeps its default here because both texts hold 0 for it.
Item shotgun() {
    Item item;
    item.categoryNabor = 1;
    item.localizeWeaponKey = "Key_0042";
    item.rarity = 3;
    item.fireRateShop = 80;
    item.ammoInClip = 8;
    item.speedModifier = 1.0f;
    item.dpses = {12.5f, 20.0f};
    item.isShotGun = true;
    item.countShots = 6;
    item.InShopEffects = {7, -3};
    return item;
}

// A record is an object or an array of up to 11 values in field order; a twelfth rejects the file.
// Unknown keys such as maxAmmo are skipped, but a known key given twice is an error. One bad
// record costs the good ones too: Weapon9's boolean isMelee also loses Weapon4.
const ItemsCase items_cases[] = {
    {"every_field",
     R"({"Weapon4": {"categoryNabor": 1, "localizeWeaponKey": "Key_0042", "rarity": 3, "fireRateShop": 80,
         "ammoInClip": 8, "isMelee": 0, "speedModifier": 1, "dpses": [12.5, 20], "isShotGun": 1, "countShots": 6,
         "InShopEffects": [7, -3], "maxAmmo": 90.0, "damageRange": {"x": 1}}})",
     {{"Weapon4", shotgun()}}},
    {"no_known_keys", R"({"Knife": {"foo": true}})", {{"Knife", Item{}}}},
    {"record_as_array",
     R"({"Weapon4": [1, "Key_0042", 3, 80, 8, 0, 1, [12.5, 20], 1, 6, [7, -3]]})",
     {{"Weapon4", shotgun()}}},
    {"later_id_wins",
     R"({"Weapon4": {"rarity": 1}, "Weapon4": {"rarity": 2}})",
     {{"Weapon4",
       [] {
           // A repeated id, unlike a repeated field, is accepted: rarity is 2, from the second
           // record.
           Item item;
           item.rarity = 2;
           return item;
       }()}}},
    {"melee_flag_as_boolean", R"({"Weapon4": {"rarity": 1}, "Weapon9": {"isMelee": true}})", {}},
    {"fraction_in_fire_rate", R"({"Weapon4": {"fireRateShop": 1.5}})", {}},
    {"field_twice", R"({"Weapon4": {"rarity": 1, "rarity": 1}})", {}},
    {"effect_number_as_text", R"({"Weapon4": {"InShopEffects": ["7"]}})", {}},
    {"array_too_long", R"({"Weapon4": [1, "k", 3, 80, 8, 0, 1, [], 1, 6, [], 0]})", {}},
};

class ArmoryItems : public testing::TestWithParam<ItemsCase> {};

TEST_P(ArmoryItems, ReadsTheArmorysViewOfTheSheet) {
    const ItemsCase& c = GetParam();
    support::TempFolder data;
    data.write(weapons::SHEET_FILE, c.text);
    EXPECT_EQ(load_items(data.path()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Items, ArmoryItems, testing::ValuesIn(items_cases),
                         support::CaseName{});

// A missing file gives the same empty result as a rejected one, so callers need no separate case
// for it.
TEST(ArmoryCatalogue, MissingFilesGiveEmptyParts) {
    support::TempFolder data;
    EXPECT_TRUE(load_items(data.path()).empty());
    EXPECT_TRUE(load_effects(data.path()).empty());
    EXPECT_TRUE(load_skin_ids(data.path()).empty());
}

TEST(Effects, KeptWhenTheKeyIsASigned32BitNumber) {
    support::TempFolder data;
    data.write(EFFECTS_FILE, R"({"7": {"title": "Key_1", "icon": "fire"}, "-3": {"title": "Key_2", "desc": null},
        "12": {"desc": "Key_3"}, "7a": {}, "7.0": {}, "": {}, " 4": {}, "2147483648": {}, "-2147483648": {}})");
    // -2147483648 is the lowest 32-bit value and stays, while 2147483648 is one above the highest
    // and goes. A null desc reads as absent, and a missing title or icon as empty text.
    const std::map<std::int32_t, EffectDef> expected{
        {std::numeric_limits<std::int32_t>::min(), EffectDef{}},
        {-3, EffectDef{"Key_2", std::nullopt, ""}},
        {7, EffectDef{"Key_1", std::nullopt, "fire"}},
        {12, EffectDef{"", "Key_3", ""}},
    };
    EXPECT_EQ(load_effects(data.path()), expected);
}

TEST(Effects, PlusSignGivesTheSameNumber) {
    const std::map<std::string, EffectDef> by_text{{"+7", EffectDef{"plus", std::nullopt, ""}}};
    const auto by_number = index_effects_by_id(by_text);
    ASSERT_TRUE(by_number.contains(7));
    EXPECT_EQ(by_number.at(7).title, "plus");
}

TEST(Effects, WrongTypeRejectsTheFile) {
    support::TempFolder data;
    // Entry 7 is well formed, yet the number in entry 8's icon loses both.
    data.write(EFFECTS_FILE, R"({"7": {"title": "Key_1"}, "8": {"icon": 3}})");
    EXPECT_TRUE(load_effects(data.path()).empty());
}

TEST(Skins, TheKeysMarkWeaponsWithSkins) {
    support::TempFolder data;
    // Only the keys count: Weapon61 stays although its list is empty, and the second Weapon3 adds
    // nothing to the set.
    data.write(SKINS_FILE, R"({"Weapon3": ["a", "b"], "Weapon61": [], "Weapon3": ["c"]})");
    EXPECT_EQ(load_skin_ids(data.path()), (std::set<std::string>{"Weapon3", "Weapon61"}));
}

TEST(Skins, ATextInsteadOfAListRejectsTheFile) {
    // The element type is checked as well as the list itself, so a number inside a list also
    // rejects the file.
    for (const std::string_view text : {R"({"Weapon3": ["a"], "Weapon4": "a"})", R"({"Weapon3": [1]})"}) {
        support::TempFolder data;
        data.write(SKINS_FILE, text);
        EXPECT_TRUE(load_skin_ids(data.path()).empty()) << text;
    }
}

TEST(ApplyBalance, FillsPriceAndShopStats) {
    balance::Balance table;
    table.prices["LG"] = {10, 20};
    table.economy["61"] = balance::Economy{70, balance::PriceGrade::L, std::nullopt, balance::Currency::Gems};
    table.shop["61"] = balance::ShopStats{12.0f, std::nullopt, 3.5f};

    Item sniper;
    // Weapon61 finds the rows keyed 61, and the price of 20 is the second number of the LG row.
    apply_balance(table, "Weapon61", sniper);
    EXPECT_EQ(sniper.price, 20);
    EXPECT_EQ(sniper.price_level, 65);
    EXPECT_TRUE(sniper.in_gems);
    EXPECT_EQ(sniper.shop, (balance::ShopStats{12.0f, std::nullopt, 3.5f}));

    // Starting from the filled sniper shows that a weapon without rows has all four values
    // overwritten with the defaults, not left as they were.
    Item other = sniper;
    apply_balance(table, "Weapon3", other);
    EXPECT_EQ(other.price, 500);
    EXPECT_EQ(other.price_level, 1);
    EXPECT_FALSE(other.in_gems);
    EXPECT_EQ(other.shop, std::nullopt);
}

TEST(ShopStats, NullCountsAsAbsent) {
    support::TempFolder data;
    // Record 62 is an array shorter than the struct: 1.5 goes to the first stat and the other two
    // stay absent.
    data.write(balance::BALANCE_FILE, R"({"shop": {"61": {"SR": 12, "A": null}, "62": [1.5]}})");
    const auto table = balance::load_view<balance::Balance>(data.path());
    const std::map<std::string, balance::ShopStats> expected{
        {"61", {12.0f, std::nullopt, std::nullopt}},
        {"62", {1.5f, std::nullopt, std::nullopt}},
    };
    EXPECT_EQ(table.shop, expected);
}

}  // namespace
}  // namespace catalogue
