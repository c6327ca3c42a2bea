// The lobby's 3D scene: the map seen from its menu camera, the default character at its spot, and
// the looping music.
#include <algorithm>
#include <cmath>
#include <deque>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "engine/core/files.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"
#include "engine/render/render.hpp"
#include "frontend/menu_options.hpp"
#include "frontend/menu_scene.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"
#include "shell/scene_state.hpp"
#include "world/map.hpp"
#include "world/map_paths.hpp"

// All four values are required, since a view cannot be built from a part of them.
template <>
struct json::Codec<menu::LobbyCam> : json::RecordCodec<menu::LobbyCam> {
    using R = menu::LobbyCam;
    static constexpr std::string_view name = "LobbyCam";
    static constexpr auto fields = std::make_tuple(required("position", &R::position), required("forward", &R::forward),
                                                   required("up", &R::up), required("fov", &R::fov));
};

// Only the cameras are taken here; spawn_lobby_scene hands the same text to map::parse_map_info
// for the rest.
template <>
struct json::Codec<menu::LobbyInfo> : json::RecordCodec<menu::LobbyInfo> {
    static constexpr std::string_view name = "LobbyInfo";
    static constexpr auto fields = std::make_tuple(field("cameras", &menu::LobbyInfo::cameras));
};

namespace menu {
namespace {

constexpr std::string_view CHARACTER = "characters/default/character.gltf";
constexpr std::string_view CHARACTER_SPOT = "MainMenu_Pers_MainMenu";
// Degrees to radians, pi / 180: a camera fov of 60 becomes about 1.047.
constexpr float DEGREES = 0.017453292f;
constexpr float CAMERA_NEAR = 0.1f;
constexpr float CAMERA_FAR = 1000.0f;

// The rotation that looks along forward with up; none when the two give no frame.
std::optional<glm::quat> look_rotation(glm::vec3 forward, glm::vec3 up) {
    const glm::vec3 side = glm::cross(forward, up);
    // The negated comparisons also turn away NaN. Parallel vectors, such as forward and up both
    // (0, 1, 0), have a zero cross product and fix no roll.
    if (!(glm::length(forward) > 0.0f) || !(glm::length(side) > 1e-6f)) return std::nullopt;
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), forward, up);
    // lookAt gives the transform from world to camera; its inverse holds the camera's own
    // orientation.
    const glm::quat rotation = glm::quat_cast(glm::inverse(view));
    if (!std::isfinite(rotation.w) || !std::isfinite(rotation.x)) return std::nullopt;
    return glm::normalize(rotation);
}

// Searches level by level, so the player nearest to root is found first. A player on root itself
// does not count.
std::optional<ecs::Entity> first_player_below(ecs::Entity root, ecs::Query<const ecs::Children&>& children,
                                              ecs::Query<anim::AnimationPlayer&>& players) {
    std::deque<ecs::Entity> open{root};
    while (!open.empty()) {
        const ecs::Entity at = open.front();
        open.pop_front();
        if (at != root && players.contains(at)) return at;
        if (const auto below = children.get(at))
            for (const ecs::Entity child : std::get<0>(*below).entities) open.push_back(child);
    }
    return std::nullopt;
}

}  // namespace

// Text that fails to parse and an empty list both give none, which lobby_view answers with its
// fixed view.
std::optional<LobbyCam> first_lobby_camera(std::string_view info_text) {
    auto info = json::read_text<LobbyInfo>(info_text);
    if (!info || info->cameras.empty()) return std::nullopt;
    return info->cameras.front();
}

