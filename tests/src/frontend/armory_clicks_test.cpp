// The armory's clicks on the demo layout, headless: tabs, slots and cells, the popup, buying with
// a short and an exact wallet, equipping, and a purchase that is cut short between its two files.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "frontend/armory.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene.hpp"
#include "support/log_capture.hpp"
#include "support/screen_check.hpp"
#include "support/user_folder.hpp"

namespace armory {
namespace {

// The fixture calls armory_click itself, so no input system or frame lies between a click and its
// effect. Tests then read the shared state, the wallet and the user folder.
class ArmoryClicks : public testing::Test {
protected:
    // The screen must be loaded and settled before prepare_armory reads its nodes. The closing
    // redraw means each test starts from a drawn screen.
    ArmoryClicks() : entity(*bench.load("armory")) {
        bench.settle();
        state = prepare_armory(screen(), support::DEMO_EXPORT, bench.server(), 0);
        redraw();
    }
    ngui::NguiScreen& screen() { return bench.screen(entity); }
    void redraw() {
        armory_preview::PreviewWeapon preview;
        // The flag is cleared here, so after the next click it tells whether that click asked for
        // a redraw.
        state.refresh = false;
        redraw_armory(screen(), state, bench.server(), preview);
    }
    // A click on the first node of that name, then the redraw it asks for.
    ClickOutcome click(std::string_view name) { return click_node(*ngui::find_node(screen(), name)); }
    ClickOutcome click_node(std::size_t node) {
        // The wallet is passed along as the fixture's own member, which is how a test can set it
        // before a click and compare it afterwards. Cells are clicked by node index out of
        // state.cells instead of by name.
        const ClickOutcome outcome = armory_click(screen(), state, wallet, {screen().nodes[node].name, entity, node});
        if (state.refresh) redraw();
        return outcome;
    }
    // Selects Weapon7, the third Primary cell.
    void select_carbine() {
        click_node(state.cells[2]);
        // A failed ASSERT leaves only this helper, so the calling test would carry on with the
        // wrong selection.
        ASSERT_EQ(state.selected, "Weapon7");
    }

    // Members are built in this order and destroyed in reverse: the folder exists before the bench
    // and outlives it, and the bench must precede entity, whose initializer loads from it.
    support::UserFolder user;
    support::ScreenBench bench{{1280, 720}};
    ecs::Entity entity;
    Armory state;
    wallet::Wallet wallet;
};

// The whole expected loadout.json, compared as one string, so key order, indentation and the
// missing final newline all count.
constexpr std::string_view BOUGHT_LOADOUT = R"({
  "equipped": {
    "1": "Weapon7"
  },
  "owned": [
    "Weapon7"
  ],
  "unlock_all": false
})";

TEST_F(ArmoryClicks, AWalletOneCoinShortRefusesWithAToastAndChangesNothing) {
    select_carbine();
    // The price is 160. The second amount would cover it, so a refusal also shows that only the
    // first one pays.
    wallet = {159, 500};
    // The capture starts after the selection, so it holds the purchase's lines alone.
    support::LogCapture log;
    const ClickOutcome outcome = click("BtnBuy");
    EXPECT_EQ(outcome.toast, "Not enough coins: 160 needed, you have 159");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info armory: Weapon7 costs 160 coins, only 159"});
    EXPECT_EQ(wallet, (wallet::Wallet{159, 500}));
    EXPECT_FALSE(is_owned(state.loadout, "Weapon7"));
    // A refusal must not write either file, even with unchanged contents.
    EXPECT_FALSE(user.read("loadout.json"));
    EXPECT_FALSE(user.read("wallet.json"));
}

