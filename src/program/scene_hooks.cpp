#include "program/scene_hooks.hpp"

#include "program/module_list.hpp"
#include "shell/assembly.hpp"

namespace program {

// A match is the game part of every module, always all and in list order.
scene::SceneHooks scene_hooks() { return modules::scene_hooks_of(game_modules()); }

}  // namespace program
