#pragma once
// Beams: the message that spawns one.
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace beams {

// A beam to draw (a message); its contents arrive with the weapons.
struct SpawnBeam {};

inline constexpr modules::Module module{.name = "beams", .add_messages = scene::add_scene_messages<SpawnBeam>};

}  // namespace beams
