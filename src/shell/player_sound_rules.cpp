// When the player's jumps, landings, steps, hurts and weapon changes sound.
#include <algorithm>
#include <array>
#include <cmath>

#include "shell/sound.hpp"

namespace sound {
namespace {

using namespace std::string_view_literals;

// The first six slots hold the weapon categories in order.
constexpr std::array WEAPON_CHANGE_KEYS{
    "player/ChangeWeaponClip_Primary"sv, "player/ChangeWeaponClip_Backup"sv, "player/ChangeWeaponClip_Melee"sv,
    "player/ChangeWeaponClip_Special"sv, "player/ChangeWeaponClip_Sniper"sv, "player/ChangeWeaponClip_Heavy"sv,
};

// A sound of the library.
SoundCue library_cue(std::string_view key, float volume, std::size_t pick = 0) { return {key, pick, volume, std::nullopt}; }

constexpr float JUMP_SPEED = 1.0f;
constexpr float LANDING_AIR_TIME = 0.3f;
constexpr float WALK_SPEED = 1.0f;
constexpr float STEP_INTERVAL = 0.35f;
constexpr float HURT_INTERVAL = 0.3f;
constexpr float HEALTH_EPSILON = 0.01f;

// Compares this call's input with was_grounded and air_time as the previous call left them, so it
// must run before footsteps overwrites both. Walking off an edge lacks the upward speed and makes
// no jump sound.
void jump_and_landing(const PlayerSoundState& state, const PlayerSoundInput& input, std::vector<SoundCue>& cues) {
    if (state.was_grounded && !input.grounded && input.velocity.y > JUMP_SPEED) cues.push_back(library_cue("player/jumpAudio", 0.8f));
    if (!state.was_grounded && input.grounded && state.air_time > LANDING_AIR_TIME)
        cues.push_back(library_cue("player/jumpDownAudio", 0.8f));
}

void footsteps(PlayerSoundState& state, const PlayerSoundInput& input, std::size_t step_variants, std::vector<SoundCue>& cues) {
    if (!input.grounded) {
        state.air_time += input.dt;
        state.was_grounded = false;
        // A zero timer lets the first step sound at once when the player lands while walking.
        state.step_timer = 0.0f;
        return;
    }
    state.air_time = 0.0f;
    state.was_grounded = true;
    const float speed = std::hypot(input.velocity.x, input.velocity.z);
    if (speed <= WALK_SPEED) {
        // The next walk starts with a step at once.
        state.step_timer = 0.0f;
        return;
    }
    // Faster walking drains the timer faster. At speed 5 the factor is 1 and steps are 0.35 s
    // apart; at speed 2 the 0.4 is raised to 0.6, about 0.58 s; from speed 8 on it stays 1.6,
    // about 0.22 s.
    state.step_timer -= std::clamp(speed / 5.0f, 0.6f, 1.6f) * input.dt;
    if (state.step_timer > 0.0f) return;
    state.step_timer = STEP_INTERVAL;
    state.rng = state.rng * 1103515245u + 12345u;
    // The shift drops the low bits, which repeat quickly in a generator of this kind. With no
    // variants the divisor is 1, so the pick is 0 and there is no division by zero.
    const std::size_t pick = static_cast<std::size_t>((state.rng >> 8) % std::max<std::size_t>(1, step_variants));
    cues.push_back(library_cue("player/stepWalkAudioClips", 0.5f, pick));
}

// Without a health value nothing is touched, so the next known value is compared with the last
// known one. The first run only records health, as there is no earlier value to compare.
void hurt_and_death(PlayerSoundState& state, const PlayerSoundInput& input, bool first_run, std::vector<SoundCue>& cues) {
    if (!input.health) return;
    const float health = *input.health;
    state.hurt_cooldown -= input.dt;
    if (!first_run && health < state.last_health - HEALTH_EPSILON) {
        // Death ignores the cooldown. While health then stays at 0 the drop test above fails, so
        // the sound does not repeat.
        if (health <= 0.0f) {
            cues.push_back(library_cue("player/deadPlayerSound", 1.0f));
            if (!input.team_fight) cues.push_back(library_cue("player/killedByMonster", 1.0f));
        } else if (state.hurt_cooldown <= 0.0f) {
            state.hurt_cooldown = HURT_INTERVAL;
            cues.push_back(library_cue("player/damagePlayerSound", 0.9f));
        }
    }
    state.last_health = health;
}

void weapon_change(PlayerSoundState& state, const PlayerSoundInput& input, bool first_run, std::vector<SoundCue>& cues) {
    if (!input.loadout) return;
    const LoadoutSounds& loadout = *input.loadout;
    if (!first_run && state.last_slot && *state.last_slot != loadout.current_slot && loadout.slot_count > 0) {
        cues.push_back(library_cue(weapon_change_key(loadout.current_slot), 0.8f));
        // The second cue has an empty key and carries the weapon's own loading sound instead. A
        // slot at or past slot_count gets just the change sound.
        if (loadout.current_slot < loadout.slot_count) cues.push_back(SoundCue{{}, 0, 0.8f, loadout.current_loading});
    }
    state.last_slot = loadout.current_slot;
}

}  // namespace

std::string_view weapon_change_key(std::size_t slot) {
    return slot < WEAPON_CHANGE_KEYS.size() ? WEAPON_CHANGE_KEYS[slot] : "player/ChangeWeaponClip"sv;
}

// Only the first call skips the jump, hurt and weapon comparisons; a step can sound even then.
std::vector<SoundCue> player_sound_cues(PlayerSoundState& state, const PlayerSoundInput& input, std::size_t step_variants) {
    std::vector<SoundCue> cues;
    const bool first_run = !state.started;
    if (!first_run) jump_and_landing(state, input, cues);
    footsteps(state, input, step_variants, cues);
    hurt_and_death(state, input, first_run, cues);
    weapon_change(state, input, first_run, cues);
    state.started = true;
    return cues;
}

}  // namespace sound
