// The preview's shooting demo: shots, reloads and the sounds and bursts they bring.
#include <algorithm>
#include <limits>

#include "frontend/armory_preview.hpp"
#include "frontend/armory_preview_options.hpp"
#include "shell/engine.hpp"
#include "shell/sound.hpp"

namespace armory_preview {
namespace {

constexpr float SOUND_VOLUME = 0.6f;

std::optional<float> clip_length(const Clips& clips, std::string_view name) {
    const auto found = clips.find(name);
    if (found == clips.end()) return std::nullopt;
    return found->second.length;
}

// The wait of a clip that may be missing: its length, at least `least`.
float wait_of(const Clips& clips, std::string_view name, float least) {
    const auto length = clip_length(clips, name);
    return length ? std::max(least, *length) : least;
}

// "Shoot" when there is one or no "Shoot1"; else "Shoot1" and "Shoot2" by turns.
ShotClip pick_shot(const Clips& clips, std::uint32_t& next_alt_shot) {
    if (clips.contains(shot_clip_name(ShotClip::Shoot)) || !clips.contains(shot_clip_name(ShotClip::Shoot1)))
        return ShotClip::Shoot;
    // The counter reaches 2 only below, once "Shoot2" has been found, so it is not looked up again
    // here.
    if (next_alt_shot == 2) {
        next_alt_shot = 1;
        return ShotClip::Shoot2;
    }
    // Without a "Shoot2" the counter stays put and "Shoot1" simply repeats.
    if (clips.contains(shot_clip_name(ShotClip::Shoot2))) next_alt_shot = 2;
    return ShotClip::Shoot1;
}

// A magazine's shots before a reload: a third of it in the first two magazines, all of it later.
std::int32_t reload_threshold(const HeldWeapon& weapon) {
    // This is the ammo count at which a reload is due, not the number of shots. A magazine of 30
    // gives 30 + (-10) = 20, so the first two reloads come after ten shots and later ones when it
    // is empty.
    if (weapon.reloads > 1) return 0;
    return weapon.clip_size + weapon.clip_size / -3;
}

constexpr PreviewDemoState shooting(float timer, ShotClip clip = ShotClip::None) { return {DemoTag::Shooting, timer, clip}; }

// Both steps stop at the ends of the range, as signed overflow is undefined. Ammo can go far below
// zero: a weapon with a magazine size of 0 is never reloaded but still counts each shot.
std::int32_t minus_one(std::int32_t value) { return value == std::numeric_limits<std::int32_t>::min() ? value : value - 1; }
std::int32_t plus_one(std::int32_t value) { return value == std::numeric_limits<std::int32_t>::max() ? value : value + 1; }

}  // namespace

std::string_view shot_clip_name(ShotClip clip) {
    switch (clip) {
        case ShotClip::Shoot: return "Shoot";
        case ShotClip::Shoot1: return "Shoot1";
        case ShotClip::Shoot2: return "Shoot2";
        case ShotClip::None: break;
    }
    return "";
}

// Makes at most one change of state per call and reports a shot or a started reload, leaving sound
// and effects to the caller. Time left over at a change is dropped: each new phase starts from its
// own timer value. Ammo, the reload count and the alternating shot are updated here too, so call
// it once per frame.
DemoEvent step_demo(HeldWeapon& weapon, bool shoot, float dt) {
    const PreviewDemoState now = weapon.state;
    const float t = now.timer + dt;
    PreviewDemoState next = now;
    DemoEvent event = DemoEvent::None;
    switch (now.tag) {
        case DemoTag::Idle:
            if (shoot) next = {DemoTag::Starting, 0.0f};
            break;
        case DemoTag::Starting:
            next = t < START_BLEND ? PreviewDemoState{DemoTag::Starting, t} : shooting(SHOT_DUE);
            break;
        case DemoTag::Shooting:
            // A shot plays to its end, or for MIN_SHOT_WAIT if that is longer, even if the trigger
            // is let go meanwhile.
            if (t < wait_of(weapon.clips, shot_clip_name(now.clip), MIN_SHOT_WAIT)) {
                next = shooting(t, now.clip);
            } else if (weapon.clip_size >= 1 && weapon.ammo <= reload_threshold(weapon)) {
                // Tested before the trigger, so a magazine that has run low is reloaded even when
                // firing has stopped.
                next = {DemoTag::Reloading, 0.0f};
                event = DemoEvent::ReloadStarted;
            } else if (!shoot) {
                next = {DemoTag::Returning, 0.0f};
            } else {
                // Timer 0 starts the chosen clip from its beginning, and demo_pose shows it until
                // the wait is over.
                next = shooting(0.0f, pick_shot(weapon.clips, weapon.next_alt_shot));
                weapon.ammo = minus_one(weapon.ammo);
                event = DemoEvent::Shot;
            }
            break;
        case DemoTag::Reloading:
            if (t < wait_of(weapon.clips, RELOAD_CLIP, MIN_RELOAD_WAIT)) {
                next = {DemoTag::Reloading, t};
            } else {
                weapon.ammo = weapon.clip_size;
                // Counted when the reload ends, not when it starts; from the second one on,
                // reload_threshold lets the magazine run empty.
                weapon.reloads = plus_one(weapon.reloads);
                // With the trigger still held the next shot is due at once, without going through
                // the start blend again.
                next = shoot ? shooting(SHOT_DUE) : PreviewDemoState{DemoTag::Returning, 0.0f};
            }
            break;
        case DemoTag::Returning:
            // The start blend is entered at its end: demo_pose shows the full idle pose for this
            // frame, and the next step goes on to shooting.
            if (shoot)
                next = {DemoTag::Starting, START_BLEND};
            else
                next = t < RETURN_BLEND ? PreviewDemoState{DemoTag::Returning, t} : PreviewDemoState{};
            break;
    }
    // Without an "Idle" pose there is nothing to blend to: the first shot comes next frame.
    if (next.tag == DemoTag::Starting && !weapon.clips.contains(IDLE_CLIP)) next = shooting(SHOT_DUE);
    weapon.state = next;
    return event;
}

// Settles whether the demo should fire, moves it on by one frame and turns the reported event into
// a burst or a sound.
void preview_shoot(ecs::Res<window::MouseButtonInput> buttons, ecs::Res<PreviewOptions> options,
                   ecs::Res<app::GameTime> time, ecs::ResMut<PreviewShoot> shoot,
                   ecs::Query<ecs::Entity, HeldWeapon&> weapons, ecs::MessageWriter<particles::Burst> bursts,
                   ecs::Commands commands) {
    const bool held = window::is_held(*buttons, window::MouseButton{window::MouseButtonKind::Left});
    bool wanted = shoot.read().shoot;
    // Letting go of the button clears the flag, but a press alone does not set it here. The launch
    // option overrides both and keeps it on.
    if (!held && !options->hold_shoot) wanted = false;
    if (options->hold_shoot) wanted = true;
    if (wanted != shoot.read().shoot) shoot->shoot = wanted;
    // The flag above is brought up to date even when there is no weapon to fire.
    const auto weapon = weapons.single();
    if (!weapon) return;
    auto [entity, held_weapon] = *weapon;
    switch (step_demo(*held_weapon, wanted, static_cast<float>(time->delta))) {
        case DemoEvent::Shot:
            // The burst carries the weapon's entity, not a position.
            bursts.write(particles::Burst{entity});
            sound::play_sound(commands, held_weapon.read().shoot_sound, {}, SOUND_VOLUME, sound::SPATIAL_SCALE);
            break;
        case DemoEvent::ReloadStarted:
            sound::play_sound(commands, held_weapon.read().reload_sound, {}, SOUND_VOLUME, sound::SPATIAL_SCALE);
            break;
        case DemoEvent::None: break;
    }
}

}  // namespace armory_preview
