#pragma once
// The armory screen (in the lobby): the exported shop layout ("ShopNGUI") adapted once it loads,
// the catalogue of weapons with a model, sorted and priced, the list of the selected category in
// 16 cells, the weapon in focus with its price, properties and effects, and the clicks that
// switch tabs and slots, select, buy and equip. Purchases pay from the wallet and are recorded in
// loadout.json; the preview (armory_preview) shows the weapon in focus.
//
// Log lines: "armory: category {}, {} weapons in {} rows, showing from row {}" (debug, each
// redraw of the weapons tab); "armory: {} costs {} {}, only {}" (a purchase the wallet cannot
// pay); "armory: bought {} for {} and equipped it"; "armory: equipped {} in category {}".
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/window/window.hpp"
#include "frontend/catalogue.hpp"
#include "frontend/preview_state.hpp"
#include "frontend/settings_ui_options.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"
#include "shell/loadout.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/ui_click.hpp"
#include "shell/wallet.hpp"

namespace armory {


inline constexpr std::string_view ROOT_NODE = "ShopNGUI";
inline constexpr std::size_t CELL_COUNT = 16;
inline constexpr std::size_t CELLS_PER_ROW = 4;

// The armory screen's state, on the entity of its screen.
struct Armory {
    std::vector<std::pair<std::string, catalogue::Item>> items{};  // the catalogue in sort order
    std::vector<std::size_t> cells{};                              // the 16 item cells
    std::vector<std::string> shown_ids{};                          // the ids in the cells, by the last redraw
    loadout::SavedLoadout loadout{};                               // the copy every change saves
    std::optional<std::string> selected{};                         // picked by clicking a cell
    std::map<std::int32_t, catalogue::EffectDef> effects{};
    std::set<std::string> skin_ids{};
    std::size_t tab = 0;       // 0: weapons; 1..6 the grids it only shows
    std::size_t tab_cell = 0;  // the pressed cell of a non-weapon tab's grid
    std::uint64_t scroll_row = 0;  // the first item row shown (rows of four)
    std::int32_t category = 1;     // the selected slot's weapon category, 1..6
    bool refresh = true;           // redraw from this state, then cleared
    bool popup_open = false;       // the effect popup; any click then only closes it
};

// The armory's own toast (the lobby's look and 2.5 s).
struct Toast {
    float seconds = 2.5f;
};

// ---- Tables ------------------------------------------------------------------------------------

struct Tab {
    std::string_view button;
    std::string_view grid;
};
inline constexpr std::array<Tab, 7> TABS{{{"BtnCategory1", "GridCategoriesWeapons"},
                                         {"BtnCategory3", "GridCategoriesWear"},
                                         {"BtnCategory6", "GridCategoriesGadgets"},
                                         {"BtnCategory_Misc", "GridCategoriesMisc"},
                                         {"BtnCategory4", "GridCategoriesBattle"},
                                         {"BtnCategory_Pets", "GridCategoriesPets"},
                                         {"BtnCategory8", "GridCategoriesCraft"}}};

struct Slot {
    std::string_view node;
    std::int32_t category;
};
// "SpecilCategory" is spelt so in the layout.
inline constexpr std::array<Slot, 6> SLOTS{{{"PrimaryCategory", 1},
                                           {"BackupCategory", 2},
                                           {"MeleeCategory", 3},
                                           {"SpecilCategory", 4},
                                           {"SniperCategory", 5},
                                           {"PremiumCategory", 6}}};

// The match loadout's default order: entry n - 1 is category n's weapon when loadout.json equips none.
inline constexpr std::array<std::string_view, 9> DEFAULT_WEAPONS{"Weapon3", "Weapon1",  "Weapon9",  "Weapon5", "Weapon61",
                                                                 "Weapon50", "Weapon2", "Weapon11", "Weapon75"};
// Owned without being bought.
inline constexpr std::array<std::string_view, 9> STARTER_WEAPONS{"Weapon1",  "Weapon2",  "Weapon3",  "Weapon5", "Weapon9",
                                                                 "Weapon11", "Weapon50", "Weapon61", "Weapon75"};

// ---- Catalogue ---------------------------------------------------------------------------------

// unlock_all, a starter weapon (exact text) or bought.
bool is_owned(const loadout::SavedLoadout& loadout, std::string_view id);
// weapons/<id>/weapon.gltf exists.
bool armory_has_model(const std::filesystem::path& data_dir, std::string_view id);
// (rarity, weapon number); a number that is not an unsigned 32-bit decimal (one optional "+")
// counts as 4294967295.
std::pair<std::int32_t, std::uint32_t> weapon_sort_key(std::string_view id, const catalogue::Item& item);
// The weapons of weapons.json that have a model, sorted by weapon_sort_key (stable), priced.
std::vector<std::pair<std::string, catalogue::Item>> armory_catalogue(const std::filesystem::path& data_dir);

// ---- Set-up ------------------------------------------------------------------------------------

// Adapts a just-loaded "ShopNGUI" layout (panels shown and hidden, nodes moved, reactive nodes
// made clickable, 16 cells cloned from "ArmoryCell(Clone)") and returns its fresh state.
Armory prepare_armory(ngui::NguiScreen& screen, const std::filesystem::path& data_dir,
                      const assets::AssetServer& server, std::uint64_t scroll_row);
// Every newly added armory screen: prepare_armory, then `Armory` on its entity and, below it, the
// preview's picture (when there is one) and the full-window background.
void setup_armory(ecs::Commands commands, ecs::Query<ecs::Entity, ngui::NguiScreen&, ecs::Added<ngui::NguiScreen>> screens,
                  ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                  ecs::Option<ecs::Res<armory_preview::PreviewImage>> preview, ecs::Res<settings_ui::SettingsUiOptions> options);

// ---- View --------------------------------------------------------------------------------------

// The weapon equipped in a category: loadout.json's entry, else the default of 1..9, else none.
std::optional<std::string> equipped_in(const loadout::SavedLoadout& loadout, std::int32_t category);
// The catalogue's items of the category, in catalogue order.
std::vector<const std::pair<std::string, catalogue::Item>*> items_in_category(const Armory& armory);
// The weapon in focus: the selection, else the category's equipped weapon, else its first item.
std::optional<std::string> focus_of(const Armory& armory);

// The property panel's figures.
struct Properties {
    std::int32_t efficiency = 1;
    std::int32_t fire_rate = 0;
    std::int32_t capacity = 0;
    std::int32_t mobility = 0;
    bool operator==(const Properties&) const = default;
};
Properties weapon_properties(const catalogue::Item& item);
// "[ffffff]Common[-]" .. "[ff4f6e]Mythical[-]"; other rarities show Common's.
std::string rarity_text(std::int32_t rarity);
// A price through the 32-bit digit grouping, clamped to its range.
std::string price_text(std::int64_t price);
// The effects the weapon lists that the armory knows, three at most, in the weapon's order.
std::vector<const catalogue::EffectDef*> known_effects(const Armory& armory, const catalogue::Item& item);

// Draws the armory from its state when `refresh` is set, and names the weapon in focus to the
// preview.
void redraw_armory(ngui::NguiScreen& screen, Armory& armory, const assets::AssetServer& server,
                   armory_preview::PreviewWeapon& preview);
void refresh_armory_view(ecs::Query<ngui::NguiScreen&, Armory&> screens, ecs::Res<assets::AssetServer> server,
                         ecs::ResMut<armory_preview::PreviewWeapon> preview);

// ---- Actions -----------------------------------------------------------------------------------

// Where a purchase is kept, the loadout first: if the game dies between the two files the weapon
// is owned and no coin is gone. A loadout that cannot be saved undoes the purchase.
struct PurchaseFiles {
    bool (*save_loadout)(const loadout::SavedLoadout&) = loadout::save_loadout;
    void (*save_wallet)(const wallet::Wallet&) = wallet::save_wallet;
};

enum class Purchase : std::uint8_t { Nothing, TooExpensive, NotSaved, Bought };
// Buys the selected weapon into the selected slot; the toast text (if any) beside the outcome.
std::pair<Purchase, std::string> buy_selected(Armory& armory, wallet::Wallet& wallet, const PurchaseFiles& files = {});
// Equips the selected weapon when it is owned; true when it did.
bool equip_selected(Armory& armory);
// One click on the armory screen; true when it asks the preview to shoot.
struct ClickOutcome {
    bool shoot = false;
    std::optional<std::string> toast;
};
ClickOutcome armory_click(const ngui::NguiScreen& screen, Armory& armory, wallet::Wallet& wallet, const ngui::NguiClick& click);

ecs::Entity show_armory_toast(ecs::Commands& commands, std::string text);
void armory_clicks(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Query<Armory&, const ngui::NguiScreen&> screens,
                   ecs::Commands commands, ecs::ResMut<wallet::Wallet> wallet,
                   ecs::ResMut<armory_preview::PreviewShoot> shoot);

// ---- Wheel -------------------------------------------------------------------------------------

// A wheel movement in lines (positive away from the user) as the rows it scrolls: the whole rows
// it touches, down positive. 0 for no movement.
std::int64_t wheel_rows(float lines);

// The wheel scrolls every shown armory list without an open popup; a changed row asks for a
// refresh, which also applies the upper bound.
void scroll_armory_list(ecs::Res<window::MouseWheel> wheel,
                        ecs::Query<Armory&, const ecs::InheritedVisibility&> armories);

// The armory's systems in the lobby's Update: set-up, clicks, wheel and redraw in that order, the
// toasts' expiry beside them; PreviewWeapon and PreviewShoot reset for the lobby.
void add_armory_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "armory", .menu_scene = add_armory_systems};

}  // namespace armory
