#pragma once
// The sound library of the export tree (sounds/index.json) and the one path every sound effect is
// played through: play_sound, scaled by SFX_VOLUME at the moment the sound starts. Also the click
// sounds of the exported screens and the rules of the player's own sounds.
//
//   play_sound(commands, sound_clip(library, "ui/Click", 0), {}, 1.0f, SPATIAL_SCALE);
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/ui_click.hpp"

namespace sound {

using Clip = assets::Handle<assets::AudioClip>;

// Sound key ("player/jumpAudio": group, "/", sound name) to its variants, in file order.
struct SoundLibrary {
    std::map<std::string, std::vector<Clip>> clips;
};

// sounds/index.json as key to file names (relative to sounds/); none when the file is not an
// object of objects of arrays of texts. A repeated key keeps its last value.
using SoundIndex = std::map<std::string, std::vector<std::string>>;
std::optional<SoundIndex> parse_sound_index(std::string_view text);

// The library of the data directory's index, every clip requested from the server; empty when
// the index is missing or unusable (nothing logged).
SoundLibrary build_sound_library(const std::filesystem::path& data_dir, const assets::AssetServer& server);

// Start-up: inserts SoundLibrary.
void load_sounds(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                 ecs::Commands commands);

// After an import finished in this run: the library of the new export tree replaces the old one.
void rebuild_sound_library(ecs::World& world);

// The clip at pick modulo the variants; none for an absent key or an empty list.
std::optional<Clip> sound_clip(const SoundLibrary& library, std::string_view key, std::size_t pick);

// Where a sound is heard: everywhere, or from a point of the world.
struct SoundPlacement {
    bool spatial = false;
    glm::vec3 position{0.0f};
};

// The spatial scale the game's sounds use (the Team Fight bots' brain passes 0.7).
inline constexpr float SPATIAL_SCALE = 0.25f;

// Spawns a one-shot sound at volume × SFX_VOLUME that despawns itself when it ends; nothing for
// an absent clip. Logs "sound {:?}" with the clip's path at debug level.
void play_sound(ecs::Commands& commands, const std::optional<Clip>& clip, SoundPlacement placement, float volume,
                float spatial_scale);

// The library key a click on a node of that name plays.
std::string_view click_sound_key(std::string_view node_name);

// Update, after the scene's: one sound per click of the frame (falling back to "ui/Click").
void ui_sounds(ecs::MessageReader<ngui::NguiClick> clicks, ecs::Option<ecs::Res<SoundLibrary>> library,
               ecs::Commands commands);

// ---- the player's sounds ----

// Per match: fresh at every match start.
struct PlayerSoundState {
    bool started = false;
    bool was_grounded = false;
    float air_time = 0.0f;
    float step_timer = 0.0f;
    std::uint64_t rng = 0;
    float last_health = 0.0f;
    float hurt_cooldown = 0.0f;
    std::optional<std::size_t> last_slot;
};

// What the weapons' loadout tells the player's sounds.
struct LoadoutSounds {
    std::size_t current_slot = 0;
    std::size_t slot_count = 0;
    std::optional<Clip> current_loading;  // the current slot's own "loading" sound
};

struct PlayerSoundInput {
    glm::vec3 velocity{0.0f};
    bool grounded = false;
    float dt = 0.0f;
    std::optional<float> health;  // with PlayerState
    bool team_fight = false;
    std::optional<LoadoutSounds> loadout;
};

// One sound to play: a library key and variant, or a clip of its own when the key is empty.
struct SoundCue {
    std::string_view key;
    std::size_t pick = 0;
    float volume = 1.0f;
    std::optional<Clip> clip;
    friend bool operator==(const SoundCue& a, const SoundCue& b) {
        return a.key == b.key && a.pick == b.pick && a.volume == b.volume && a.clip == b.clip;
    }
};

// The weapon-change key of a loadout slot.
std::string_view weapon_change_key(std::size_t slot);

// One run of the player's sounds: jump, landing, footsteps, hurt and death, weapon change.
std::vector<SoundCue> player_sound_cues(PlayerSoundState& state, const PlayerSoundInput& input, std::size_t step_variants);

// Plays the cues, none of them spatial.
void play_cues(ecs::Commands& commands, const SoundLibrary& library, const std::vector<SoundCue>& cues);

void add_sound_messages(app::App& app);
void add_sound_systems(app::App& app);

inline constexpr modules::Module module{.name = "sound", .add_messages = add_sound_messages, .add_systems = add_sound_systems};

}  // namespace sound
