// The plain HUD's tree, its texts and the arrangement of its panels.
#include "hud/plain_hud.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "frontend/menu_scene.hpp"
#include "engine/ui/text.hpp"
#include "match/frame_phases.hpp"
#include "player/player_audio.hpp"
#include "shell/digits.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace plain_hud {
namespace {

using Corner = Panel::Corner;

constexpr glm::vec4 PANEL_BACK{0.0f, 0.0f, 0.0f, 0.45f};
constexpr glm::vec4 CURRENT_SLOT{0.2f, 0.75f, 0.2f, 0.85f};
constexpr glm::vec4 WHITE{1.0f};
// Gap in pixels between the panels hung from a bottom corner or the bottom centre and the edges of
// their parent; TopCentre does not use it.
constexpr float EDGE = 20.0f;
constexpr float SLOT_SIDE = 40.0f;
constexpr std::string_view UNSTARTED_WAVE_SIZE = "45";

ui::Text text(std::string value, float size, glm::vec4 colour = WHITE) {
    return ui::Text{std::move(value), std::filesystem::path(menu::MENU_FONT), size, colour};
}

// Each child gets PlainNode because HudBoxes selects by it: a node spawned without it would be
// neither measured nor placed by arrange_plain_hud.
ecs::Entity child(ecs::Commands& commands, ecs::Entity parent, auto&&... components) {
    const ecs::Entity entity = commands.spawn(PlainNode{}, ui::PassThrough{}, std::forward<decltype(components)>(components)...);
    commands.set_parent(entity, parent);
    return entity;
}

constexpr Panel STATUS_PANEL{Corner::BottomLeft, {14.0f, 10.0f}, 12.0f, std::nullopt};

// The node of a panel of the size, hung from its corner of the parent's box.
ui::Node hung(const ui::Node& now, Corner corner, glm::vec2 size) {
    // Starts from the current node, so fields not set below, such as display, keep their values.
    ui::Node node = now;
    node.width = ui::px(size.x);
    node.height = ui::px(size.y);
    switch (corner) {
        // A top of 100% puts the box just under its parent, and the negative margin pulls it back
        // up: a box 50 px high gets -70 and ends 20 px above the bottom.
        case Corner::BottomLeft: node.left = ui::px(EDGE); node.top = ui::percent(100); node.margin_top = ui::px(-EDGE - size.y); break;
        case Corner::BottomRight:
            node.left = ui::percent(100); node.margin_left = ui::px(-EDGE - size.x);
            node.top = ui::percent(100); node.margin_top = ui::px(-EDGE - size.y);
            break;
        case Corner::BottomCentre:
            node.left = ui::percent(50); node.margin_left = ui::px(-size.x / 2.0f);
            node.top = ui::percent(100); node.margin_top = ui::px(-EDGE - size.y);
            break;
        // The top is left alone here; the distance from the screen's edge comes from the ArenaBox
        // around the panel.
        case Corner::TopCentre: node.left = ui::percent(50); node.margin_left = ui::px(-size.x / 2.0f); break;
        // A slot only gets its size here. Its left and top are written when the row that holds it
        // is arranged.
        case Corner::Inline: break;
    }
    return node;
}

}  // namespace

// The clamp turns negative health into 0% and anything above full into 100%. Rounding to whole
// numbers means a living player with 0.4% left also reads 0%.
std::string health_text(float health) {
    const float percent = std::clamp(health / player::FULL_HEALTH, 0.0f, 1.0f) * 100.0f;
    return fmt::format("{:.0f}%", percent);
}

// The melee test comes before the reload test, so a melee weapon shows no text even while
// reload_timer is running.
std::string ammo_text(const weapons::ActiveLoadout& loadout) {
    const weapons::WeaponSlot* slot = loadout.current_slot();
    if (!slot || slot->def.isMelee) return {};
    if (loadout.reload_timer > 0.0f) return "Reloading";
    return fmt::format("{} / {}", slot->clip, slot->reserve);
}

