#pragma once
// Death effects: the message that spawns an angel where a fighter died.
#include <glm/vec3.hpp>

namespace death_fx {

// An angel to spawn over a dead body (a message).
struct SpawnAngel {
    glm::vec3 position{0.0f};  // world position of the angel's origin, used unchanged
    float yaw = 0.0f;          // radians about +Y
};

}  // namespace death_fx
