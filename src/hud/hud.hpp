#pragma once
// Full-window feedback over a match, apart from the exported HUD: a red vignette that flashes at
// each hit and throbs at low health, an arrow per hit pointing toward where it came from, and a
// short green tint when health rises. Everything runs on game time, so it stands still while the
// game is paused.
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "match/match_state.hpp"
#include "messages/bots.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace hud {

// The damage flash, 1 at a hit and down by 1 per second.
struct Flash {
    float level = 0.0f;
};
struct Vignette {};
struct HealTint {};
struct HitArrow {
    glm::vec3 source{0.0f};
    float age = 0.0f;
};
struct ArrowImage {
    assets::Handle<assets::Image> image;
};

inline constexpr std::uint32_t ARROW_WIDTH = 96;
inline constexpr std::uint32_t ARROW_HEIGHT = 48;
// A white chevron whose bulge points up, on transparent texels (sRGB RGBA, rows top down).
assets::Image arrow_image();

// The red edge at intensity x (transparent at 0), and the green heal tint at strength g.
ui::BackgroundGradient overlay_gradient(float intensity);
ui::BackgroundGradient heal_gradient(float strength);

// The vignette's intensity from the flash, the health and the game clock's seconds.
float vignette_intensity(float flash, float health, double elapsed);

// The arrow's box and turn for a hit from `source`, seen from the camera in a window of the size.
struct ArrowPlacement {
    float left = 0.0f;
    float top = 0.0f;
    float radians = 0.0f;
};
ArrowPlacement place_arrow(const glm::vec3& source, const glm::mat4& camera, float window_width, float window_height);

// The heal tint's strength while it runs; the tint starts (0.5 s) at a heal above 0.01.
struct HealWatch {
    std::optional<float> last_health;
    float remaining = 0.0f;
};
std::optional<float> heal_strength(HealWatch& watch, float health, float frame_seconds);

void spawn_hud_overlays(ecs::Commands commands, ecs::ResMut<assets::Assets<assets::Image>> images,
                        ecs::Option<ecs::Res<Flash>> flash);
void update_damage_vignette(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<player::PlayerState>> player,
                            ecs::MessageReader<bots::PlayerHit> hits, ecs::ResMut<Flash> flash,
                            ecs::Option<ecs::Res<ArrowImage>> arrow,
                            ecs::Query<ui::BackgroundGradient&, ecs::With<Vignette>> vignettes,
                            ecs::Local<std::optional<float>> shown, ecs::Commands commands);
void update_hit_arrows(ecs::Res<app::GameTime> time, ecs::Res<window::WindowSize> window,
                       ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                       ecs::Query<ecs::Entity, HitArrow&, ui::Node&, ui::UiRotation&, ui::ImageNode&> arrows,
                       ecs::Commands commands);
void update_heal_tint(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<player::PlayerState>> player,
                      ecs::Query<ui::BackgroundGradient&, ecs::With<HealTint>> tints, ecs::Local<HealWatch> watch);

// The overlays at Startup, their three systems in Update.
void add_overlay_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "hud", .game_scene = add_overlay_systems};

}  // namespace hud