// Before the first wave (wave 0) the line reads Wave 1 with UNSTARTED_WAVE_SIZE zombies, and
// wave.zombies is ignored.
std::string arena_text(std::int32_t score, const bots::Wave& wave) {
    return fmt::format("Score {}    Wave {}    Zombies {}", digits::group_digits(score), std::max(wave.wave, 1u),
                       wave.wave == 0 ? std::string(UNSTARTED_WAVE_SIZE) : std::to_string(wave.zombies));
}

void spawn_plain_hud(ecs::Commands commands, ecs::Res<paths::DataDir> data_dir) {
    std::error_code error;
    // The plain HUD is skipped only when the lookup succeeds and finds the layout. A missing file,
    // or an error while looking, goes on to spawn it.
    if (std::filesystem::status(data_dir->path / "ui/ingame/ui.json", error).type() != std::filesystem::file_type::not_found &&
        !error)
        return;  // the exported HUD takes its place
    // The root fills the screen, so the percentages in hung() refer to the whole screen. It has no
    // Panel, so the arrangement leaves its node alone.
    const auto root = commands.spawn(PlainHud{}, PlainNode{}, ui::Node{.width = ui::percent(100), .height = ui::percent(100)},
                                     ui::PassThrough{}, ecs::Visibility::Inherited);
    const auto health = child(commands, root, ui::Node{}, ui::BackgroundColor{PANEL_BACK}, STATUS_PANEL);
    child(commands, health, ui::Node{}, text("+", 30.0f, {1.0f, 0.3f, 0.3f, 1.0f}));
    // The bar has neither text nor Panel, so size_of takes its size from these pixel values; they
    // must stay in pixels.
    const auto bar = child(commands, health, ui::Node{.width = ui::px(220), .height = ui::px(18)},
                           ui::BackgroundColor{{0.3f, 0.05f, 0.05f, 0.8f}});
    // The fill hangs under the bar, not the panel, so it takes no place in the row, and its
    // percentage width is a share of the bar.
    child(commands, bar, HealthFill{}, ui::Node{.width = ui::percent(100), .height = ui::percent(100)},
          ui::BackgroundColor{{0.85f, 0.15f, 0.15f, 1.0f}});
    child(commands, health, HealthLabel{}, ui::Node{}, text("100", 26.0f));
    Panel ammo = STATUS_PANEL;
    ammo.corner = Corner::BottomRight;
    const auto ammo_panel = child(commands, root, ui::Node{}, ui::BackgroundColor{PANEL_BACK}, ammo);
    child(commands, ammo_panel, AmmoLabel{}, ui::Node{}, text("", 30.0f));
    const auto row = child(commands, root, ui::Node{}, Panel{Corner::BottomCentre, {0.0f, 0.0f}, 6.0f, std::nullopt});
    // All the slot boxes are spawned up front and start undisplayed; update_plain_hud then only
    // switches display. A weapon past SLOT_COUNT has no box.
    for (std::uint32_t i = 0; i < SLOT_COUNT; ++i) {
        const auto slot = child(commands, row, Slot{i},
                                ui::Node{.width = ui::px(SLOT_SIDE), .height = ui::px(SLOT_SIDE), .display = ui::Display::None},
                                ui::BackgroundColor{PANEL_BACK},
                                Panel{Corner::Inline, {0.0f, 0.0f}, 0.0f, glm::vec2(SLOT_SIDE)});
        child(commands, slot, ui::Node{}, text(std::to_string(i + 1), 20.0f));
    }
    // A strip across the full width, so that 50% in hung() is the middle of the screen. Its own
    // visibility lets the arena line be hidden apart from the rest of the HUD.
    const auto arena = child(commands, root, ArenaBox{}, ui::Node{.top = ui::px(16), .width = ui::percent(100)},
                             ecs::Visibility::Inherited);
    const auto box = child(commands, arena, ui::Node{}, ui::BackgroundColor{PANEL_BACK},
                           Panel{Corner::TopCentre, {18.0f, 8.0f}, 0.0f, std::nullopt});
    child(commands, box, ArenaLabel{}, ui::Node{}, text("", 24.0f));
}