// Without a camera the view stands at (0, 2, 6) and looks towards (0, 1, 0), with the fov that
// LobbyView starts with. That direction is not parallel to up, so look_rotation has a value to
// dereference.
LobbyView lobby_view(const std::optional<LobbyCam>& camera) {
    LobbyView view;
    if (!camera) {
        view.transform.translation = {0.0f, 2.0f, 6.0f};
        view.transform.rotation = *look_rotation({0.0f, -1.0f, -6.0f}, {0.0f, 1.0f, 0.0f});
        return view;
    }
    view.transform.translation = camera->position;
    // A camera whose vectors give no frame keeps its position and gets the identity rotation.
    view.transform.rotation = look_rotation(camera->forward, camera->up).value_or(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    view.fov_y = camera->fov * DEGREES;
    return view;
}

float lobby_music_volume(const settings::Settings& settings) {
    if (!settings.music_on) return 0.0f;
    return audio::clamp_volume(settings.music);
}

// Carries a changed setting over to music that is already playing. A sink is written only when its
// volume differs, so it is not touched by changes to other settings.
void follow_music_setting(ecs::Res<settings::Settings> settings,
                          ecs::Query<audio::AudioSink&, ecs::With<LobbyMusic>> music) {
    if (!settings.is_changed()) return;
    const float volume = lobby_music_volume(*settings);
    for (auto [sink] : music)
        if (sink.read().volume != volume) sink->volume = volume;
}

// Splits a matrix into translation, rotation and scale; skew and perspective are dropped. When it
// cannot be decomposed, for instance with a scale of zero, the position in the fourth column is
// still kept.
ecs::Transform transform_from_matrix(const glm::mat4& matrix) {
    glm::vec3 scale{1.0f}, translation{0.0f}, skew{0.0f};
    glm::vec4 perspective{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    if (!glm::decompose(matrix, scale, rotation, translation, skew, perspective))
        return ecs::Transform{glm::vec3(matrix[3])};
    return ecs::Transform{translation, rotation, scale};
}

// Spawns the camera in every case, then the map, character and music as far as their files exist.
// The character starts at the origin and is moved by place_lobby_character once the map's spot is
// there.
void spawn_lobby_scene(ecs::Commands commands, ecs::Res<paths::DataDir> data_dir,
                       ecs::Res<assets::AssetServer> server,
                       ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs,
                       ecs::Res<settings::Settings> settings, ecs::Res<MenuOptions> options) {
    // The lobby's name comes from outside: a name that would leave the data directory gives no folder.
    const auto found = map::data_path(data_dir->path, {"maps", options->lobby});
    const std::filesystem::path lobby = found.value_or(std::filesystem::path());
    const std::string folder = fmt::format("maps/{}", options->lobby);
    // Nothing is read for a rejected name. A failed read likewise leaves the text empty, and the
    // lobby goes on without it.
    const auto text = found ? core::read_export_file(data_dir->path, lobby / "info.json") : core::Result<std::string>(std::string());
    const std::string info = text ? *text : std::string();
    if (auto map_info = map::parse_map_info(info)) scene::insert_scene_resource(commands, std::move(*map_info));
    const LobbyView view = lobby_view(first_lobby_camera(info));
    commands.spawn(ecs::Name{"lobby camera"}, view.transform, ecs::Visibility::Inherited, render::Camera{},
                   render::PerspectiveProjection{view.fov_y, 1.0f, CAMERA_NEAR, CAMERA_FAR});
    // The camera is already spawned here, so a lobby without a map still has a view. Character and
    // music are skipped along with the map.
    if (!found || !export_files::file_exists(lobby / "map.gltf")) return;
    commands.spawn(ecs::Name{fmt::format("map {}", options->lobby)}, ecs::Transform{}, ecs::Visibility::Inherited,
                   gltf::SceneRoot{server->load<gltf::Gltf>(folder + "/map.gltf"), 0});
    if (export_files::file_exists(data_dir->path / CHARACTER)) {
        auto clip = server->load<anim::AnimationClip>(gltf::animation_label_path(CHARACTER, 0));
        auto made = anim::graph_from_clips({std::move(clip)});
        const auto graph = graphs->add(std::move(made.graph));
        // The graph and its node wait in LobbyCharacter, because the animation player they belong
        // to appears only when the glTF scene has been spawned.
        commands.spawn(ecs::Name{"lobby character"}, LobbyCharacter{graph, made.nodes.front(), false},
                       gltf::SceneRoot{server->load<gltf::Gltf>(CHARACTER), 0}, ecs::Transform{},
                       ecs::Visibility::Inherited);
    }
    if (export_files::file_exists(lobby / "sounds/music.wav")) {
        audio::PlaybackSettings playback;
        playback.mode = audio::PlaybackMode::Loop;
        // With music switched off the loop still starts, at volume 0, so follow_music_setting can
        // bring it in later.
        playback.volume = lobby_music_volume(*settings);
        commands.spawn(ecs::Name{"lobby music"},
                       audio::AudioPlayer{server->load<assets::AudioClip>(folder + "/sounds/music.wav")},
                       playback, LobbyMusic{});
    }
}

// Waits for two things that arrive with loaded scenes: the named spot in the map and the animation
// player below the character. Until both exist nothing is changed, and the next run tries again.
void place_lobby_character(ecs::Query<ecs::Entity, LobbyCharacter&, ecs::Transform&> characters,
                           ecs::Query<const ecs::Name&, const ecs::GlobalTransform&> spots,
                           ecs::Query<const ecs::Children&> children, ecs::Query<anim::AnimationPlayer&> players,
                           ecs::Commands commands) {
    for (auto [entity, character, transform] : characters) {
        if (character.read().placed) continue;
        std::optional<glm::mat4> spot;
        for (auto [name, global] : spots)
            if (name.value == CHARACTER_SPOT) {
                // The first node with the name decides; further ones are ignored.
                spot = global.matrix;
                break;
            }
        if (!spot) continue;
        const auto player = first_player_below(entity, children, players);
        if (!player) continue;
        *transform = transform_from_matrix(*spot);
        if (auto found = players.get(*player))
            std::get<0>(*found)->play(character.read().node).repeat_forever();
        // The player needs this graph handle to resolve the node it was just told to play.
        commands.insert(*player, anim::AnimationGraphHandle{character.read().graph});
        // From now on the character is skipped, so its transform is not reset and its animation is
        // not restarted.
        character->placed = true;
    }
}

}  // namespace menu