TEST_F(ArmoryClicks, TheExactPriceBuysAndEquipsIntoTheSelectedSlot) {
    select_carbine();
    // The wallet equals the price, so the check has to accept equality: 160 - 160 leaves 0, and
    // the 7 is not touched.
    wallet = {160, 7};
    support::LogCapture log;
    EXPECT_FALSE(click("BtnBuy").toast);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info armory: bought Weapon7 for 160 and equipped it"});
    EXPECT_EQ(wallet, (wallet::Wallet{0, 7}));
    EXPECT_EQ(user.read("loadout.json"), std::string(BOUGHT_LOADOUT));
    // This reads the wallet back from disk, while the line before last compared the one in memory.
    EXPECT_EQ(wallet::load_wallet(), (wallet::Wallet{0, 7}));
    EXPECT_EQ(equipped_in(state.loadout, 1), "Weapon7");
    // Bought: the cell shows it equipped, the price box is gone.
    EXPECT_TRUE(ngui::active_in_hierarchy(screen(), *ngui::find_descendant(screen(), state.cells[2], "EQUIPPED")));
    EXPECT_FALSE(ngui::active_in_hierarchy(screen(), *ngui::find_by_path(screen(), "Properties (OFF)/btn2")));
}

TEST_F(ArmoryClicks, BuyingAnOwnedWeaponDoesNothing) {
    click_node(state.cells[1]);  // Weapon2, a starter
    // With plenty of both amounts, a lack of coins cannot be what stops the purchase.
    wallet = {1000, 1000};
    support::LogCapture log;
    const ClickOutcome outcome = click("BtnBuy");
    EXPECT_FALSE(outcome.toast);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(wallet, (wallet::Wallet{1000, 1000}));
    EXPECT_FALSE(user.read("loadout.json"));
}

TEST_F(ArmoryClicks, EquippingTakesOwnedWeaponsOnly) {
    support::LogCapture log;
    select_carbine();
    // Weapon7 is selected but not owned. The click goes straight to armory_click, so the handler
    // itself has to refuse it.
    click("BtnEquip");
    EXPECT_TRUE(log.lines().empty());
    click_node(state.cells[1]);
    EXPECT_TRUE(ngui::active_in_hierarchy(screen(), *ngui::find_by_path(screen(), "btn0/BtnEquip")));
    click("BtnEquip");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info armory: equipped Weapon2 in category 1"});
    // A starter can be equipped without being listed, so "owned" stays empty here.
    EXPECT_EQ(user.read("loadout.json"), R"({
  "equipped": {
    "1": "Weapon2"
  },
  "owned": [],
  "unlock_all": false
})");
}

TEST_F(ArmoryClicks, SlotsTabsCellsAndThePopup) {
    select_carbine();
    // A scroll position other than 0 is needed to see that choosing a slot resets it.
    state.scroll_row = 1;
    click("SniperCategory");
    EXPECT_EQ(state.category, 5);
    EXPECT_FALSE(state.selected);
    EXPECT_EQ(state.scroll_row, 0u);
    click_node(state.cells[0]);
    // This is a copy, so later clicks can be compared with the selection as it was here.
    const auto picked = state.selected;
    ASSERT_TRUE(picked);
    // An empty cell keeps the selection; a tab keeps it and the slot.
    click_node(state.cells[15]);
    EXPECT_EQ(state.selected, picked);
    click("BtnCategory6");
    EXPECT_EQ(state.tab, 2u);
    click_node(ngui::child_nodes(screen(), *ngui::find_node(screen(), "GridCategoriesGadgets"))[1]);
    EXPECT_EQ(state.tab_cell, 1u);
    click("BtnCategory1");
    EXPECT_EQ(state.tab, 0u);
    // Leaving the tab put its cell back from 1 to 0, while the weapon selection and the slot
    // survived.
    EXPECT_EQ(state.tab_cell, 0u);
    EXPECT_EQ(state.selected, picked);
    EXPECT_EQ(state.category, 5);
    // While the popup is open any click only closes it.
    click("PopupProperties_Btn");
    EXPECT_TRUE(state.popup_open);
    // The wallet is full so that a purchase let through by the open popup would show as a changed
    // amount.
    wallet = {100000, 100000};
    click("BtnBuy");
    EXPECT_FALSE(state.popup_open);
    EXPECT_EQ(wallet, (wallet::Wallet{100000, 100000}));
    EXPECT_TRUE(click("BtnShoot").shoot);
}