void update_plain_hud(ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout, ecs::Option<ecs::Res<player::PlayerState>> player,
                      ecs::Option<ecs::Res<bots::Wave>> wave, ecs::Res<results::MatchOver> over,
                      ecs::Res<ingame_ui::HudHidden> hidden, ecs::Res<launch::LaunchOptions> options,
                      ecs::Query<ecs::Visibility&, ecs::With<PlainHud>> roots,
                      ecs::Query<ecs::Visibility&, ecs::With<ArenaBox>> arena_boxes,
                      ecs::Query<ui::Node&, ecs::With<HealthFill>> fills,
                      ecs::Query<ui::Text&, ecs::Without<ArenaLabel>, ecs::With<HealthLabel>> health_labels,
                      ecs::Query<ui::Text&, ecs::With<AmmoLabel>> ammo_labels,
                      ecs::Query<ui::Text&, ecs::With<ArenaLabel>> arena_labels,
                      ecs::Query<const Slot&, ui::Node&, ui::BackgroundColor&> slots) {
    const player::PlayerState state = player ? *player : player::PlayerState{};
    // The negated comparison also hides the HUD when health is NaN, which a plain test for zero or
    // less would miss.
    const bool hide = !(state.health > 0.0f) || over->over || hidden->hidden;
    for (auto [visibility] : roots) ecs::set_if_neq(visibility, hide ? ecs::Visibility::Hidden : ecs::Visibility::Inherited);
    const float fraction = std::clamp(state.health / player::FULL_HEALTH, 0.0f, 1.0f);
    for (auto [node] : fills) {
        ui::Node wanted = node.read();
        wanted.width = ui::percent(fraction * 100.0f);
        ecs::set_if_neq(node, wanted);
    }
    // Compares before writing, so a label whose text is unchanged is not touched.
    const auto set_text = [](auto& texts, const std::string& value) {
        for (auto [label] : texts)
            if (label.read().value != value) label->value = value;
    };
    set_text(health_labels, health_text(state.health));
    // Stands in when the match has no loadout resource, so the code below needs no null checks.
    const weapons::ActiveLoadout none;
    const weapons::ActiveLoadout& weapons = loadout ? *loadout : none;
    set_text(ammo_labels, ammo_text(weapons));
    for (auto [slot, node, background] : slots) {
        const std::uint32_t i = slot.index;
        ui::Node wanted = node.read();
        // Slots are filled from the left: with three weapons, indices 0 to 2 are shown and the
        // others leave the row, which arrange_plain_hud then narrows.
        wanted.display = i < weapons.slots.size() ? ui::Display::Shown : ui::Display::None;
        ecs::set_if_neq(node, wanted);
        const glm::vec4 colour = i == weapons.current ? CURRENT_SLOT : PANEL_BACK;
        if (background.read().srgb != colour) background->srgb = colour;
    }
    const bool arena = !options->nobots && !player::is_team_fight(*options);
    for (auto [visibility] : arena_boxes)
        ecs::set_if_neq(visibility, arena ? ecs::Visibility::Inherited : ecs::Visibility::Hidden);
    // Without a wave resource the label keeps its last text.
    if (arena && wave) set_text(arena_labels, arena_text(state.score, *wave));
}

