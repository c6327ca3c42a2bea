#include "program/scene_hooks.hpp"

#include "program/module_list.hpp"

namespace program {
namespace {

using modules::Module;
using quill::ecs::World;

void setup_scene_hook(World& world) { call_each(&Module::setup_scene, world); }

void menu_scene_hook(World& world) { call_each(&Module::menu_scene, world); }

// A match: the game part of every module, always all and in list order.
void build_game_scene(World& world) { call_each(&Module::game_scene, world); }

}  // namespace

scene::SceneHooks scene_hooks() { return {setup_scene_hook, menu_scene_hook, build_game_scene}; }

}  // namespace program
