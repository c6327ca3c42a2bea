#pragma once
// The phases of a scene's frame, shared by every module that adds systems to a scene's Update or
// FixedUpdate. A system whose data crosses modules (a message, a resource or a component another
// module reads or writes) sits in the phase of what it does, so the frame's order follows from the
// phases and never from the order in which the modules are listed or built:
//   input    what came in since the last frame: loaded assets, devices, the view, the player's own
//            movement
//   act      what the player and the bots do: clicks handled (the layout runtime's of the frame
//            before), shots and the projectiles they fire, attacks, waves
//   resolve  what follows from it: damage, deaths, respawns, pickups
//   present  what the frame shows and plays: effects, the match's screens, sounds
//   layout   the layout of every screen the frame edited, and the clicks on it
// A system or group enters a phase through the phase's function, which also orders it after every
// earlier phase (so an empty phase between two others keeps them in order). A module orders its
// own systems within a phase itself.
#include <utility>

#include "engine/ecs/schedule.hpp"
#include "shell/engine.hpp"

namespace phases {

// The sets; optional, since a scene may have no system in one of them.
struct Input : ecs::OptionalSystemSet {};
struct Act : ecs::OptionalSystemSet {};
struct Resolve : ecs::OptionalSystemSet {};
struct Present : ecs::OptionalSystemSet {};
struct Layout : ecs::OptionalSystemSet {};

template <class Config>
ecs::SystemConfigs input(Config&& config) {
    return ecs::configure(std::forward<Config>(config)).in_set(Input{});
}
template <class Config>
ecs::SystemConfigs act(Config&& config) {
    return ecs::configure(std::forward<Config>(config)).in_set(Act{}).after(Input{});
}
template <class Config>
ecs::SystemConfigs resolve(Config&& config) {
    return ecs::configure(std::forward<Config>(config)).in_set(Resolve{}).after(Input{}).after(Act{});
}
template <class Config>
ecs::SystemConfigs present(Config&& config) {
    return ecs::configure(std::forward<Config>(config)).in_set(Present{}).after(Input{}).after(Act{}).after(Resolve{});
}
template <class Config>
ecs::SystemConfigs layout(Config&& config) {
    return ecs::configure(std::forward<Config>(config))
        .in_set(Layout{})
        .after(Input{})
        .after(Act{})
        .after(Resolve{})
        .after(Present{});
}

}  // namespace phases