// The key joins every label's text and one sign per panel, + for shown and - for undisplayed, and
// the layout runs only when it differs from the last one. A change of font size, padding or gap
// alone does not alter the key and so would not trigger a new layout.
void arrange_plain_hud(HudBoxes boxes, ecs::Local<std::string> arranged, ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts) {
    std::string key;
    for (auto [entity, node, label, panel, children] : boxes) {
        if (label) key += label->value + '\n';
        if (panel) key += node.read().display == ui::Display::None ? '-' : '+';
    }
    // When the plain HUD was not spawned there are no boxes, the key stays empty and the system
    // stops here before creating a font library.
    if (key == *arranged) return;
    *arranged = std::move(key);
    if (!*fonts) *fonts = std::make_shared<ui::FontLibrary>();

    // Sizes first, inner boxes before the rows that hold them; then every box is placed.
    std::map<ecs::Entity, glm::vec2> sizes;
    // The lambda takes itself as a parameter because it cannot name itself to recurse. Results are
    // kept in sizes, so each box is measured once per layout whichever order the query yields.
    const auto size_of = [&](auto&& self, ecs::Entity entity) -> glm::vec2 {
        if (const auto known = sizes.find(entity); known != sizes.end()) return known->second;
        const auto found = boxes.get(entity);
        if (!found) return glm::vec2(0.0f);
        const auto& [e, node, label, panel, children] = *found;
        // The raw numbers are read without regard to their unit, so this is meaningful only for
        // pixel sizes; texts and panels replace it below.
        glm::vec2 size{node.read().width.value, node.read().height.value};
        if (label) size = ui::measure_text(**fonts, *label);
        if (panel && !panel->fixed_size) {
            glm::vec2 row{0.0f};
            std::size_t shown = 0;
            for (const ecs::Entity item : children ? children->entities : std::vector<ecs::Entity>{}) {
                const auto inner = boxes.get(item);
                if (!inner || std::get<1>(*inner).read().display == ui::Display::None) continue;
                const glm::vec2 s = self(self, item);
                // The gap goes before each shown item but the first: three slots of 40 with a gap
                // of 6 give 40 + 46 + 46 = 132 wide.
                row.x += s.x + (shown++ > 0 ? panel->gap : 0.0f);
                row.y = std::max(row.y, s.y);
            }
            // Padding counts on both sides, so 14 across adds 28 to the width. A row with nothing
            // shown is just its padding.
            size = row + 2.0f * panel->padding;
        }
        if (panel && panel->fixed_size) size = *panel->fixed_size;
        return sizes[entity] = size;
    };
    for (auto [entity, node, label, panel, children] : boxes) size_of(size_of, entity);

    for (auto [entity, node, label, panel, children] : boxes) {
        if (!panel) continue;
        const glm::vec2 size = sizes[entity];
        // Row and slot may come up in either order: hung() starts from the slot's present node, so
        // it keeps a left and top already written by the row.
        ecs::set_if_neq(node, hung(node.read(), panel->corner, size));
        // The left edge of the next item: from padding 14, an item 18 wide and a gap of 12 put the
        // second one at 44.
        float x = panel->padding.x;
        for (const ecs::Entity item : children ? children->entities : std::vector<ecs::Entity>{}) {
            auto inner = boxes.get(item);
            if (!inner || std::get<1>(*inner).read().display == ui::Display::None) continue;
            const glm::vec2 s = sizes[item];
            auto& item_node = std::get<1>(*inner);
            ui::Node wanted = item_node.read();
            // A fixed box centres its children; a row puts them one after the other.
            wanted.left = ui::px(panel->fixed_size ? (size.x - s.x) / 2.0f : x);
            wanted.top = ui::px((size.y - s.y) / 2.0f);
            // Only texts take their measured size here. The bar keeps its own pixels, and a slot
            // is sized by hung().
            if (std::get<2>(*inner)) {
                wanted.width = ui::px(s.x);
                wanted.height = ui::px(s.y);
            }
            ecs::set_if_neq(item_node, wanted);
            x += s.x + panel->gap;
        }
    }
}

void add_plain_hud_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_plain_hud>);
    // Chained so that the arrangement measures the texts and slots written in the same frame.
    scene::add_scene_systems(world, scene::Update,
                             phases::present(ecs::chain(ecs::sys<update_plain_hud>, ecs::sys<arrange_plain_hud>)));
}

}  // namespace plain_hud
