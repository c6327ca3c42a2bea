// The armory's redraw: tabs, slots, the list of the selected category, and the weapon in focus
// with its price, properties, effects and effect popup.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "frontend/armory.hpp"
#include "ngui/node_methods.hpp"
#include "shell/digits.hpp"
#include "shell/engine.hpp"
#include "world/map_paths.hpp"

namespace armory {
namespace {

using ngui::Colour;
using ngui::NguiScreen;
using Entry = std::pair<std::string, catalogue::Item>;

// The colour is held twice because it is used in two ways: as hex digits inside label text and as
// floats for a cell's plate. The two need not match; Common has white text but a blue plate.
struct Rarity {
    std::string_view name;
    std::string_view text_colour;
    Colour background;
};
// The position in the table is the rarity number, 0 to 5, so rows cannot be reordered without
// changing what the catalogue's numbers mean.
constexpr std::array<Rarity, 6> RARITIES{{{"Common", "ffffff", {0.37f, 0.76f, 1.0f, 1.0f}},
                                          {"Uncommon", "5fe35f", {0.36f, 0.89f, 0.36f, 1.0f}},
                                          {"Rare", "37c8ff", {0.22f, 0.78f, 1.0f, 1.0f}},
                                          {"Epic", "c86bff", {0.78f, 0.42f, 1.0f, 1.0f}},
                                          {"Legendary", "ffd200", {1.0f, 0.82f, 0.0f, 1.0f}},
                                          {"Mythical", "ff4f6e", {1.0f, 0.31f, 0.43f, 1.0f}}}};

// Numbers outside the table fall back to Common instead of indexing past its end: 4 gives
// Legendary, while -1 and 7 both give Common.
const Rarity& rarity_of(std::int32_t rarity) { return RARITIES[rarity >= 1 && rarity <= 5 ? rarity : 0]; }

// These three tint the efficiency figure of the weapon in focus by how it compares with the
// equipped one.
constexpr Colour LOWER{1.0f, 0.25f, 0.2f, 1.0f};
constexpr Colour EQUAL{1.0f, 0.93f, 0.0f, 1.0f};
constexpr Colour HIGHER{0.3f, 1.0f, 0.2f, 1.0f};

// The order is the order of filling, not of the names: the second effect goes to EffectsLabel3 and
// the third to EffectsLabel5. With at most three effects, the last two labels stay hidden.
constexpr std::array EFFECT_LABELS{"EffectsLabel1", "EffectsLabel3", "EffectsLabel5", "EffectsLabel2", "EffectsLabel4"};
// By the number of effects shown (1..3), each label's place.
constexpr std::array<std::array<glm::vec2, 3>, 3> EFFECT_PLACES{{{{{21, 0}}},
                                                                 {{{-45, 0}, {87, 0}}},
                                                                 {{{-45, 13}, {87, 13}, {21, -12}}}}};
// Indexed by the number of effects less one. Each further effect raises the popup by 120, the same
// step that draw_popup uses between entries, so the two must change together.
constexpr std::array<glm::vec2, 3> HINT_PLACES{{{348, 204}, {348, 324}, {348, 444}}};

// The remainder gives the column and the whole quotient the row; y falls as rows go down. Cell 0
// is at (-327, 144.7), cell 1 at (-109.7, 144.7), and the first cell of the second row at (-327,
// -47.3).
glm::vec2 cell_place(std::size_t k) {
    return {static_cast<float>(k % CELLS_PER_ROW) * 217.3f - 327.0f, static_cast<float>(k / CELLS_PER_ROW) * -192.0f + 144.7f};
}

// std::round takes halves away from zero, so 2.5 becomes 3. A plain cast of a float too large for
// the integer would be undefined, hence the helper.
std::int32_t rounded(float value) { return core::saturating_cast<std::int32_t>(std::round(value)); }

std::optional<ngui::ImageHandle> weapon_icon(const assets::AssetServer& server, std::string_view id) {
    const auto path = map::asset_path_in("weapons", id, "icon.png");
    if (!path) return std::nullopt;
    return server.load<assets::Image>(*path);
}

// With no icon the node keeps the picture it already has.
void show_icon(NguiScreen& screen, std::size_t node, const std::optional<ngui::ImageHandle>& icon) {
    if (icon) ngui::set_image_once(screen, node, *icon);
}

// Gives null both for an absent id and for one that is not in the span, so callers can pass a
// narrower span to ask whether a weapon is within it. The pointer leads into armory.items and
// lasts as long as that vector is unchanged.
const Entry* find_entry(std::span<const Entry* const> entries, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    const auto found = std::ranges::find_if(entries, [&](const Entry* entry) { return entry->first == *id; });
    return found == entries.end() ? nullptr : *found;
}

// Tabs 1..6 show their grid only.
void draw_other_tab(NguiScreen& screen, const Armory& armory) {
    // Pressed is written for every child, not just the chosen one, so the mark left by an earlier
    // choice is cleared.
    if (const auto grid = ngui::find_node(screen, TABS[armory.tab].grid)) {
        const auto children = ngui::child_nodes(screen, *grid);
        for (std::size_t k = 0; k < children.size(); ++k) ngui::set_active_in(screen, children[k], "Pressed", k == armory.tab_cell);
    }
    // The weapon cells and panels belong to tab 0 and would otherwise stay as its last redraw left
    // them. Going back to tab 0 switches on again whatever that view needs.
    for (const std::size_t cell : armory.cells) ngui::set_active(screen, cell, false);
    ngui::set_active_of(screen, "Guns_Properties", false);
    ngui::set_active_of(screen, "Melee_Properties", false);
    for (const std::string_view path : {"PanelProperties (OFF)/Special", "Properties (OFF)/btn0/BtnEquip"})
        if (const auto node = ngui::find_by_path(screen, path)) ngui::set_active(screen, *node, false);
}

// Runs before either kind of tab is drawn. Writing both states for the whole table leaves a single
// button pressed and a single grid visible, whichever tab was open before.
void draw_tabs(NguiScreen& screen, const Armory& armory) {
    for (std::size_t tab = 0; tab < TABS.size(); ++tab) {
        if (const auto button = ngui::find_node(screen, TABS[tab].button))
            ngui::set_active_in(screen, *button, "PressedState", tab == armory.tab);
        if (const auto grid = ngui::find_node(screen, TABS[tab].grid)) ngui::set_active(screen, *grid, tab == armory.tab);
    }
    if (const auto none = ngui::find_by_path(screen, "ArmoryView/NoOffers")) ngui::set_active(screen, *none, armory.tab != 0);
    if (const auto right = ngui::find_by_path(screen, "Camera/Right (OFF)")) ngui::set_active(screen, *right, armory.tab == 0);
}

void draw_slots(NguiScreen& screen, const Armory& armory, const assets::AssetServer& server) {
    for (const Slot& slot : SLOTS) {
        const auto node = ngui::find_node(screen, slot.node);
        if (!node) continue;
        ngui::set_active_in(screen, *node, "Pressed", slot.category == armory.category);
        const auto weapon = equipped_in(armory.loadout, slot.category);
        // A saved or default weapon may have no catalogue entry, for instance when
        // armory_catalogue found no model for it. The slot is then drawn as empty.
        const bool present =
            weapon && std::ranges::any_of(armory.items, [&](const Entry& entry) { return entry.first == *weapon; });
        const auto icon = present ? weapon_icon(server, *weapon) : std::nullopt;
        for (const std::size_t child : ngui::child_nodes(screen, *node)) {
            const std::string& name = screen.nodes[child].name;
            // Names ending in " (1)" are the empty slot's picture and go on when no weapon is
            // present; their namesakes without the ending do the opposite. Other children are left
            // alone.
            if (name == "PrimaryIcon (1)" || name == "Texture (1)") ngui::set_active(screen, child, !present);
            if (name != "PrimaryIcon" && name != "Texture") continue;
            ngui::set_active(screen, child, present);
            if (present) show_icon(screen, child, icon);
        }
    }
}

// Cells are reused for other weapons as the list scrolls or the category changes, so each
// indicator is written in both its on and off state. A flag set only when true would linger from
// the previous weapon.
void draw_cell(NguiScreen& screen, const Armory& armory, std::size_t k, const Entry& entry,
               const std::optional<std::string>& equipped, const std::optional<std::string>& target,
               const assets::AssetServer& server) {
    const std::size_t cell = armory.cells[k];
    const auto& [id, item] = entry;
    ngui::set_active(screen, cell, true);
    ngui::set_offset(screen, cell, cell_place(k));
    if (const auto texture = ngui::find_descendant(screen, cell, "ItemTexture")) show_icon(screen, *texture, weapon_icon(server, id));
    const bool owned = is_owned(armory.loadout, id);
    // price_level is shown while the weapon is still to be bought: with a price_level of 12 the
    // label reads "Lvl. 12" before the purchase and "Lvl. 1" after it.
    ngui::set_text_in(screen, cell, "Level_Label_newbalance", fmt::format("Lvl. {}", owned ? 1 : item.price_level));
    if (const auto price = ngui::find_descendant(screen, cell, "GunPrice")) {
        ngui::set_active(screen, *price, !owned);
        ngui::set_text(screen, *price, price_text(item.price));
        ngui::set_active_in(screen, *price, "UpgradeArrow", false);
        ngui::set_active_in(screen, *price, "Coin", !item.in_gems);
        ngui::set_active_in(screen, *price, "Gem", item.in_gems);
    }
    if (const auto bg = ngui::find_descendant(screen, cell, "BGrare"); bg && screen.nodes[*bg].widget)
        ngui::set_color(screen, *bg, rarity_of(item.rarity).background);
    // Comparing an optional with a string is false when the optional is empty, so without an
    // equipped weapon no cell is marked. BoughtIndicator and EQUIPPED cannot both be on.
    const bool is_equipped = equipped == id;
    ngui::set_active_in(screen, cell, "BoughtIndicator", owned && !is_equipped);
    ngui::set_active_in(screen, cell, "SkinIndicator", armory.skin_ids.contains(id));
    ngui::set_active_in(screen, cell, "EQUIPPED", is_equipped);
    ngui::set_active_in(screen, cell, "SeceltionIndicator", target == id);
}

// Three outcomes: a weapon not owned gets the price box, one owned but not equipped gets BtnEquip,
// and the equipped one gets neither. With no target both stay hidden.
void draw_buttons(NguiScreen& screen, const Armory& armory, const std::optional<std::string>& target,
                  const std::optional<std::string>& equipped, const Entry* priced) {
    const bool owned = target && is_owned(armory.loadout, *target);
    if (const auto equip = ngui::find_by_path(screen, "btn0/BtnEquip")) ngui::set_active(screen, *equip, owned && target != equipped);
    if (const auto done = ngui::find_by_path(screen, "btn0/Equipped")) ngui::set_active(screen, *done, false);
    const auto box = ngui::find_by_path(screen, "Properties (OFF)/btn2");
    if (!box) return;
    ngui::set_active(screen, *box, target && !owned);
    // The box is switched as a whole above; here its children are narrowed to the price and the
    // buy button, whatever the layout had on.
    for (const std::size_t child : ngui::child_nodes(screen, *box)) {
        const std::string& name = screen.nodes[child].name;
        ngui::set_active(screen, child, name == "PriceContainer" || name == "BtnBuy");
    }
    const auto container = ngui::find_descendant(screen, *box, "PriceContainer");
    if (!container) return;
    const auto inner = ngui::child_nodes(screen, *container);
    if (inner.empty()) return;
    ngui::set_active(screen, inner.front(), true);
    // priced is null when the target has no entry in the category's list; the label then falls
    // back to a price of 0 in gold.
    const bool in_gems = priced && priced->second.in_gems;
    ngui::set_text_in(screen, inner.front(), "PriceInfoLabel", price_text(priced ? priced->second.price : 0));
    ngui::set_active_in(screen, inner.front(), "Gem", in_gems);
    ngui::set_active_in(screen, inner.front(), "Gold", !in_gems);
}

// Finds the first node whose full path ends with the suffix and gives the same text to the labels
// collected from it. The match is on plain characters, so the suffix includes a parent name to
// tell apart nodes that share a name.
void set_labels_by_suffix(NguiScreen& screen, std::size_t panel, std::string_view suffix, const std::string& text) {
    for (const std::size_t node : ngui::collect_descendants(screen, panel)) {
        if (!ngui::node_path(screen, node).ends_with(suffix)) continue;
        for (const std::size_t labelled : ngui::collect_descendants(screen, node))
            if (screen.nodes[labelled].label) ngui::set_text(screen, labelled, text);
        // Later nodes with the same ending are left untouched, so the order of collect_descendants
        // decides between them.
        return;
    }
}

// Expects at most three effects, as known_effects returns. An empty list still runs the loop,
// which hides the labels left from the previous weapon.
void draw_effects(NguiScreen& screen, const std::vector<const catalogue::EffectDef*>& effects) {
    const auto special = ngui::find_by_path(screen, "PanelProperties (OFF)/Special");
    if (!special) return;
    ngui::set_active(screen, *special, true);
    ngui::set_active_in(screen, *special, "DescriptionGadget", false);
    for (std::size_t j = 0; j < EFFECT_LABELS.size(); ++j) {
        const auto label = ngui::find_descendant(screen, *special, EFFECT_LABELS[j]);
        if (!label) continue;
        const bool shown = j < effects.size();
        ngui::set_active(screen, *label, shown);
        if (!shown) continue;
        ngui::set_text(screen, *label, ngui::localise(screen, effects[j]->title));
        // The row is chosen by the total and the column by the effect's own index. Of two effects
        // the second gets EFFECT_PLACES[1][1], (87, 0). The total is at least 1 here because j is
        // below it, so the subtraction cannot wrap.
        ngui::set_offset(screen, *label, EFFECT_PLACES[effects.size() - 1][j]);
        const auto below = ngui::collect_descendants(screen, *label);
        // The collected nodes may include the label itself, which must not be taken for its icon;
        // the first other node with a sprite is used.
        const auto icon = std::ranges::find_if(below, [&](std::size_t n) { return n != *label && screen.nodes[n].sprite; });
        if (icon != below.end()) ngui::set_sprite(screen, *icon, effects[j]->icon);
    }
}

// Fills one of two panels, guns or melee, and hides the other. A null shown hides both.
void draw_properties(NguiScreen& screen, const Armory& armory, const Entry* shown, const Entry* equipped) {
    if (!shown) {
        ngui::set_active_of(screen, "Guns_Properties", false);
        ngui::set_active_of(screen, "Melee_Properties", false);
        return;
    }
    const catalogue::Item& item = shown->second;
    ngui::set_active_of(screen, "Guns_Properties", !item.isMelee);
    ngui::set_active_of(screen, "Melee_Properties", item.isMelee);
    const auto panel = ngui::find_node(screen, item.isMelee ? "Melee_Properties" : "Guns_Properties");
    if (!panel) return;
    for (const std::size_t node : ngui::collect_descendants(screen, *panel))
        if (screen.nodes[node].name == "ArrowUp" || screen.nodes[node].name == "ArrowDown") ngui::set_active(screen, node, false);
    const Properties figures = weapon_properties(item);
    const std::string name = ngui::localise(screen, item.localizeWeaponKey);
    const std::string rarity = rarity_text(item.rarity);
    const auto number = [](std::int32_t n) { return std::to_string(n); };
    // The panels name their nodes differently, so the suffixes cannot be shared: melee mobility
    // sits under "Mobility/CapacityLabel", and there is no capacity figure to fill.
    if (item.isMelee) {
        set_labels_by_suffix(screen, *panel, "Melee_Properties/GunName", name);
        set_labels_by_suffix(screen, *panel, "Fire_Rate/FireRateMeleeLab", number(figures.fire_rate));
        set_labels_by_suffix(screen, *panel, "Mobility/CapacityLabel", number(figures.mobility));
        set_labels_by_suffix(screen, *panel, "Rarity/Label", rarity);
    } else {
        set_labels_by_suffix(screen, *panel, "Guns_Properties/GunName", name);
        set_labels_by_suffix(screen, *panel, "Fire_Rate/FireRateLabel", number(figures.fire_rate));
        set_labels_by_suffix(screen, *panel, "Capacity/CapacityLabel", number(figures.capacity));
        set_labels_by_suffix(screen, *panel, "Mobility/MobilityLabel", number(figures.mobility));
        // The spelling of the suffix has to equal the layout's node name; changing it here alone
        // would leave the label unfilled.
        set_labels_by_suffix(screen, *panel, "Rariry/Label", rarity);
    }
    set_labels_by_suffix(screen, *panel, "WeaponEfficiency/Count", number(figures.efficiency));
    // Stays at EQUAL when there is no equipped entry to compare with. Otherwise 120 against an
    // equipped 100 gives HIGHER, and 80 gives LOWER.
    Colour colour = EQUAL;
    if (equipped) {
        const std::int32_t theirs = weapon_properties(equipped->second).efficiency;
        colour = figures.efficiency < theirs ? LOWER : figures.efficiency > theirs ? HIGHER : EQUAL;
    }
    if (const auto efficiency = ngui::find_descendant(screen, *panel, "WeaponEfficiency"))
        for (const std::size_t node : ngui::collect_descendants(screen, *efficiency)) {
            const std::string& part = screen.nodes[node].name;
            if (part == "Icon" || part == "Label" || part == "Count") ngui::set_color(screen, node, colour);
        }
    draw_effects(screen, known_effects(armory, item));
}

// Opens when three things hold together: a weapon is shown, popup_open is set, and at least one of
// its effects is known. In other cases it is hidden, even if popup_open remains set.
void draw_popup(NguiScreen& screen, const Armory& armory, const Entry* shown) {
    const auto popup = ngui::find_by_path(screen, "PopupProperties_Hint (OFF)");
    if (!popup) return;
    const auto effects =
        shown && armory.popup_open ? known_effects(armory, shown->second) : std::vector<const catalogue::EffectDef*>{};
    ngui::set_active(screen, *popup, !effects.empty());
    // Past this point n is 1 to 3, which the lookup in HINT_PLACES relies on.
    if (effects.empty()) return;
    const std::size_t n = effects.size();
    ngui::set_offset_in(screen, *popup, "Hint_cont", HINT_PLACES[n - 1]);
    const auto grid = ngui::find_descendant(screen, *popup, "Grid");
    if (!grid) return;
    const auto entries = ngui::child_nodes(screen, *grid);
    for (std::size_t j = 0; j < entries.size(); ++j) {
        const std::size_t entry = entries[j];
        ngui::set_active(screen, entry, j < n);
        if (j >= n) continue;
        // Stacks the entries with the first effect on top: for three effects the heights are 240,
        // 120 and 0. A single effect sits at 0.
        ngui::set_offset(screen, entry, {0.0f, static_cast<float>(n - 1 - j) * 120.0f});
        if (const auto icon = ngui::find_descendant(screen, entry, "Perk_Icon")) ngui::set_sprite(screen, *icon, effects[j]->icon);
        ngui::set_text_in(screen, entry, "Title_Label", ngui::localise(screen, effects[j]->title));
        // An effect without a description writes an empty string, which clears the text of
        // whichever effect used this entry before.
        ngui::set_text_in(screen, entry, "Description_Label",
                          effects[j]->desc ? ngui::localise(screen, *effects[j]->desc) : std::string());
    }
}

}  // namespace

// A saved choice wins over the default. Categories count from 1 and the defaults from 0, so
// category 1 reads DEFAULT_WEAPONS[0]; a category outside the table with nothing saved gives
// nullopt.
std::optional<std::string> equipped_in(const loadout::SavedLoadout& loadout, std::int32_t category) {
    if (const auto entry = loadout.equipped.find(category); entry != loadout.equipped.end()) return entry->second;
    if (category >= 1 && category <= static_cast<std::int32_t>(DEFAULT_WEAPONS.size()))
        return std::string(DEFAULT_WEAPONS[static_cast<std::size_t>(category - 1)]);
    return std::nullopt;
}

// Keeps the order of armory.items, which is rarity and then weapon number. The result holds
// pointers into that vector, so it must not outlive a change to it.
std::vector<const Entry*> items_in_category(const Armory& armory) {
    std::vector<const Entry*> visible;
    for (const Entry& entry : armory.items)
        if (entry.second.categoryNabor == armory.category) visible.push_back(&entry);
    return visible;
}

// Tries the player's selection, then the equipped weapon, then the first in the list. The first
// two are not checked against the category's entries, so callers must cope with an id that
// find_entry does not find.
std::optional<std::string> focus_of(const Armory& armory) {
    if (armory.selected) return armory.selected;
    if (auto equipped = equipped_in(armory.loadout, armory.category)) return equipped;
    const auto visible = items_in_category(armory);
    if (!visible.empty()) return visible.front()->first;
    return std::nullopt;
}

// Turns catalogue data into the whole numbers on the panel. Efficiency is the first dps value,
// multiplied by the pellet count for a shotgun: 12.4 with 8 shots is 99.2, shown as 99. The result
// is at least 1, but an empty dpses leaves the field at its default.
Properties weapon_properties(const catalogue::Item& item) {
    Properties figures;
    if (!item.dpses.empty()) {
        const float shots = item.isShotGun ? static_cast<float>(std::max(item.countShots, 1)) : 1.0f;
        figures.efficiency = std::max(rounded(item.dpses.front() * shots), 1);
    }
    const auto& shop = item.shop;
    // A figure present in item.shop wins over one from the item's own fields. Both the shop block
    // and the value within it may be absent, so both are tested.
    figures.fire_rate = shop && shop->SR ? rounded(*shop->SR) : item.fireRateShop;
    figures.capacity = shop && shop->A ? rounded(*shop->A) : item.ammoInClip;
    // Without a shop figure, a speedModifier of 1.0 gives 50 and 1.1 gives 80; 1.2 would give 110
    // and is held at 100. The clamp covers this fallback and not the shop's own number.
    figures.mobility = shop && shop->SM ? rounded(*shop->SM) : std::clamp(rounded((item.speedModifier - 1.0f) * 300.0f + 50.0f), 0, 100);
    return figures;
}

// Uses NGUI's inline colour codes: rarity 4 gives "[ffd200]Legendary[-]", where [-] ends the
// colour.
std::string rarity_text(std::int32_t rarity) {
    const Rarity& row = rarity_of(rarity);
    return fmt::format("[{}]{}[-]", row.text_colour, row.name);
}

// The clamp has to come before the cast to 32 bits: a price of 3000000000 is shown as 2147483647
// instead of wrapping to a negative number.
std::string price_text(std::int64_t price) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    return digits::group_digits(static_cast<std::int32_t>(std::clamp(price, lowest, highest)));
}

