// The damage vignette, the hit arrows and the heal tint.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "hud/hud.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"

namespace hud {
namespace {

constexpr glm::vec3 OVERLAY_RED{0.85f, 0.0f, 0.0f};
constexpr glm::vec3 HEAL_GREEN{0.1f, 0.8f, 0.1f};
constexpr glm::vec4 ARROW_TINT{0.85f, 0.0f, 0.0f, 0.9f};
constexpr int OVERLAY_Z = -1;
constexpr int ARROW_Z = 5;
constexpr float ARROW_DISTANCE = 70.0f;  // px from the window's centre
// heal_strength turns the remaining time into progress with a fixed factor of 2, which fits 0.5 s
// only; change the two together.
constexpr float HEAL_SECONDS = 0.5f;
constexpr float HEAL_THRESHOLD = 0.01f;

glm::vec4 with_alpha(glm::vec3 colour, float alpha) { return {colour, alpha}; }

// Forward along the ground from the camera's -Z, right from its +X; zero when straight up or down.
glm::vec2 flat(const glm::vec4& axis) {
    const glm::vec2 v{axis.x, axis.z};
    const float length = glm::length(v);
    // The guard keeps a vertical axis from dividing by zero and putting NaN into the arrow's
    // angle.
    return length > 0.0f ? v / length : glm::vec2(0.0f);
}

}  // namespace

assets::Image arrow_image() {
    assets::Image image;
    image.width = ARROW_WIDTH;
    image.height = ARROW_HEIGHT;
    // Starts as opaque white; the loop clears only alpha outside the chevron, so the colour bytes
    // stay white.
    image.data.assign(std::size_t{ARROW_WIDTH} * ARROW_HEIGHT * 4, 255);
    for (std::uint32_t j = 0; j < ARROW_HEIGHT; ++j)
        for (std::uint32_t k = 0; k < ARROW_WIDTH; ++k) {
            // Sampled at texel centres: d runs from about -0.99 at the left edge to 0.99 at the
            // right.
            const float d = ((static_cast<float>(k) + 0.5f) / ARROW_WIDTH - 0.5f) * 2.0f;
            // Rows run top down, so the flip makes v grow upward.
            const float v = 1.0f - (static_cast<float>(j) + 0.5f) / ARROW_HEIGHT;
            // A parabola: the band's middle line is at 0.70 in the centre column and falls to 0.15
            // at the sides. With the half thickness of 0.22 there, the centre column is opaque
            // from 0.48 to 0.92.
            const float centre = (1.0f - d * d) * 0.55f + 0.15f;
            const float half = std::max(1.0f - std::abs(d), 0.0f) * 0.22f;
            if (!(half > std::abs(v - centre))) image.data[(std::size_t{j} * ARROW_WIDTH + k) * 4 + 3] = 0;
        }
    return image;
}

// x is the alpha at the outer stop; the inner 78% of the gradient stays clear whatever x is, so
// the middle of the view is not tinted.
ui::BackgroundGradient overlay_gradient(float x) {
    return ui::BackgroundGradient{.kind = ui::GradientKind::Radial,
                                  .stops = {{with_alpha(OVERLAY_RED, 0.0f), 0.78f},
                                            {with_alpha(OVERLAY_RED, 0.4f * x), 0.9f},
                                            {with_alpha(OVERLAY_RED, x), 1.0f}}};
}

ui::BackgroundGradient heal_gradient(float g) {
    return ui::BackgroundGradient{.kind = ui::GradientKind::Radial,
                                  .stops = {{with_alpha(HEAL_GREEN, 0.25f * g), 0.0f}, {with_alpha(HEAL_GREEN, g), 1.0f}}};
}

// Adds three parts: up to 0.3 from the flash, up to 0.3 that grows steadily below half health, and
// up to 0.15 from the throb. The sum is capped at 0.45, so a hit at very low health cannot cover
// the view. At a quarter health without a flash the steady part is 0.15 and the throb peaks near
// 0.056.
float vignette_intensity(float flash, float health, double elapsed) {
    const float low = 1.0f - std::clamp(health / player::FULL_HEALTH, 0.0f, 1.0f);
    float beat = 0.0f;
    // Throbs below 40% health and stops at zero health, where the steady part remains.
    if (health > 0.0f && low > 0.6f) {
        // 1.4 beats per second; the negative half of the sine is cut to a rest. The sine is taken
        // in double, so a long match's clock keeps its precision.
        const float s = std::max(static_cast<float>(std::sin(elapsed * 1.4 * 2.0 * std::numbers::pi)), 0.0f);
        // The first factor is 0 at the threshold, so the throb fades in without a jump; cubing the
        // sine narrows each pulse.
        beat = (low - 0.6f) / 0.4f * s * s * s * 0.25f * 0.6f;
    }
    return std::min(flash * 0.3f + std::clamp((low - 0.5f) * 2.0f, 0.0f, 1.0f) * 0.3f + beat, 0.45f);
}

// Works on the ground plane alone: the height difference between source and camera has no effect.
ArrowPlacement place_arrow(const glm::vec3& source, const glm::mat4& camera, float width, float height) {
    const glm::vec2 forward = flat(-camera[2]);
    const glm::vec2 right = flat(camera[0]);
    const glm::vec2 r{source.x - camera[3].x, source.z - camera[3].z};
    // The angle is 0 straight ahead, positive to the right and half a turn behind. In a 1280 x 720
    // window a hit from straight ahead gives left 592, top 266; one from the right gives left 662,
    // top 336.
    const float a = std::atan2(glm::dot(right, r), glm::dot(forward, r));
    return {std::sin(a) * ARROW_DISTANCE + width / 2.0f - ARROW_WIDTH / 2.0f,
            height / 2.0f - std::cos(a) * ARROW_DISTANCE - ARROW_HEIGHT / 2.0f, a};
}

std::optional<float> heal_strength(HealWatch& watch, float health, float frame_seconds) {
    // The first call has nothing to compare with and never counts as a heal. The comparison is
    // with the previous call, so a slow rise of 0.01 or less per frame starts no tint.
    const bool healed = watch.last_health && health - *watch.last_health > HEAL_THRESHOLD;
    // A heal during a running tint starts it over.
    if (healed) watch.remaining = HEAL_SECONDS;
    watch.last_health = health;
    if (!healed && !(watch.remaining > 0.0f)) return std::nullopt;
    // The last running frame clamps to 0 and returns strength 0 instead of none, so the caller
    // writes a transparent gradient before the tint goes idle.
    watch.remaining = std::max(watch.remaining - frame_seconds, 0.0f);
    const float p = 1.0f - 2.0f * watch.remaining;
    // Rises over the first 0.1 s and fades over the other 0.4 s. With 0.45 s remaining p is 0.1,
    // the envelope 0.5 and the strength 0.275.
    const float envelope = p < 0.2f ? p / 0.2f : (1.0f - p) / 0.8f;
    return envelope * 0.55f;
}

void spawn_hud_overlays(ecs::Commands commands, ecs::ResMut<assets::Assets<assets::Image>> images,
                        ecs::Option<ecs::Res<Flash>> flash) {
    // update_damage_vignette needs this resource to exist; one that is already there keeps its
    // level.
    if (!flash) commands.insert_resource(Flash{});
    scene::insert_scene_resource(commands, ArrowImage{images->add(arrow_image())});
    const ui::Node full{.width = ui::percent(100), .height = ui::percent(100)};
    commands.spawn(Vignette{}, full, overlay_gradient(0.0f), ui::GlobalZIndex{OVERLAY_Z}, ui::PassThrough{},
                   ecs::Visibility::Inherited);
    commands.spawn(HealTint{}, full, heal_gradient(0.0f), ui::GlobalZIndex{OVERLAY_Z}, ui::PassThrough{},
                   ecs::Visibility::Inherited);
}

void update_damage_vignette(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<player::PlayerState>> player,
                            ecs::MessageReader<bots::PlayerHit> hits, ecs::ResMut<Flash> flash,
                            ecs::Option<ecs::Res<ArrowImage>> arrow,
                            ecs::Query<ui::BackgroundGradient&, ecs::With<Vignette>> vignettes,
                            ecs::Local<std::optional<float>> shown, ecs::Commands commands) {
    for (const bots::PlayerHit& hit : hits.read()) {
        // Set, not added: several hits in one frame flash like one, though each gets its own
        // arrow.
        flash->level = 1.0f;
        if (!arrow) continue;
        // Spawned without a position; update_hit_arrows, next in the chain, supplies it.
        commands.spawn(HitArrow{hit.from, 0.0f}, ui::ImageNode{.image = arrow->image, .tint_srgb = ARROW_TINT},
                       ui::Node{.width = ui::px(ARROW_WIDTH), .height = ui::px(ARROW_HEIGHT)}, ui::UiRotation{},
                       ui::GlobalZIndex{ARROW_Z}, ui::PassThrough{}, ecs::Visibility::Inherited);
    }
    // The decay also applies in the frame of the hit, so the level shown first is 1 minus that
    // frame's time.
    flash->level = std::max(flash.read().level - static_cast<float>(time->delta), 0.0f);
    const float health = player ? player->health : player::FULL_HEALTH;
    // Written only when it changes, so an unhurt player's frames rebuild no UI.
    const float intensity = vignette_intensity(flash.read().level, health, time->elapsed);
    // Empty before the first run, which compares unequal, so the first frame writes.
    if (*shown == intensity) return;
    *shown = intensity;
    const auto gradient = overlay_gradient(intensity);
    for (auto [background] : vignettes) *background = gradient;
}

void update_hit_arrows(ecs::Res<app::GameTime> time, ecs::Res<window::WindowSize> window,
                       ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                       ecs::Query<ecs::Entity, HitArrow&, ui::Node&, ui::UiRotation&, ui::ImageNode&> arrows,
                       ecs::Commands commands) {
    // Takes the first player camera; without one, the identity stands for a camera at the origin
    // looking along -Z.
    const glm::mat4 camera = cameras.begin() != cameras.end() ? std::get<0>(*cameras.begin()).matrix : glm::mat4(1.0f);
    for (auto [entity, arrow, node, rotation, image] : arrows) {
        arrow->age += static_cast<float>(time->delta);
        if (arrow.read().age >= 1.0f) {
            commands.despawn_recursive(entity);
            continue;
        }
        // Recomputed from the world position each frame, so the arrow keeps pointing at the source
        // while the player turns or moves.
        const auto place = place_arrow(arrow.read().source, camera, static_cast<float>(window->width),
                                       static_cast<float>(window->height));
        ecs::set_if_neq(node, ui::Node{.left = ui::px(place.left), .top = ui::px(place.top), .width = ui::px(ARROW_WIDTH),
                                       .height = ui::px(ARROW_HEIGHT)});
        ecs::set_if_neq(rotation, ui::UiRotation{place.radians});
        // Fades linearly from the 0.9 alpha of ARROW_TINT: 0.45 at half a second.
        image->tint_srgb.a = (1.0f - arrow.read().age) * 0.9f;
    }
}

void update_heal_tint(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<player::PlayerState>> player,
                      ecs::Query<ui::BackgroundGradient&, ecs::With<HealTint>> tints, ecs::Local<HealWatch> watch) {
    const auto strength = heal_strength(*watch, player ? player->health : player::FULL_HEALTH, static_cast<float>(time->delta));
    // Idle frames leave the gradient alone; the tint's last frame already made it transparent.
    if (!strength) return;
    const auto gradient = heal_gradient(*strength);
    for (auto [background] : tints) *background = gradient;
}

// The arrows are placed in the frame of their hit, so none shows a frame at the corner.
void add_overlay_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Startup, ecs::sys<spawn_hud_overlays>);
    scene::add_scene_systems(world, scene::Update,
                             phases::present(ecs::group(ecs::chain(ecs::sys<update_damage_vignette>, ecs::sys<update_hit_arrows>),
                                                        ecs::sys<update_heal_tint>)));
}

}  // namespace hud
