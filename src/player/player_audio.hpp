#pragma once
// The match's ears and the player's own sounds.
#include "engine/app/app.hpp"
#include "engine/audio/audio.hpp"
#include "engine/ecs/ecs.hpp"
#include "match/match_state.hpp"
#include "player/camera.hpp"
#include "shell/launch_options.hpp"
#include "shell/sound.hpp"

namespace player {
struct Player;
}

namespace camera {

// PostStartup: the spatial listener on the match camera, ears 0.15 m left and right.
void add_spatial_listener(quill::ecs::Query<quill::ecs::Entity, quill::ecs::With<PlayerCamera>> cameras, quill::ecs::Commands commands);

}  // namespace camera

namespace player {

// TRWK_MODE is "teamfight", ignoring ASCII case.
bool is_team_fight(const launch::LaunchOptions& options);

// Update: the jump, landing, step, hurt, death and weapon-change sounds of the one player (the
// weapon changes from the LoadoutSounds the weapons publish).
void player_sounds(quill::ecs::Option<quill::ecs::Res<sound::SoundLibrary>> library, quill::ecs::Res<quill::app::GameTime> time,
                   quill::ecs::Res<launch::LaunchOptions> options, quill::ecs::Query<const Player&> players,
                   quill::ecs::Option<quill::ecs::Res<PlayerState>> state,
                   quill::ecs::Option<quill::ecs::Res<sound::LoadoutSounds>> loadout,
                   quill::ecs::Local<sound::PlayerSoundState> local, quill::ecs::Commands commands);

// The listener in PostStartup and the player's sounds in Update.
void add_player_audio(quill::ecs::World& world);

}  // namespace player
