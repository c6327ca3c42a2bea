#pragma once
// Weapons: the match loadout (the player's weapons, built at every match start from the weapon
// sheet, loadout.json and the weapons' model descriptions), firing, reloading and the impact
// markers shots leave on walls.
//
//   fire_weapon reads ActiveLoadout's current slot, casts its rays and sends bots::BotDamage and
//   the effect messages (feel, particles, beams, projectiles); reload_weapon runs the reload timer.
//   switch_weapon picks the slot before them; the view model (a child of the player camera, on
//   render layer 1) plays the clips they request through clip_request.
//
// This is the module's face for other modules; its systems are in weapons_systems.hpp.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "combat/weapon_sheets.hpp"
#include "engine/anim/anim.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "match/match_state.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/sound.hpp"

namespace weapons {

// The module's launch options: rows and resource in combat/weapons_options.hpp, read once at start-up.
extern const launch::ModuleOptions LAUNCH_OPTIONS;

// The sheet's categoryNabor; other values are allowed and have no name.
enum class WeaponCategory : std::int32_t { Primary = 1, Backup = 2, Melee = 3, Special = 4, Sniper = 5, Heavy = 6 };

// Position k of the first six takes the saved loadout's weapon of category k; the last three
// always stay.
inline constexpr std::array<std::string_view, 9> DEFAULT_LOADOUT = {
    "Weapon3", "Weapon1", "Weapon9", "Weapon5", "Weapon61", "Weapon50", "Weapon2", "Weapon11", "Weapon75"};
inline constexpr std::array EQUIPPABLE = {WeaponCategory::Primary, WeaponCategory::Backup, WeaponCategory::Melee,
                                          WeaponCategory::Special, WeaponCategory::Sniper, WeaponCategory::Heavy};

inline constexpr std::string_view WEAPONS_FOLDER = "weapons";
inline constexpr std::string_view MODEL_FILE = "weapon.gltf";

// How a shot leaves the weapon, named once when the loadout is built (weapons::shot_kind).
enum class ShotKind : std::uint8_t {
    Pellets,     // rays from the camera: one or a shotgun's pellets, within reach for melee
    Rocket,      // one projectile: a bazooka whose rocket and its model were found
    Rail,        // one ray through walls, striking every hit collider along it
    FreezeBeam,  // a beam to the first surface, and the pellets besides
};

// One weapon of the match.
struct WeaponSlot {
    std::string id;  // key in the sheet, name of the folder weapons/<id>/
    WeaponDef def;
    std::vector<std::string> clips;  // the model's clip names, in the file's order
    std::optional<RocketDef> rocket;  // a bazooka whose rocket and its model were found
    ShotKind shot = ShotKind::Pellets;
    bool has_loading = false;  // plays "Loading" when drawn
    float loading_time = 0.0f;
    std::map<std::string, std::string> shot_sides;
    std::map<std::string, sound::Clip> sounds;  // "shoot", "reload", "empty", ...
    float fire_interval = 0.3f;
    float reload_time = 1.5f;
    std::int32_t clip = 0;
    std::int32_t reserve = 0;
    float spread = 0.0f;  // bloom in degrees, at least 0
    float head_multiplier = 1.4f;
    float reload_speed = 1.0f;
};

// The match's weapons and the state of the one in hand.
struct ActiveLoadout {
    std::vector<WeaponSlot> slots;
    std::vector<float> flash_xs;  // camera-space x of the model's "GunFlash" nodes
    std::optional<glm::vec3> muzzle;  // camera-space muzzle point of the model
    std::size_t current = 0;  // every reader checks it against slots
    std::optional<ecs::Entity> view_model;
    std::optional<std::string_view> clip_request;  // taken once by the view model's clip driver
    float cooldown = 0.0f;  // seconds before the next shot
    float reload_timer = 0.0f;  // 0: not reloading
    float shot_pulse = 0.0f;  // 1 at a shot, down by 6 per second
    float raise_angle = 0.0f;  // degrees
    bool alt_barrel = false;  // side of a two-barrel weapon's next shot

    WeaponSlot* current_slot() { return current < slots.size() ? &slots[current] : nullptr; }
    const WeaponSlot* current_slot() const { return current < slots.size() ? &slots[current] : nullptr; }
};

// A marker on a wall: the seconds it has left.
struct Impact {
    float seconds_left = 8.0f;
};

// fire_weapon and reload_weapon: weapon switching orders itself before this set.
struct WeaponFire : ecs::SystemSet {};

// The marker of the first-person model's root entity.
struct ViewModel {};

// The model's clips: its graph, the slot's clip names to their graph nodes, and the entity whose
// animation player plays them (none until the model's scene is in).
struct ViewModelAnims {
    assets::Handle<anim::AnimationGraph> graph;
    std::map<std::string, anim::AnimationNodeIndex, std::less<>> nodes;
    std::optional<ecs::Entity> player;
};

// True when the entry's folder holds weapon.gltf.
bool has_weapon_model(const std::filesystem::directory_entry& entry);

// The weapons' part of a match.
void add_weapon_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "weapons", .launch_options = &LAUNCH_OPTIONS, .game_scene = add_weapon_systems};

}  // namespace weapons
