// The armory's catalogue and its redraw on the demo layout, headless: the order of the items, the
// cells, prices and levels, the list's scrolling bound, the weapon in focus and its effect labels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/armory.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "support/log_capture.hpp"
#include "support/screen_check.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"

namespace armory {
namespace {

using Ids = std::vector<std::string>;

// Keeps just the ids, in the order given, so a test can compare the sorted catalogue in one
// expectation.
Ids ids_of(const std::vector<std::pair<std::string, catalogue::Item>>& items) {
    Ids ids;
    for (const auto& entry : items) ids.push_back(entry.first);
    return ids;
}

// Rarity decides first, then the number read as a number, so Weapon4 comes before Weapon30
// although its text sorts after it. Knife has no number and closes rarity 1. Weapon8 would lead
// with rarity 0, but no weapon.gltf is written for it, so it drops out.
TEST(ArmoryCatalogue, SortsByRarityThenWeaponNumberAndLeavesOutWeaponsWithoutAModel) {
    support::TempFolder data;
    data.write("weapons/weapons.json", R"({"Weapon12": {"rarity": 2}, "Weapon30": {"rarity": 1}, "Weapon4": {"rarity": 1},
        "Knife": {"rarity": 1}, "Weapon8": {"rarity": 0}, "sub/Weapon9": {}})");
    for (const char* id : {"Weapon12", "Weapon30", "Weapon4", "Knife", "sub/Weapon9"})
        data.write(std::string("weapons/") + id + "/weapon.gltf", "{}");
    // The capture has to be in place before the catalogue is built, because the refusal is logged
    // during that call.
    support::LogCapture log;
    EXPECT_EQ(ids_of(armory_catalogue(data.path())), (Ids{"Weapon4", "Weapon30", "Knife", "Weapon12"}));
    // An id is one folder name: one with a slash is refused, not looked up below another folder.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "warning refusing \"weapons/sub/Weapon9/weapon.gltf\": not a path inside the data directory"}));
}

// The key is the pair of rarity and number. A repeated prefix and a plus sign still give 7. A
// minus sign, no digits, or 4294967296, one more than 32 bits hold, all give the largest unsigned
// value, which puts such ids last within their rarity.
TEST(ArmoryCatalogue, WeaponNumbersOfTheSortKey) {
    const catalogue::Item item{.rarity = 3};
    EXPECT_EQ(weapon_sort_key("WeaponWeapon7", item), std::pair(3, 7u));
    EXPECT_EQ(weapon_sort_key("Weapon+7", item), std::pair(3, 7u));
    EXPECT_EQ(weapon_sort_key("Weapon-7", item), std::pair(3, 4294967295u));
    EXPECT_EQ(weapon_sort_key("Weapon", item), std::pair(3, 4294967295u));
    EXPECT_EQ(weapon_sort_key("Weapon4294967296", item), std::pair(3, 4294967295u));
}

// Weapon61 is owned even with an empty loadout. Weapon6 is a prefix of it and weapon61 differs
// only in case, and neither counts. The unlock_all flag grants an id whether or not it is listed.
TEST(ArmoryCatalogue, OwnershipIsExactText) {
    const loadout::SavedLoadout none;
    EXPECT_TRUE(is_owned(none, "Weapon61"));
    EXPECT_FALSE(is_owned(none, "Weapon6"));
    EXPECT_FALSE(is_owned(none, "weapon61"));
    EXPECT_TRUE(is_owned({.owned = {"Weapon6"}}, "Weapon6"));
    EXPECT_TRUE(is_owned({.unlock_all = true}, "Anything"));
}

TEST(ArmoryProperties, FiguresFromTheRecordAndTheShopStats) {
    struct Case {
        catalogue::Item item;
        Properties expected;
    };
    // A shotgun multiplies by its shots: 12.5 x 8 = 100, while a count of 0 leaves 12.5, rounded
    // to 13. Without dpses the first figure is 1. The last figure maps a modifier of 0.8 to 0, 1.0
    // to 50 and 1.2 to 100. Shop stats replace the last three figures, rounded: 80.4 wins over the
    // record's 40, 30.5 becomes 31, and 130.4 stays above 100 as 130.
    const Case cases[] = {
        {{.dpses = {12.5f}, .isShotGun = true, .countShots = 8}, {100, 0, 0, 0}},
        {{.dpses = {12.5f}, .isShotGun = true, .countShots = 0}, {13, 0, 0, 0}},
        {{.fireRateShop = 40, .ammoInClip = 12, .speedModifier = 1.0f}, {1, 40, 12, 50}},
        {{.speedModifier = 1.2f}, {1, 0, 0, 100}},
        {{.speedModifier = 0.8f}, {1, 0, 0, 0}},
        {{.fireRateShop = 40, .ammoInClip = 12, .shop = balance::ShopStats{80.4f, 30.5f, 130.4f}}, {1, 80, 31, 130}},
    };
    for (const Case& c : cases) EXPECT_EQ(weapon_properties(c.item), c.expected);
    // A rarity outside the known ones reads as Common instead of failing.
    EXPECT_EQ(rarity_text(7), "[ffffff]Common[-]");
    EXPECT_EQ(rarity_text(4), "[ffd200]Legendary[-]");
    EXPECT_EQ(price_text(1234567), "1 234 567");
    // Prices are grouped by thousands and capped at the largest signed 32-bit value, so three
    // thousand million shows as 2 147 483 647.
    EXPECT_EQ(price_text(3'000'000'000), "2 147 483 647");
}

// The demo's armory screen, set up and drawn once.
class ArmoryView : public testing::Test {
protected:
    // The entity comes from the bench's load in the initialiser list, and the state is built once
    // the bench has settled. Nothing has been redrawn yet when a test body starts, so a test can
    // change the state first and then call redraw().
    ArmoryView() : entity(*bench.load("armory")) {
        bench.settle();
        state = prepare_armory(screen(), support::DEMO_EXPORT, bench.server(), 0);
    }
    ngui::NguiScreen& screen() { return bench.screen(entity); }
    // Calls the redraw directly instead of waiting for a frame to act on the refresh flag, which
    // is cleared here. Tests call it again after each change to the state.
    void redraw() {
        state.refresh = false;
        redraw_armory(screen(), state, bench.server(), preview);
    }
    // Looks at the whole chain of parents, so a node that is active itself still counts as hidden
    // under an inactive parent.
    bool shown(std::size_t node) { return ngui::active_in_hierarchy(screen(), node); }
    // A name that is not found below the root counts as not shown, so a false result does not
    // prove that the node exists.
    bool shown_in(std::size_t root, std::string_view name) {
        const auto node = ngui::find_descendant(screen(), root, name);
        return node && shown(*node);
    }
    // A missing node gives "(none)", which keeps it apart from a label that exists with empty
    // text.
    std::string text_in(std::size_t root, std::string_view name) {
        const auto node = ngui::find_descendant(screen(), root, name);
        return node ? ngui::label_text(screen(), *node) : "(none)";
    }
    // Only for paths the layout is sure to have, since the search result is dereferenced
    // unchecked. The same holds for node() below.
    std::string text_at(std::string_view path) { return ngui::label_text(screen(), *ngui::find_by_path(screen(), path)); }
    std::size_t node(std::string_view name) { return *ngui::find_node(screen(), name); }

    // Members are built in this order: the user folder exists before the bench starts, and the
    // bench before the entity that is loaded from it. Moving entity above bench would load from an
    // object not yet constructed.
    support::UserFolder user;
    support::ScreenBench bench{{1280, 720}};
    ecs::Entity entity;
    Armory state;
    armory_preview::PreviewWeapon preview;
};

TEST_F(ArmoryView, ShowsThePrimaryWeaponsInOrderWithTheirPricesAndTheDefaultInFocus) {
    // The cells are already there after preparation; the redraw fills, places and hides them. The
    // check also guards the indexing below.
    ASSERT_EQ(state.cells.size(), CELL_COUNT);
    redraw();
    EXPECT_EQ(state.shown_ids, (Ids{"Weapon3", "Weapon2", "Weapon7"}));
    EXPECT_EQ(preview.wanted, "Weapon3");
    const auto& cells = state.cells;
    // The cells are a fixed pool: the three weapons take the first three and the rest are hidden,
    // not removed.
    for (std::size_t k = 0; k < CELL_COUNT; ++k) EXPECT_EQ(shown(cells[k]), k < 3) << k;
    // The starters are owned: level 1, no price; the default is equipped.
    EXPECT_EQ(text_in(cells[0], "Level_Label_newbalance"), "Lvl. 1");
    EXPECT_FALSE(shown_in(cells[0], "GunPrice"));
    EXPECT_TRUE(shown_in(cells[0], "EQUIPPED"));
    EXPECT_TRUE(shown_in(cells[0], "SeceltionIndicator"));
    EXPECT_TRUE(shown_in(cells[0], "SkinIndicator"));
    EXPECT_TRUE(shown_in(cells[1], "BoughtIndicator"));
    EXPECT_FALSE(shown_in(cells[1], "EQUIPPED"));
    // 123 x 1.3 = 159.9 rounds to 160 coins at level 2.
    EXPECT_EQ(text_in(cells[2], "Level_Label_newbalance"), "Lvl. 2");
    EXPECT_EQ(text_in(cells[2], "GunPrice"), "160");
    EXPECT_TRUE(shown_in(cells[2], "Coin"));
    EXPECT_FALSE(shown_in(cells[2], "Gem"));
    // The third cell is in column 2 of the first row, so x is 2 x 217.3 - 327 = 107.6. It is left
    // as float arithmetic because the vectors are compared exactly.
    EXPECT_EQ(screen().offset_overrides.at(cells[2]), glm::vec2(2 * 217.3f - 327.0f, 144.7f));
    EXPECT_EQ(text_at("Guns_Properties/GunName"), "Rifle");
    EXPECT_EQ(text_at("Fire_Rate/FireRateLabel"), "80");
    // The weapon in focus is already equipped, so there is nothing to offer.
    EXPECT_FALSE(shown(*ngui::find_by_path(screen(), "btn0/BtnEquip")));
}

TEST_F(ArmoryView, TheGemWeaponShowsItsClampedLevelAndGemPrice) {
    state.category = 5;
    redraw();
    const auto& ids = state.shown_ids;
    // The position is searched for, as this test does not depend on the order. Ids and cells run
    // in parallel, so the index of the id is also the index of its cell.
    const auto at = std::find(ids.begin(), ids.end(), "Weapon14");
    ASSERT_NE(at, ids.end());
    const std::size_t cell = state.cells[static_cast<std::size_t>(at - ids.begin())];
    EXPECT_EQ(text_in(cell, "Level_Label_newbalance"), "Lvl. 65");
    EXPECT_EQ(text_in(cell, "GunPrice"), "20");
    EXPECT_TRUE(shown_in(cell, "Gem"));
    EXPECT_FALSE(shown_in(cell, "Coin"));
}

TEST_F(ArmoryView, TheListScrollsNoFurtherThanItsLastFourRows) {
    struct Case {
        std::size_t items;
        std::uint64_t row;
        std::uint64_t clamped;
        std::string first_shown;
        std::size_t cells_shown;
    };
    // A row holds four cells, so 20 items make five rows and the last allowed start is row 1,
    // showing W4 to W19. 17 items also make five rows, the last with one item, hence 13 cells.
    // Nine items fit in three rows and an empty list has none, so both go back to row 0.
    const Case cases[] = {{9, 5, 0, "W0", 9}, {20, 1, 1, "W4", 16}, {20, 7, 1, "W4", 16}, {17, 1, 1, "W4", 13}, {0, 3, 0, "", 0}};
    for (const Case& c : cases) {
        state.items.clear();
        // The category has to match the one the prepared state lists, or the filter would leave
        // the items out.
        for (std::size_t i = 0; i < c.items; ++i) state.items.emplace_back("W" + std::to_string(i), catalogue::Item{.categoryNabor = 1});
        state.scroll_row = c.row;
        redraw();
        // The redraw writes the clamped row back into the state, so a later scroll starts from the
        // row really shown.
        EXPECT_EQ(state.scroll_row, c.clamped) << c.items << " from " << c.row;
        EXPECT_EQ(state.shown_ids.empty() ? "" : state.shown_ids.front(), c.first_shown) << c.items;
        EXPECT_EQ(state.shown_ids.size(), c.cells_shown) << c.items;
        std::size_t visible = 0;
        for (const std::size_t cell : state.cells) visible += shown(cell);
        EXPECT_EQ(visible, c.cells_shown) << c.items;
    }
}

TEST_F(ArmoryView, TheEffectsLabelsTakeTheFirstThreeKnownEffectsInTheirOrderAndPlaces) {
    // Weapon7 lists 2, 1, 5, 9 and 3; 9 is not in effects.json and only three are shown.
    state.selected = "Weapon7";
    redraw();
    const std::size_t special = *ngui::find_by_path(screen(), "PanelProperties (OFF)/Special");
    struct Label {
        const char* name;
        bool shown;
        const char* text;
        glm::vec2 place;
    };
    // Three effects use labels 1, 3 and 5. The first two share the upper line and the third is
    // centred below them: (-45 + 87) / 2 = 21.
    const Label labels[] = {{"EffectsLabel1", true, "Rapid", {-45, 13}}, {"EffectsLabel3", true, "Spread", {87, 13}},
                            {"EffectsLabel5", true, "Pierce", {21, -12}}, {"EffectsLabel2", false, "", {}},
                            {"EffectsLabel4", false, "", {}}};
    for (const Label& label : labels) {
        const std::size_t at = *ngui::find_descendant(screen(), special, label.name);
        EXPECT_EQ(shown(at), label.shown) << label.name;
        // A hidden label has no expected text or place, and at() needs an override to be present.
        if (!label.shown) continue;
        EXPECT_EQ(ngui::label_text(screen(), at), label.text) << label.name;
        EXPECT_EQ(screen().offset_overrides.at(at), label.place) << label.name;
    }
    // Not owned: the price box with the buy button, no equip button.
    EXPECT_TRUE(shown(*ngui::find_by_path(screen(), "Properties (OFF)/btn2")));
    EXPECT_EQ(text_at("PriceContainer/Price/PriceInfoLabel"), "160");
    EXPECT_FALSE(shown(*ngui::find_by_path(screen(), "btn0/BtnEquip")));
    // The popup lists the same three, from the bottom up.
    state.popup_open = true;
    redraw();
    const std::size_t popup = *ngui::find_by_path(screen(), "PopupProperties_Hint (OFF)");
    EXPECT_TRUE(shown(popup));
    const auto entries = ngui::child_nodes(screen(), *ngui::find_descendant(screen(), popup, "Grid"));
    // Stops here on a wrong count, because the entries are indexed below.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(text_in(entries[0], "Title_Label"), "Rapid");
    EXPECT_EQ(text_in(entries[0], "Description_Label"), "Fires ten times a second");
    // An effect without a description still gets its entry, with the text left empty.
    EXPECT_EQ(text_in(entries[2], "Description_Label"), "");
    EXPECT_EQ(screen().offset_overrides.at(entries[0]), glm::vec2(0.0f, 240.0f));
}

TEST_F(ArmoryView, AFocusScrolledOutOfSightKeepsItsRealPrice) {
    state.items.clear();
    // 24 items fill six rows, so row 2 is the furthest start and shows W8 onwards. W1 is in row 0,
    // out of sight, and is the only one priced in gems: 1250 + 1 = 1251. A price taken from the
    // visible cells could not produce that.
    for (int i = 0; i < 24; ++i)
        state.items.emplace_back("W" + std::to_string(i), catalogue::Item{.categoryNabor = 1, .price = 1250 + i, .in_gems = i == 1});
    state.selected = "W1";
    state.scroll_row = 2;
    redraw();
    ASSERT_EQ(state.shown_ids.front(), "W8");
    // The purchase would charge 1 251 gems; the box says so, though the properties panel waits for it to scroll back.
    EXPECT_EQ(text_at("PriceContainer/Price/PriceInfoLabel"), "1 251");
    EXPECT_TRUE(shown(*ngui::find_by_path(screen(), "PriceContainer/Price/Gem")));
    EXPECT_FALSE(shown(node("Guns_Properties")));
}

TEST_F(ArmoryView, OtherTabsShowTheirGridOnly) {
    state.tab = 2;
    state.tab_cell = 1;
    redraw();
    EXPECT_TRUE(shown(node("GridCategoriesGadgets")));
    EXPECT_FALSE(shown(node("GridCategoriesWeapons")));
    EXPECT_TRUE(shown(*ngui::find_by_path(screen(), "ArmoryView/NoOffers")));
    // The cells of this tab are the children of its own grid, and tab_cell counts them from 0, so
    // 1 presses the second.
    const auto cells = ngui::child_nodes(screen(), node("GridCategoriesGadgets"));
    EXPECT_FALSE(shown_in(cells[0], "Pressed"));
    EXPECT_TRUE(shown_in(cells[1], "Pressed"));
    for (const std::size_t cell : state.cells) EXPECT_FALSE(shown(cell));
}

}  // namespace
}  // namespace armory