// Unknown numbers are skipped and do not use up a place: of 4, 99 and 7 with 99 undefined, the
// result is 4 and 7. The limit of three matches EFFECT_PLACES and HINT_PLACES, which would have to
// grow with it. The pointers lead into armory.effects.
std::vector<const catalogue::EffectDef*> known_effects(const Armory& armory, const catalogue::Item& item) {
    std::vector<const catalogue::EffectDef*> effects;
    for (const std::int32_t number : item.InShopEffects) {
        if (effects.size() == 3) break;
        if (const auto found = armory.effects.find(number); found != armory.effects.end()) effects.push_back(&found->second);
    }
    return effects;
}

void redraw_armory(NguiScreen& screen, Armory& armory, const assets::AssetServer& server,
                   armory_preview::PreviewWeapon& preview) {
    draw_tabs(screen, armory);
    // Leaving here keeps scroll_row, shown_ids and the preview weapon as the last weapon redraw
    // set them.
    if (armory.tab != 0) return draw_other_tab(screen, armory);
    draw_slots(screen, armory, server);

    const auto visible = items_in_category(armory);
    // Rounds up so that a part-filled last row counts as a row; an empty category gives 0.
    const std::uint64_t rows = (visible.size() + CELLS_PER_ROW - 1) / CELLS_PER_ROW;
    // The furthest start leaves four rows in view: with 6 rows it is row 2, showing rows 2 to 5.
    // The test on rows matters because the subtraction is unsigned and would wrap for fewer than
    // four. The clamped value is stored back, so scrolling resumes from there.
    armory.scroll_row = std::min<std::uint64_t>(armory.scroll_row, rows > 3 ? rows - 4 : 0);
    quill::log::debug("armory: category {}, {} weapons in {} rows, showing from row {}", armory.category, visible.size(), rows,
                      armory.scroll_row);
    // The start is capped at the list's size because subspan past the end is undefined. The span
    // runs on to the end of the category, beyond what the cells can hold.
    const std::span<const Entry* const> from_row =
        std::span(visible).subspan(std::min<std::size_t>(visible.size(), armory.scroll_row * CELLS_PER_ROW));
    // Rebuilt to follow the cells: shown_ids[k] is the weapon drawn in cell k, and it stops at
    // CELL_COUNT even if more weapons follow.
    armory.shown_ids.clear();
    for (const Entry* entry : from_row.first(std::min(from_row.size(), CELL_COUNT))) armory.shown_ids.push_back(entry->first);

    const auto target = focus_of(armory);
    const auto equipped = equipped_in(armory.loadout, armory.category);
    for (std::size_t k = 0; k < armory.cells.size(); ++k) {
        if (k < from_row.size())
            draw_cell(screen, armory, k, *from_row[k], equipped, target, server);
        else
            ngui::set_active(screen, armory.cells[k], false);
    }
    // Follows the focus even when the weapon is scrolled out of view, and becomes empty when there
    // is no focus.
    preview.wanted = target;
    // The price comes from the whole category, so a focus scrolled out of sight still shows what it costs.
    draw_buttons(screen, armory, target, equipped, find_entry(visible, target));
    // Searched from the first visible row onward, unlike the price: a focus in a row above it
    // gives null, which hides the property panels and the popup.
    const Entry* shown = find_entry(from_row, target);
    draw_properties(screen, armory, shown, find_entry(from_row, equipped));
    draw_popup(screen, armory, shown);
}

// Changes to an Armory become visible through its refresh flag, so code that alters the selection,
// tab or loadout must set it.
void refresh_armory_view(ecs::Query<NguiScreen&, Armory&> screens, ecs::Res<assets::AssetServer> server,
                         ecs::ResMut<armory_preview::PreviewWeapon> preview) {
    for (auto [screen, armory] : screens) {
        if (!armory.read().refresh) continue;
        // Clearing the flag makes one request cost one redraw instead of one on each run.
        armory->refresh = false;
        redraw_armory(*screen, *armory, *server, *preview);
    }
}

}  // namespace armory
