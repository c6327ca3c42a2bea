// Choosing the weapon in hand: digits, the wheel and the soak clock.
#include <cmath>

#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "shell/engine.hpp"

namespace weapons {
namespace {

using controls::InputAction;

constexpr std::array<InputAction, WHEEL_SLOTS> SLOT_ACTIONS = {InputAction::Slot1, InputAction::Slot2, InputAction::Slot3,
                                                               InputAction::Slot4, InputAction::Slot5, InputAction::Slot6};
constexpr std::array<controls::KeyCode, SELECTOR_COUNT - WHEEL_SLOTS> FIXED_KEYS = {
    controls::KeyCode::Digit7, controls::KeyCode::Digit8, controls::KeyCode::Digit9};

constexpr std::array<std::string_view, 6> CATEGORY_SOUND_NAMES = {"Primary", "Backup", "Melee", "Special", "Sniper", "Heavy"};
constexpr std::string_view SWITCH_SOUND_KEY = "player/ChangeWeaponClip";

// Entries 0 to 5 follow the input actions Slot1 to Slot6, entries 6 to 8 read the digit keys
// directly, so Digit7 sets pressed[6].
std::array<bool, SELECTOR_COUNT> pressed_selectors(const controls::ActionInput& input) {
    std::array<bool, SELECTOR_COUNT> pressed{};
    for (std::size_t k = 0; k < SLOT_ACTIONS.size(); ++k) pressed[k] = input.action_just_pressed(SLOT_ACTIONS[k]);
    for (std::size_t k = 0; k < FIXED_KEYS.size(); ++k)
        pressed[WHEEL_SLOTS + k] = window::was_just_pressed(input.keys, controls::window_key(FIXED_KEYS[k]));
    return pressed;
}

// A category without its own clip in the library falls back to the plain switch sound.
std::optional<sound::Clip> switch_sound(const sound::SoundLibrary& library, std::int32_t category) {
    if (auto clip = sound::sound_clip(library, switch_sound_key(category), 0)) return clip;
    return sound::sound_clip(library, SWITCH_SOUND_KEY, 0);
}

}  // namespace

// The wheel up wins over soak and wheel down, and digits count only when none of these asks for a
// change.
std::size_t switch_target(const SwitchRequest& request, std::size_t count, std::size_t current) {
    const std::size_t w = request.soak ? count : std::min(count, WHEEL_SLOTS);
    // A current slot beyond the wheel's range counts as its last: with 9 slots and current 7, b is
    // 5, so wheel up gives slot 4 and wheel down wraps to slot 0.
    const std::size_t b = std::min(current, w - 1);
    // Adding w before subtracting keeps the unsigned value from wrapping: b 0 with w 6 gives 5.
    if (request.wheel > 0.0f) return (b + w - 1) % w;
    if (request.soak || request.wheel < 0.0f) return (b + 1) % w;
    // Counts down, so the highest of several pressed selectors wins; selectors without a slot are
    // not looked at.
    for (std::size_t k = std::min(count, SELECTOR_COUNT); k-- > 0;)
        if (request.pressed[k]) return k;
    return current;
}

// The remainder is the time since the last multiple, so a shorter one than the frame means it was
// crossed: elapsed 5.01 with dt 0.016 leaves 0.01 and is true, the next frame leaves 0.026 and is
// false.
bool soak_tick(double elapsed, double dt) { return dt > std::fmod(elapsed, SOAK_INTERVAL); }

// Categories count from 1; one outside 1 to 6 yields the key with a bare trailing underscore.
std::string switch_sound_key(std::int32_t category) {
    const bool named = category >= 1 && category <= static_cast<std::int32_t>(CATEGORY_SOUND_NAMES.size());
    return std::string(SWITCH_SOUND_KEY) + "_" + std::string(named ? CATEGORY_SOUND_NAMES[category - 1] : "");
}

void switch_weapon(ecs::Res<app::GameTime> time, controls::ActionInput input, ecs::Option<ecs::Res<window::MouseWheel>> wheel,
                   ecs::Res<WeaponOptions> options, ecs::Option<ecs::Res<sound::SoundLibrary>> library,
                   PlayerCameras cameras, ecs::Res<assets::AssetServer> server, ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs,
                   ecs::ResMut<ActiveLoadout> loadout_param, ecs::Commands commands) {
    ActiveLoadout& loadout = *loadout_param;
    if (loadout.slots.empty()) return;
    const SwitchRequest request{.pressed = pressed_selectors(input),
                                .wheel = wheel ? wheel->y : 0.0f,
                                .soak = options->soak && soak_tick(time->elapsed, time->delta)};
    const std::size_t target = switch_target(request, loadout.slots.size(), loadout.current);
    // Choosing the slot already in hand ends here, so its reload and cooldown run on.
    if (target == loadout.current) return;

    loadout.current = target;
    loadout.reload_timer = 0.0f;  // the cancelled reload moves no ammunition
    const WeaponSlot& slot = loadout.slots[target];
    if (library) sound::play_sound(commands, switch_sound(*library, slot.def.categoryNabor), {}, SWITCH_VOLUME, sound::SPATIAL_SCALE);
    if (slot.has_loading) {
        loadout.cooldown = slot.loading_time;
        loadout.raise_angle = 0.0f;
        loadout.clip_request = "Loading";
    } else {
        loadout.cooldown = SWITCH_COOLDOWN;
        loadout.raise_angle = RAISE_DEGREES;
    }
    // The handle is cleared before the spawn, so without a single player camera no despawned
    // entity stays in view_model.
    if (const auto old = std::exchange(loadout.view_model, std::nullopt)) commands.despawn_recursive(*old);
    if (const auto camera = cameras.single()) loadout.view_model = spawn_view_model(commands, std::get<0>(*camera), *server, *graphs, slot);
}

}  // namespace weapons
