#pragma once
// Particles: the message that bursts particles at a point.
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace particles {

// A particle burst (a message); its contents arrive with the particle system.
struct Burst {};

inline constexpr modules::Module module{.name = "particles", .add_messages = scene::add_scene_messages<Burst>};

}  // namespace particles
