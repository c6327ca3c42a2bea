// The armory's set-up: the shop layout adapted once it loads, its item cells, the catalogue and
// the two pictures behind the layout.
#include <algorithm>
#include <array>

#include "engine/core/numbers.hpp"
#include "engine/ui/ui.hpp"
#include "frontend/armory.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"
#include "world/map_paths.hpp"

namespace armory {
namespace {

using ngui::NguiScreen;

constexpr std::string_view WEAPONS_FOLDER = "weapons";
constexpr std::string_view CELL_TEMPLATE = "ArmoryCell(Clone)";
constexpr std::string_view BACKGROUND = "ui/armory/textures/armory_bg.png";

// adapt_layout switches these off before it switches SHOWN_PANELS on, so a node reached from both
// lists would end up visible. The strings must match the layout's own node names, "(OFF)" and odd
// spellings included.
constexpr std::array HIDDEN_PANELS{"Camera/Center/Panel",
                                   "ArmoryView/ArmorNode",
                                   "ArmoryView/BtnTry",
                                   "Table/0_CratesInStorage",
                                   "Table/2_CratesNotInStorage",
                                   "Camera/Bottom/Container",
                                   "ArmoryView/Slider",
                                   "Properties (OFF)/btn0/EggButtons_ShopNGUI",
                                   "Properties (OFF)/btn1",
                                   "Properties (OFF)/ReturnEveryDay"};
// These are starting states, not lasting ones: draw_tabs sets Camera/Right (OFF) again at a
// redraw, and adapt_effect_nodes, which runs after this list, switches the effect popup off.
constexpr std::array SHOWN_PANELS{"ContainerGrid/GridCategoriesWeapons",      "Camera/Right (OFF)",
                                  "ClipPropertiesPanel/PanelProperties (OFF)", "ArmoryView/Properties (OFF)",
                                  "ObjectForCenter/BankButton",                "Right (OFF)/PopupProperties_Hint (OFF)"};
// Compared as whole names in adapt_tab_icons, so an icon node called anything else keeps the state
// the layout gave it.
constexpr std::array TAB_ICONS{"icon_Graffiti", "PrimaryIcon", "Texture"};
constexpr std::array HIDDEN_EGG_LABELS{"ArsenalNestButton/Holder/EggIsReadyLabel", "ArsenalNestButton/Holder/TimerUI"};
constexpr std::array POPUP_TITLES{"Title_Label", "Title_Label (1)", "Title_Label (2)"};

// A path that finds no node is passed over silently, so one stale entry in the lists above does
// not stop the rest of the set-up.
void show_by_path(NguiScreen& screen, std::string_view path, bool shown) {
    if (const auto node = ngui::find_by_path(screen, path)) ngui::set_active(screen, *node, shown);
}

void move_by_path(NguiScreen& screen, std::string_view path, glm::vec2 position) {
    if (const auto node = ngui::find_by_path(screen, path)) ngui::set_offset(screen, *node, position);
}

void clickable_named(NguiScreen& screen, std::string_view name) {
    if (const auto node = ngui::find_node(screen, name)) ngui::make_clickable(screen, *node);
}

// Prepares the nodes that draw_effects and draw_popup fill later. The popup starts hidden and
// comes up once popup_open is set and the weapon in focus has known effects.
void adapt_effect_nodes(NguiScreen& screen) {
    if (const auto special = ngui::find_by_path(screen, "PanelProperties (OFF)/Special"))
        for (const std::size_t node : ngui::collect_descendants(screen, *special)) {
            const std::string& name = screen.nodes[node].name;
            if (name.starts_with("EffectsLabel") || name == "PopupProperties_Btn") ngui::make_clickable(screen, node);
        }
    const auto popup = ngui::find_by_path(screen, "PopupProperties_Hint (OFF)");
    // The label work above does not need the popup, which is why it comes before this exit.
    if (!popup) return;
    ngui::set_active(screen, *popup, false);
    if (const auto darken = ngui::find_descendant(screen, *popup, "Darken")) ngui::make_backdrop_button(screen, *darken);
    const std::string title = ngui::localise(screen, "Key_10691");
    for (const std::string_view name : POPUP_TITLES) ngui::set_text_in(screen, *popup, name, title);
    ngui::set_text_in(screen, *popup, "Label_close", ngui::localise(screen, "Key_2380"));
}

// Within a tab button, the icons named in TAB_ICONS stay on under the SkinsCategory child and go
// off under its siblings. A Texture node below another category is hidden, for example, while
// PrimaryIcon below SkinsCategory is shown.
void adapt_tab_icons(NguiScreen& screen) {
    // Starts at 1 because tab 0 is the weapon list, whose slot icons draw_slots switches at a
    // redraw.
    for (std::size_t tab = 1; tab < TABS.size(); ++tab) {
        const auto button = ngui::find_node(screen, TABS[tab].button);
        if (!button) continue;
        for (const std::size_t child : ngui::child_nodes(screen, *button)) {
            const bool skins = screen.nodes[child].name == "SkinsCategory";
            for (const std::size_t icon : ngui::child_nodes(screen, child))
                if (std::ranges::find(TAB_ICONS, screen.nodes[icon].name) != TAB_ICONS.end())
                    ngui::set_active(screen, icon, skins);
        }
    }
}

void adapt_layout(NguiScreen& screen) {
    for (const std::string_view path : HIDDEN_PANELS) show_by_path(screen, path, false);
    for (const std::string_view path : SHOWN_PANELS) show_by_path(screen, path, true);
    for (const Slot& slot : SLOTS) clickable_named(screen, slot.node);
    clickable_named(screen, "BtnShoot");
    adapt_effect_nodes(screen);
    if (const auto equip_box = ngui::find_by_path(screen, "Properties (OFF)/btn0")) {
        // NGUI anchors place a widget relative to their targets, so they are dropped first;
        // otherwise they could override the fixed offset set next.
        ngui::drop_anchors(screen, *equip_box);
        ngui::set_offset(screen, *equip_box, {900.0f, -307.0f});
    }
    move_by_path(screen, "BankShopViewPrefab(Clone)/ObjectForCenter", {-72.7f, 0.0f});
    adapt_tab_icons(screen);
    if (const auto craft = ngui::find_node(screen, "GridCategoriesCraft")) ngui::set_offset(screen, *craft, {-88.0f, 0.0f});
    if (const auto icon = ngui::find_by_path(screen, "SkinsCategory/PrimaryIcon")) {
        ngui::set_size(screen, *icon, {64.0f, 64.0f});
        ngui::set_offset(screen, *icon, {0.0f, 6.0f});
    }
    for (const std::string_view path : HIDDEN_EGG_LABELS) show_by_path(screen, path, false);
    // The order of a grid's children matters later: draw_other_tab compares their index with
    // tab_cell to decide which one looks pressed.
    for (const Tab& tab : TABS) {
        clickable_named(screen, tab.button);
        if (const auto grid = ngui::find_node(screen, tab.grid))
            for (const std::size_t child : ngui::child_nodes(screen, *grid)) ngui::make_clickable(screen, child);
    }
    // The level is a fixed "1", not read from the saved loadout, in line with the "Lvl. 1" that
    // draw_cell gives owned weapons.
    if (const auto level = ngui::find_by_path(screen, "ExpProgressMiniView/Deafault/icon_Star/Label_Lvl"))
        ngui::set_text_str(screen, *level, "1");
    show_by_path(screen, "ExpProgressMiniView/MaxLevel", false);
}

// Returns either CELL_COUNT clones or, when the template is absent, an empty list. The redraw
// loops over the cells it is given, so the empty list draws no weapons but breaks nothing else.
std::vector<std::size_t> clone_cells(NguiScreen& screen) {
    const auto cell_template = ngui::find_node(screen, CELL_TEMPLATE);
    if (!cell_template) return {};
    // The template is a pattern and never holds a weapon, so it is hidden for good. Its clones do
    // not depend on this state: a redraw of the weapon tab switches each of them on or off.
    ngui::set_active(screen, *cell_template, false);
    std::vector<std::size_t> cells;
    for (std::size_t k = 0; k < CELL_COUNT; ++k) {
        const std::size_t cell = ngui::clone_node(screen, *cell_template);
        ngui::make_clickable(screen, cell);
        ngui::set_scale(screen, cell, {1.2f, 1.2f});
        // Blink is not touched again after this, whereas SeceltionIndicator is rewritten by
        // draw_cell whenever the cell is filled.
        ngui::set_active_in(screen, cell, "Blink", false);
        ngui::set_active_in(screen, cell, "SeceltionIndicator", false);
        ngui::set_active_in(screen, cell, "Level_Label_newbalance", true);
        // The colour belongs to the widget, so a Bg node without one is skipped. Full white at 0.2
        // alpha leaves the plate faint; the rarity colour goes on BGrare instead.
        if (const auto bg = ngui::find_descendant(screen, cell, "Bg"); bg && screen.nodes[*bg].widget)
            ngui::set_color(screen, *bg, {1.0f, 1.0f, 1.0f, 0.2f});
        cells.push_back(cell);
    }
    return cells;
}

// The picture becomes a child of the screen entity, while its global depth, not its place among
// the children, decides what it is drawn behind.
void spawn_picture(ecs::Commands& commands, ecs::Entity screen, std::string name, ngui::ImageHandle image, ui::Node node,
                   int z) {
    const auto picture = commands.spawn(ecs::Name{std::move(name)}, node, ui::ImageNode{.image = std::move(image)},
                                        ui::GlobalZIndex{z}, ui::PassThrough{});
    commands.set_parent(picture, screen);
}

}  // namespace

// Any one of three grounds is enough: the unlock_all switch, a place among the starter weapons, or
// an entry in the saved list. Starter weapons therefore count as owned even with an empty save.
bool is_owned(const loadout::SavedLoadout& loadout, std::string_view id) {
    return loadout.unlock_all || std::ranges::find(STARTER_WEAPONS, id) != STARTER_WEAPONS.end() ||
           std::ranges::find(loadout.owned, id) != loadout.owned.end();
}

// A weapon without a model file is left out of the catalogue, and so out of the list and the slots
// too.
bool armory_has_model(const std::filesystem::path& data_dir, std::string_view id) {
    const auto path = map::data_path_in(data_dir, WEAPONS_FOLDER, id, "weapon.gltf");
    std::error_code error;
    // The error_code form of status reports failure without throwing. Since && runs left to right,
    // error is read after status has filled it, and a file that cannot be queried counts as having
    // no model.
    return path && std::filesystem::status(*path, error).type() != std::filesystem::file_type::not_found && !error;
}

// Pairs compare by rarity first, then by number, so {2, 15} comes before {3, 1}. An id whose
// number does not parse gets the largest value and goes to the end of its rarity, as {2,
// 4294967295}.
std::pair<std::int32_t, std::uint32_t> weapon_sort_key(std::string_view id, const catalogue::Item& item) {
    const auto number = core::parse_u32(balance::weapon_number(id));
    return {item.rarity, number.value_or(std::numeric_limits<std::uint32_t>::max())};
}

std::vector<std::pair<std::string, catalogue::Item>> armory_catalogue(const std::filesystem::path& data_dir) {
    std::vector<std::pair<std::string, catalogue::Item>> items;
    // The id is copied and the item moved, so no item's data is duplicated on the way into the
    // list.
    for (auto& [id, item] : catalogue::load_items(data_dir))
        if (armory_has_model(data_dir, id)) items.emplace_back(id, std::move(item));
    // Items with equal keys, such as two of one rarity without a number, keep the order in which
    // load_items gave them.
    std::ranges::stable_sort(items, {}, [](const auto& entry) { return weapon_sort_key(entry.first, entry.second); });
    // Balance comes after filtering and sorting: it is applied to the kept weapons alone, and
    // nothing it changes can move an item in the list.
    const auto balance = balance::load_view<balance::Balance>(data_dir);
    for (auto& [id, item] : items) catalogue::apply_balance(balance, id, item);
    return items;
}

Armory prepare_armory(NguiScreen& screen, const std::filesystem::path& data_dir, const assets::AssetServer& server,
                      std::uint64_t scroll_row) {
    adapt_layout(screen);
    Armory armory;
    armory.cells = clone_cells(screen);
    armory.items = armory_catalogue(data_dir);
    // Asks for the icons at set-up so that loading can begin before a cell needs them; weapon_icon
    // later asks for the same paths.
    for (const auto& entry : armory.items)
        if (const auto icon = map::asset_path_in(WEAPONS_FOLDER, entry.first, "icon.png"))
            (void)server.load<assets::Image>(*icon);
    armory.loadout = loadout::load_loadout();
    armory.effects = catalogue::load_effects(data_dir);
    // May be beyond the end of the list; redraw_armory clamps it against the number of rows before
    // using it.
    armory.scroll_row = scroll_row;
    armory.skin_ids = catalogue::load_skin_ids(data_dir);
    return armory;
}

// The Added filter picks up a screen when its NguiScreen arrives, so the cells are cloned once per
// screen and not on each run.
void setup_armory(ecs::Commands commands, ecs::Query<ecs::Entity, NguiScreen&, ecs::Added<NguiScreen>> screens,
                  ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                  ecs::Option<ecs::Res<armory_preview::PreviewImage>> preview, ecs::Res<settings_ui::SettingsUiOptions> options) {
    for (auto [entity, screen] : screens) {
        // The empty test must come first, as nodes[0] does not exist on an empty screen. Other
        // layouts are turned away here by their root name.
        if (screen.read().nodes.empty() || screen.read().nodes[0].name != ROOT_NODE) continue;
        commands.insert(entity, prepare_armory(*screen, data_dir->path, *server, options->list_scroll));
        // Without a preview image the armory still gets its background. The character starts 75
        // percent across and is 25 percent wide, so it ends at the right edge; 8.33 percent is
        // left free above and below.
        if (preview)
            spawn_picture(commands, entity, "armory character", (*preview).image,
                          ui::Node{ui::percent(75), ui::percent(8.333333f), ui::percent(25), ui::percent(83.33334f)}, -500);
        // Depth -1000 against the character's -500 keeps the background behind, although it is
        // spawned second.
        spawn_picture(commands, entity, "armory background", server->load<assets::Image>(std::string(BACKGROUND)),
                      ui::Node{ui::px(0), ui::px(0), ui::percent(100), ui::percent(100)}, -1000);
    }
}

}  // namespace armory
