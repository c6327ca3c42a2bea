#pragma once
// The match's ears and the player's own sounds.
#include "engine/app/app.hpp"
#include "engine/audio/audio.hpp"
#include "engine/ecs/ecs.hpp"
#include "match/match_state.hpp"
#include "player/camera.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/sound.hpp"

namespace player {
struct Player;
}

namespace camera {

// PostStartup: the spatial listener on the match camera, ears 0.15 m left and right.
void add_spatial_listener(ecs::Query<ecs::Entity, ecs::With<PlayerCamera>> cameras, ecs::Commands commands);

}  // namespace camera

namespace player {

// TRWK_MODE is "teamfight", ignoring ASCII case.
bool is_team_fight(const launch::LaunchOptions& options);

// Update: the jump, landing, step, hurt, death and weapon-change sounds of the one player (the
// weapon changes from the LoadoutSounds the weapons publish).
void player_sounds(ecs::Option<ecs::Res<sound::SoundLibrary>> library, ecs::Res<app::GameTime> time,
                   ecs::Res<launch::LaunchOptions> options, ecs::Query<const Player&> players,
                   ecs::Option<ecs::Res<PlayerState>> state,
                   ecs::Option<ecs::Res<sound::LoadoutSounds>> loadout,
                   ecs::Local<sound::PlayerSoundState> local, ecs::Commands commands);

// The listener in PostStartup and the player's sounds in Update.
void add_player_audio(ecs::World& world);

}  // namespace player
