#pragma once
// Beams: the message that spawns one.
#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "shell/module.hpp"
#include "shell/scene_state.hpp"

namespace beams {

// A beam that follows the camera: its start is the camera's transform applied to `offset` (camera space), its end
// the camera position plus forward times `length`.
struct BeamFollow {
    glm::vec3 offset{0.0f};
    float length = 0.0f;
};

// A beam to draw (a message).
struct SpawnBeam {
    std::string ray;                    // key in rays/rays.json; an unknown key spawns nothing
    std::optional<float> life;          // seconds; replaces the ray's own life
    std::optional<BeamFollow> follow;
    glm::vec3 from{0.0f};               // world space
    glm::vec3 to{0.0f};                 // world space
};

inline constexpr modules::Module module{.name = "beams", .add_messages = scene::add_scene_messages<SpawnBeam>};

}  // namespace beams
