// The armory's clicks: tabs, slots, cells, the effect popup, buying, equipping and the preview's
// shooting demo.
#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "frontend/armory.hpp"
#include "frontend/menu_scene.hpp"
#include "match/frame_phases.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace armory {
namespace {

// The result indexes TABS and is stored as the armory's tab, so the table's order matters:
// "BtnCategory3" gives 1, and 0 has to remain the weapons tab.
std::optional<std::size_t> tab_of_button(std::string_view name) {
    const auto found = std::ranges::find(TABS, name, &Tab::button);
    if (found == TABS.end()) return std::nullopt;
    return static_cast<std::size_t>(found - TABS.begin());
}

// Returns the category number stored in the table, not the position: "PrimaryCategory" is entry 0
// but gives 1.
std::optional<std::int32_t> slot_category(std::string_view name) {
    const auto found = std::ranges::find(SLOTS, name, &Slot::node);
    if (found == SLOTS.end()) return std::nullopt;
    return found->category;
}

// The clicked node's place among the current non-weapon tab's grid cells.
std::optional<std::size_t> grid_cell(const ngui::NguiScreen& screen, const Armory& armory, std::size_t node) {
    // The weapons tab keeps its cells in the armory's own list, which armory_click searches
    // separately.
    if (armory.tab == 0) return std::nullopt;
    const auto grid = ngui::find_node(screen, TABS[armory.tab].grid);
    if (!grid) return std::nullopt;
    const auto children = ngui::child_nodes(screen, *grid);
    const auto found = std::ranges::find(children, node);
    if (found == children.end()) return std::nullopt;
    return static_cast<std::size_t>(found - children.begin());
}

}  // namespace

// Changes the wallet it is given and saves it through the given files. The text beside the outcome
// is empty for Nothing and Bought, which is how armory_click knows that there is no toast to show.
std::pair<Purchase, std::string> buy_selected(Armory& armory, wallet::Wallet& wallet, const PurchaseFiles& files) {
    if (!armory.selected) return {Purchase::Nothing, {}};
    const std::string id = *armory.selected;
    const auto entry = std::ranges::find(armory.items, id, &std::pair<std::string, catalogue::Item>::first);
    // An owned weapon ends here, so clicking buy again cannot charge twice.
    if (entry == armory.items.end() || is_owned(armory.loadout, id)) return {Purchase::Nothing, {}};
    const catalogue::Item& item = entry->second;
    // A reference, so the subtraction below reaches the wallet in the item's own currency.
    std::uint64_t& balance = item.in_gems ? wallet.gems : wallet.coins;
    const std::string_view currency = item.in_gems ? "gems" : "coins";
    // The sign is tested before the cast because a negative price would turn into a huge unsigned
    // number. A price of 0 or less passes with any balance.
    if (item.price > 0 && balance < static_cast<std::uint64_t>(item.price)) {
        quill::log::info("armory: {} costs {} {}, only {}", id, item.price, currency, balance);
        return {Purchase::TooExpensive, fmt::format("Not enough {}: {} needed, you have {}", currency, item.price, balance)};
    }
    // The weapon is recorded before a coin is taken, so a game that dies in between has lost nothing.
    const loadout::SavedLoadout before = armory.loadout;
    armory.loadout.owned.push_back(id);
    armory.loadout.equipped.insert_or_assign(armory.category, id);
    // Restoring the whole copy takes back both the ownership and the equipped entry, including a
    // weapon that the new one had replaced in that category.
    if (!files.save_loadout(armory.loadout)) {
        armory.loadout = before;
        return {Purchase::NotSaved, fmt::format("Could not save the purchase of {}; nothing was charged", id)};
    }
    // Both bounds protect the unsigned balance: 100 less a price of 30 leaves 70, a negative price
    // takes nothing, and the amount can never exceed the balance.
    balance -= std::min(balance, static_cast<std::uint64_t>(std::max<std::int64_t>(item.price, 0)));
    files.save_wallet(wallet);
    quill::log::info("armory: bought {} for {} and equipped it", id, item.price);
    armory.refresh = true;
    return {Purchase::Bought, {}};
}

// Without a selection, or with a weapon not owned, nothing changes and nothing is saved.
bool equip_selected(Armory& armory) {
    if (!armory.selected || !is_owned(armory.loadout, *armory.selected)) return false;
    armory.loadout.equipped.insert_or_assign(armory.category, *armory.selected);
    loadout::save_loadout(armory.loadout);
    quill::log::info("armory: equipped {} in category {}", *armory.selected, armory.category);
    armory.refresh = true;
    return true;
}

