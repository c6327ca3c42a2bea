// The sound library and play_sound.
#include "shell/sound.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/debug_format.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"
#include "shell/scene_state.hpp"
#include "shell/sound_volume.hpp"

namespace sound {

// Reads the text as a map of groups to maps of sounds, then flattens the two levels into one key.
std::optional<SoundIndex> parse_sound_index(std::string_view text) {
    using Groups = std::map<std::string, std::map<std::string, std::vector<std::string>>>;
    auto groups = json::read_text<Groups>(text);
    if (!groups) return std::nullopt;
    SoundIndex index;
    // Groups come in sorted order, and different pairs can join to one key: "a" with "b/c" and
    // "a/b" with "c" both give "a/b/c", where the later group, "a/b", wins.
    for (auto& [group, sounds] : *groups)
        for (auto& [name, files] : sounds) index.insert_or_assign(group + "/" + name, std::move(files));
    return index;
}

SoundLibrary build_sound_library(const std::filesystem::path& data_dir, const assets::AssetServer& server) {
    const auto text = core::read_export_file(data_dir, data_dir / "sounds" / "index.json");
    if (!text) return {};
    const auto index = parse_sound_index(*text);
    if (!index) return {};
    SoundLibrary library;
    for (const auto& [key, files] : *index) {
        // The entry is created even when the file list is empty, so a key can be present without
        // clips; sound_clip checks for that.
        std::vector<Clip>& clips = library.clips[key];
        // Clips keep the order of the index, so a pick names the same variant as in the file.
        for (const std::string& file : files) clips.push_back(server.load<assets::AudioClip>("sounds/" + file));
    }
    return library;
}

void load_sounds(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server, ecs::Commands commands) {
    commands.insert_resource(build_sound_library(data_dir->path, *server));
}

// Without a data directory or an asset server the old library stays. An unusable new index still
// replaces it, with an empty library.
void rebuild_sound_library(ecs::World& world) {
    const auto* data_dir = world.get_resource<paths::DataDir>();
    const auto* server = world.get_resource<assets::AssetServer>();
    if (!data_dir || !server) return;
    world.insert_resource(build_sound_library(data_dir->path, *server));
}

std::optional<Clip> sound_clip(const SoundLibrary& library, std::string_view key, std::size_t pick) {
    const auto it = library.clips.find(std::string(key));
    if (it == library.clips.end() || it->second.empty()) return std::nullopt;
    // The empty check above keeps this modulo from dividing by zero. With 3 variants, pick 7 gives
    // index 1, so callers may pass any number without knowing the count.
    return it->second[pick % it->second.size()];
}

void play_sound(ecs::Commands& commands, const std::optional<Clip>& clip, SoundPlacement placement, float volume,
                float spatial_scale) {
    if (!clip) return;
    if (spdlog::should_log(spdlog::level::debug)) {
        // The path is known to the server only; the line is worth the lookup only when shown.
        commands.add([id = clip->id().value](ecs::World& world) {
            // Looked up when the queued command runs, not when the sound is requested; with no
            // server the line is still logged, without a path.
            const auto* server = world.get_resource<assets::AssetServer>();
            quill::log::debug("sound {}", quill::log::shown(core::debug(server ? server->path_of(id) : std::nullopt)));
        });
    }
    // SFX_VOLUME is read once, here, so a later change does not reach this entity's settings. A
    // volume of 0.5 with SFX_VOLUME at 0.8 starts at 0.4.
    const audio::PlaybackSettings settings{.mode = audio::PlaybackMode::Despawn,
                                           .volume = volume * SFX_VOLUME.load(),
                                           .spatial = placement.spatial,
                                           .spatial_scale = placement.spatial ? glm::vec3(spatial_scale) : glm::vec3(1.0f)};
    // Only a spatial sound gets a Transform; otherwise the placement's position is ignored.
    if (placement.spatial) {
        commands.spawn(audio::AudioPlayer{*clip}, settings, ecs::Transform{.translation = placement.position});
        return;
    }
    commands.spawn(audio::AudioPlayer{*clip}, settings);
}

void play_cues(ecs::Commands& commands, const SoundLibrary& library, const std::vector<SoundCue>& cues) {
    for (const SoundCue& cue : cues) {
        // A cue's own clip counts only when its key is empty. A key that the library lacks gives
        // no clip, and play_sound then skips the cue.
        const std::optional<Clip> clip = cue.key.empty() ? cue.clip : sound_clip(library, cue.key, cue.pick);
        play_sound(commands, clip, {}, cue.volume, SPATIAL_SCALE);
    }
}

void add_sound_messages(app::App& app) { scene::add_scene_messages<ngui::NguiClick>(app); }

void add_sound_systems(app::App& app) {
    app.add_systems(app::Startup, ecs::sys<load_sounds>);
    // A click that turns the effects off or on is heard at the new volume.
    app.add_systems(app::Update,
                    ecs::chain(ecs::sys<follow_sfx_setting>, ecs::sys<ui_sounds>).after(ecs::sys<scene::run_scene_update>));
}

}  // namespace sound
