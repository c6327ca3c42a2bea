#pragma once
// Assembling the program from a list of modules: one part of every listed module at a time, in
// list order. The program assembles itself from its own list; tests assemble from another.
#include <span>

#include "shell/engine.hpp"
#include "shell/module.hpp"
#include "shell/scene.hpp"

namespace modules {

// Calls the part (a pointer to a Module member) of every listed module that has it, in list order.
template <class Part, class Target>
void call_each(std::span<const Module> list, Part Module::*part, Target& target) {
    for (const Module& entry : list)
        if (const auto call = entry.*part) call(target);
}

// Reads every listed module's launch options into its resource, in list order.
void insert_launch_options(std::span<const Module> list, app::App& app);

// The three scene builds: each is its scene's part of every listed module. The list must outlive
// the hooks.
scene::SceneHooks scene_hooks_of(std::span<const Module> list);

}  // namespace modules
