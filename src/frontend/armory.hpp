#pragma once
// The armory screen (in the lobby): its state and the systems it adds to the menu scene.
#include <cstdint>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/window/window.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace armory {

// The armory screen's state, on the entity of its screen.
struct Armory {
    std::uint32_t scroll_offset = 0;  // rows of the item list above the first shown one
    bool list_refresh = false;        // the list is rebuilt from the offset, then this is cleared
    bool scroll_locked = false;       // while set the wheel does not scroll the list
};

// A wheel movement in lines (positive away from the user) as the rows it scrolls: the whole rows
// it touches, down positive. 0 for no movement.
std::int64_t wheel_rows(float lines);

// The wheel scrolls every shown, unlocked armory list; a changed offset asks for a refresh.
void scroll_armory_list(ecs::Res<window::MouseWheel> wheel,
                        ecs::Query<Armory&, const ecs::InheritedVisibility&> armories);

// The armory's systems in the lobby's Update.
void add_armory_systems(ecs::World& world);

inline constexpr modules::Module module{.name = "armory", .menu_scene = add_armory_systems};

}  // namespace armory