TEST_F(ArmoryClicks, ALoadoutThatCannotBeSavedUndoesThePurchase) {
    select_carbine();
    wallet = {500, 0};
    // Saves are blocked only now, after the selection. 500 coins cover the price, so the failed
    // save alone can stop the purchase.
    user.block_saves();
    const ClickOutcome outcome = click("BtnBuy");
    EXPECT_EQ(outcome.toast, "Could not save the purchase of Weapon7; nothing was charged");
    EXPECT_EQ(wallet, (wallet::Wallet{500, 0}));
    EXPECT_FALSE(is_owned(state.loadout, "Weapon7"));
    // The undo has to cover three things: the coins, the ownership and the slot, which holds
    // Weapon3 again.
    EXPECT_EQ(equipped_in(state.loadout, 1), "Weapon3");
}

// The game dies at the second of the purchase's two saves, whichever file that is.
int saves = 0;
bool loadout_then_die(const loadout::SavedLoadout& saved) {
    // Both functions share the count, so the first one called really writes its file and the
    // second exits before writing. _exit runs no destructors, so the child leaves the user folder
    // in place.
    if (++saves == 2) _exit(9);
    return loadout::save_loadout(saved);
}
void wallet_then_die(const wallet::Wallet& saved) {
    if (++saves == 2) _exit(9);
    wallet::save_wallet(saved);
}

TEST_F(ArmoryClicks, AGameKilledBetweenThePurchasesFilesNeverLosesCoins) {
    select_carbine();
    wallet = {500, 3};
    // The wallet goes to disk first, so the amount read at the end is a saved one and not a
    // default.
    wallet::save_wallet(wallet);
    // The child works on copies of state, wallet and the save count; the parent sees only the
    // files it wrote.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        buy_selected(state, wallet, {loadout_then_die, wallet_then_die});
        // Reached only with fewer than two saves. The child must not return from the test, or it
        // would go on running the test program beside its parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9) << "the purchase saved fewer than two files";
    // The next start finds the weapon bought and every coin still there.
    EXPECT_EQ(wallet::load_wallet(), (wallet::Wallet{500, 3}));
    EXPECT_TRUE(is_owned(loadout::load_loadout(), "Weapon7"));
}

// Every lobby brings the armory's systems once and its side of the preview's exchange fresh, so
// its clicks and redraw find what they write.
TEST(ArmorySystems, EveryLobbyRegistersThemOnceWithThePreviewExchangeAfresh) {
    auto app = app::App::headless();
    ecs::World& world = app.world();
    world.insert_resource(launch::LaunchOptions{});
    world.insert_resource(scene::SceneHooks{{}, add_armory_systems, {}});
    for (int lobby = 0; lobby < 2; ++lobby) {
        scene::request_scene(scene::SceneRequest::Menu{});
        scene::switch_scene(world);
        ASSERT_TRUE(world.contains_resource<armory_preview::PreviewShoot>());
        ASSERT_TRUE(world.contains_resource<armory_preview::PreviewWeapon>());
        EXPECT_FALSE(world.resource<armory_preview::PreviewShoot>().shoot) << lobby;
        EXPECT_FALSE(world.resource<armory_preview::PreviewWeapon>().wanted) << lobby;
        const ecs::Schedule* update = world.resource_mut<ecs::ScheduleStore>().get(scene::Update);
        ASSERT_NE(update, nullptr);
        // The second round would count 2 here if entering a lobby again added the systems on top
        // of the first ones.
        EXPECT_EQ(update->instances_of(ecs::sys<armory_clicks>), 1u);
        EXPECT_EQ(update->instances_of(ecs::sys<refresh_armory_view>), 1u);
        // Both values are changed before leaving, so the next round's checks fail if anything
        // carries over.
        world.resource_mut<armory_preview::PreviewShoot>().shoot = true;
        world.resource_mut<armory_preview::PreviewWeapon>().wanted = "Weapon7";
        scene::request_scene(scene::SceneRequest::Setup{});
        scene::switch_scene(world);
        EXPECT_FALSE(world.contains_resource<armory_preview::PreviewShoot>());
    }
}

}  // namespace
}  // namespace armory
