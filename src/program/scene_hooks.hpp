#pragma once
// The three scene builds that switch_scene calls: each is its scene's part of every game module.
#include "shell/scene.hpp"

namespace program {

scene::SceneHooks scene_hooks();

}  // namespace program
