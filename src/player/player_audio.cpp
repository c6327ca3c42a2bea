// The spatial listener on the match camera and the player's sounds.
#include "player/player_audio.hpp"

#include "engine/core/text.hpp"
#include "match/frame_phases.hpp"
#include "player/player.hpp"
#include "shell/engine.hpp"
#include "shell/scene.hpp"

namespace camera {

// Gives the camera its listener once, then turns the player's motion and health into sound cues
// frame by frame. What must be remembered between frames lives in the system's local state.
void add_spatial_listener(ecs::Query<ecs::Entity, ecs::With<PlayerCamera>> cameras,
                          ecs::Commands commands) {
    for (auto [camera] : cameras) commands.insert(camera, audio::SpatialListener{});
}

}  // namespace camera

namespace player {

// An unset mode gives false.
bool is_team_fight(const launch::LaunchOptions& options) {
    return options.mode && core::equals_ignore_ascii_case(*options.mode, "teamfight");
}

void player_sounds(ecs::Option<ecs::Res<sound::SoundLibrary>> library, ecs::Res<app::GameTime> time,
                   ecs::Res<launch::LaunchOptions> options, ecs::Query<const Player&> players,
                   ecs::Option<ecs::Res<PlayerState>> state, ecs::Option<ecs::Res<sound::LoadoutSounds>> loadout,
                   ecs::Local<sound::PlayerSoundState> local, ecs::Commands commands) {
    // Without a library or a player the function leaves before the local state is touched, so that
    // state stays as the last full run left it.
    if (!library) return;
    const auto player = players.single();
    if (!player) return;
    const auto& [body] = *player;
    // A missing PlayerState is passed on as no health, which stays distinct from a health of 0.
    const sound::PlayerSoundInput input{.velocity = body.velocity,
                                        .grounded = body.grounded,
                                        .dt = static_cast<float>(time->delta),
                                        .health = state ? std::optional<float>(state->health) : std::nullopt,
                                        .team_fight = is_team_fight(*options),
                                        .loadout = loadout ? std::optional(*loadout) : std::nullopt};
    // A missing clip entry counts as zero step variants instead of being an error.
    const auto steps = library->clips.find("player/stepWalkAudioClips");
    const std::size_t step_variants = steps == library->clips.end() ? 0 : steps->second.size();
    sound::play_cues(commands, *library, sound::player_sound_cues(*local, input, step_variants));
}

// The sounds go into the present phase, the same one as the player's trace.
void add_player_audio(ecs::World& world) {
    scene::add_scene_systems(world, scene::PostStartup, ecs::sys<camera::add_spatial_listener>);
    scene::add_scene_systems(world, scene::Update, phases::present(ecs::sys<player_sounds>));
}

}  // namespace player
