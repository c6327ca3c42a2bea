#pragma once
// The program's game modules, listed once. The assembly calls one part of every module at a time,
// in list order: the list order is the order of the messages, the resources, the systems outside
// the scenes and the builds within each scene.
#include <span>

#include "shell/assembly.hpp"
#include "shell/engine.hpp"

namespace program {

std::span<const modules::Module> game_modules();

// Reads every module's launch options into its resource, in list order.
void insert_launch_options(app::App& app);

// Calls the part (a pointer to a Module member) of every module that has it, in list order.
template <class Part, class Target>
void call_each(Part modules::Module::*part, Target& target) {
    modules::call_each(game_modules(), part, target);
}

}  // namespace program
