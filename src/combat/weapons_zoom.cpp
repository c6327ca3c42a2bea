// Zooming weapons: the field of view eases toward the weapon's zoom while aim is held, and the
// first-person model hides while zoomed, dead or paused.
#include <algorithm>

#include "combat/weapons_systems.hpp"
#include "shell/engine.hpp"

namespace weapons {
namespace {

constexpr float DEGREES_PER_RADIAN = 57.29578f;
constexpr float RADIANS_PER_DEGREE = 0.017453292f;

// A health of exactly 0 already counts as dead.
bool model_hidden(const ecs::Option<ecs::Res<player::PlayerState>>& state, const ecs::Option<ecs::Res<pause_screen::Paused>>& paused) {
    if (state) return state->health <= 0.0f;
    return paused && paused->paused;
}

}  // namespace

// Takes and returns radians, but the target is in degrees. Each call covers a share of the
// remaining gap: at a share of 0.25, 60 degrees moving toward 20 becomes 50, then 42.5. Capping
// the share at 1 makes a long frame land on the target instead of overshooting it.
float eased_fov(float fov, float target_degrees, float dt) {
    const float degrees = fov * DEGREES_PER_RADIAN;
    const float share = std::min(ZOOM_EASE * dt, 1.0f);
    return (degrees + share * (target_degrees - degrees)) * RADIANS_PER_DEGREE;
}

void zoom_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input, ecs::Option<ecs::Res<settings::Settings>> settings,
                 ecs::Option<ecs::Res<player::PlayerState>> state, ecs::Option<ecs::Res<pause_screen::Paused>> paused,
                 ecs::ResMut<ActiveLoadout> loadout_param,
                 ecs::Query<render::PerspectiveProjection&, ecs::With<camera::PlayerCamera>> projections,
                 ecs::Query<ecs::Visibility&, ecs::With<ViewModel>> models, ecs::Local<bool> was_zoomed, ecs::Commands commands) {
    ActiveLoadout& loadout = *loadout_param;
    WeaponSlot* slot = loadout.current_slot();
    // Without a current slot, the field of view, the models and the remembered zoom state all stay
    // as they are.
    if (!slot) return;
    // A running reload ends the zoom even while aim is held; it resumes once the timer is back at
    // 0.
    const bool zoomed = slot->def.isZooming && input.action_pressed(controls::InputAction::Aim) && loadout.reload_timer <= 0.0f;
    const float target = zoomed ? slot->def.fieldOfViewZomm : (settings ? settings->fov : settings::Settings{}.fov);
    // The remembered state limits the sound to the frame of the change. It is updated even when
    // the weapon has no such sound.
    if (zoomed != *was_zoomed) {
        const auto sound = slot->sounds.find(zoomed ? "zoomIn" : "zoomOut");
        if (sound != slot->sounds.end()) sound::play_sound(commands, sound->second, {}, ZOOM_VOLUME, sound::SPATIAL_SCALE);
        *was_zoomed = zoomed;
    }
    for (auto [projection] : projections) projection->fov_y = eased_fov(projection.read().fov_y, target, static_cast<float>(time->delta));
    const ecs::Visibility shown = model_hidden(state, paused) || zoomed ? ecs::Visibility::Hidden : ecs::Visibility::Inherited;
    for (auto [visibility] : models) ecs::set_if_neq(visibility, shown);
    // Repeated every zoomed frame, so spread gained in between does not last.
    if (zoomed) slot->spread = 0.0f;
}

}  // namespace weapons
