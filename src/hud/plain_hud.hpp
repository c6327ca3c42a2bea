#pragma once
// The HUD of a tree without the exported in-match layout (no ui/ingame/ui.json): health as a bar
// and a percentage, the current weapon's ammunition, a row of weapon slots with the current one
// lit and, in an Arena, the score with the wave and the zombies left. Plain UI nodes; the engine's
// UI places boxes absolutely, so the panels are arranged here around their measured texts.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "combat/weapons.hpp"
#include "engine/app/app.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"

namespace plain_hud {

struct PlainHud {};
struct PlainNode {};  // on every node of the plain HUD
struct HealthFill {};
struct HealthLabel {};
struct AmmoLabel {};
struct Slot {
    std::uint32_t index = 0;
};
struct ArenaBox {};
struct ArenaLabel {};
// A box sized around one row of its children (centred across the row), hung from a corner of its
// parent; a box of fixed size centres its children instead.
struct Panel {
    enum class Corner : std::uint8_t { BottomLeft, BottomRight, BottomCentre, TopCentre, Inline } corner = Corner::Inline;
    glm::vec2 padding{0.0f};
    float gap = 0.0f;
    std::optional<glm::vec2> fixed_size;
};

inline constexpr std::uint32_t SLOT_COUNT = 9;

// The texts the HUD shows for the match's state.
std::string health_text(float health);
// "" with no current weapon or a melee one, "Reloading" during a reload, else "{clip} / {reserve}".
std::string ammo_text(const weapons::ActiveLoadout& loadout);
std::string arena_text(std::int32_t score, const bots::Wave& wave);

void spawn_plain_hud(ecs::Commands commands, ecs::Res<paths::DataDir> data_dir);
void update_plain_hud(ecs::Option<ecs::Res<weapons::ActiveLoadout>> loadout, ecs::Option<ecs::Res<player::PlayerState>> player,
                      ecs::Option<ecs::Res<bots::Wave>> wave, ecs::Res<results::MatchOver> over,
                      ecs::Res<ingame_ui::HudHidden> hidden, ecs::Res<launch::LaunchOptions> options,
                      ecs::Query<ecs::Visibility&, ecs::With<PlainHud>> roots,
                      ecs::Query<ecs::Visibility&, ecs::With<ArenaBox>> arena_boxes,
                      ecs::Query<ui::Node&, ecs::With<HealthFill>> fills,
                      ecs::Query<ui::Text&, ecs::Without<ArenaLabel>, ecs::With<HealthLabel>> health_labels,
                      ecs::Query<ui::Text&, ecs::With<AmmoLabel>> ammo_labels,
                      ecs::Query<ui::Text&, ecs::With<ArenaLabel>> arena_labels,
                      ecs::Query<const Slot&, ui::Node&, ui::BackgroundColor&> slots);
// Sizes and places every panel around its children's measured boxes when a text or a shown
// slot changed.
using HudBoxes = ecs::Query<ecs::Entity, ui::Node&, const ui::Text*, const Panel*, const ecs::Children*,
                            ecs::With<PlainNode>>;
void arrange_plain_hud(HudBoxes boxes, ecs::Local<std::string> arranged,
                       ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts);

void add_plain_hud_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "plain_hud", .game_scene = add_plain_hud_systems};

}  // namespace plain_hud
