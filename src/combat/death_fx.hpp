#pragma once
// Death effects: the message that spawns an angel where a fighter died.
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace death_fx {

// An angel to spawn (a message); its contents arrive with the death effects.
struct SpawnAngel {};

inline constexpr modules::Module module{.name = "death_fx", .add_messages = scene::add_scene_messages<SpawnAngel>};

}  // namespace death_fx
