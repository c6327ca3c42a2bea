#pragma once
// Camera feel and hit feedback: the messages that kick the camera and mark hits.
#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace feel {

// A shot's recoil on the camera (a message).
struct ShotKick {};

// A hit or kill mark to show (a message).
struct HitMark {};

// Where a shot struck (a message).
struct ShotImpact {};

inline constexpr modules::Module module{.name = "feel",
                                        .add_messages = scene::add_scene_messages<ShotKick, HitMark, ShotImpact>};

}  // namespace feel