// The tests run in order and the first match consumes the click. Branches that change what is
// shown set refresh, and redraw_armory draws the result later.
ClickOutcome armory_click(const ngui::NguiScreen& screen, Armory& armory, wallet::Wallet& wallet, const ngui::NguiClick& click) {
    const std::string_view name = click.name;
    const auto node = static_cast<std::size_t>(click.node);
    // Must come first: with the popup open, even a click on the buy button only closes it.
    if (armory.popup_open) {
        armory.popup_open = false;
        armory.refresh = true;
        return {};
    }
    if (name.starts_with("EffectsLabel") || name == "PopupProperties_Btn") {
        armory.popup_open = true;
        armory.refresh = true;
        return {};
    }
    if (const auto tab = tab_of_button(name)) {
        armory.tab = *tab;
        armory.tab_cell = 0;
        armory.refresh = true;
        return {};
    }
    if (const auto cell = grid_cell(screen, armory, node)) {
        armory.tab_cell = *cell;
        armory.refresh = true;
        return {};
    }
    // Dropping the selection keeps a weapon picked in the old category from being bought or
    // equipped into the new one. The focus then falls back to the weapon equipped there, and the
    // list starts at its top row.
    if (const auto category = slot_category(name)) {
        armory.category = *category;
        armory.selected.reset();
        armory.scroll_row = 0;
        armory.refresh = true;
        return {};
    }
    if (const auto cell = std::ranges::find(armory.cells, node); cell != armory.cells.end()) {
        const auto k = static_cast<std::size_t>(cell - armory.cells.begin());
        // Cells past the last shown weapon are empty: with 5 ids, a click on cell 5 or later is
        // consumed but selects nothing.
        if (k < armory.shown_ids.size()) {
            armory.selected = armory.shown_ids[k];
            armory.refresh = true;
        }
        return {};
    }
    if (name == "BtnBuy") {
        auto [outcome, toast] = buy_selected(armory, wallet);
        if (toast.empty()) return {};
        return {.shoot = false, .toast = std::move(toast)};
    }
    if (name == "BtnShoot") return {.shoot = true, .toast = std::nullopt};
    if (name == "BtnEquip") equip_selected(armory);
    return {};
}

ecs::Entity show_armory_toast(ecs::Commands& commands, std::string text) {
    const auto toast = menu::spawn_toast_box(commands, std::move(text));
    commands.insert(toast, Toast{});
    return toast;
}

void armory_clicks(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Query<Armory&, const ngui::NguiScreen&> screens,
                   ecs::Commands commands, ecs::ResMut<wallet::Wallet> wallet, ecs::ResMut<armory_preview::PreviewShoot> shoot) {
    for (const ngui::NguiClick& click : clicks.read()) {
        // Clicks on screens that carry no Armory find no match here and are skipped.
        auto found = screens.get(click.screen);
        if (!found) continue;
        auto& [armory, screen] = *found;
        // The click works on a copy, and the shared wallet is written only if a purchase changed
        // it. With several clicks in one frame, each one sees the balance left by those before it.
        wallet::Wallet paid = *wallet;
        const ClickOutcome outcome = armory_click(screen, *armory, paid, click);
        if (paid != *wallet) *wallet = paid;
        if (outcome.shoot) shoot->shoot = true;
        if (outcome.toast) show_armory_toast(commands, *outcome.toast);
    }
}

void add_armory_systems(ecs::World& world) {
    // The exchange with the preview starts afresh with every lobby.
    scene::reset_scene_resource<armory_preview::PreviewWeapon>(world);
    scene::reset_scene_resource<armory_preview::PreviewShoot>(world);
    // In the chain, clicks and wheel come before the redraw, so what they change is drawn in the
    // same frame. Toast expiry touches none of that state and stays outside the chain.
    scene::add_scene_systems(world, scene::Update,
                             phases::act(ecs::group(ecs::chain(ecs::sys<setup_armory>, ecs::sys<armory_clicks>,
                                                               ecs::sys<scroll_armory_list>, ecs::sys<refresh_armory_view>),
                                                    ecs::sys<menu::expire_toasts<Toast>>)));
}

}  // namespace armory
