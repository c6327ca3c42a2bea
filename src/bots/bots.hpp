#pragma once
// Bots: the damage messages between the bots, the player and the props.
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace bots {

// Damage to a bot or an explosive prop (a message); its contents arrive with the bots.
struct BotDamage {};

// The player was hit (a message): drives the damage flash, the hit arrow and the camera feel.
struct PlayerHit {};

inline constexpr modules::Module module{.name = "bots", .add_messages = scene::add_scene_messages<BotDamage, PlayerHit>};

}  // namespace bots
