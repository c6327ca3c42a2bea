#pragma once
// Camera feel and hit feedback: the messages that kick the camera and mark hits.
#include <cstdint>
#include <glm/vec3.hpp>

namespace feel {

// A shot's upward recoil on the camera (a message).
struct ShotKick {
    float degrees = 0.0f;
};

// Hit mark strengths; a larger value is a stronger mark.
enum class HitKind : std::uint8_t { Hit = 0, Head = 1, Kill = 2 };

// A hit, head or kill mark to show (a message).
struct HitMark {
    HitKind kind = HitKind::Hit;
};

// Where a shot struck a surface (a message).
struct ShotImpact {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};  // unit
};

}  // namespace feel
