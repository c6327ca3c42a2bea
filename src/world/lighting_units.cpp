#include "world/lighting_units.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lighting {

constexpr float PI = std::numbers::pi_v<float>;

float light_range(float range) { return std::max(range, 0.1f); }

float point_light_lumens(float range, float intensity) {
    const float h = light_range(range);
    return (h / 5.0f) * 4.0f * PI * (h / 5.0f) * PI * 0.5f * intensity;
}

SpotCone spot_cone(std::optional<float> spot_angle) {
    const float outer = spot_angle ? *spot_angle * 0.5f * 0.017453292f : 0.5235988f;
    return SpotCone{outer, 0.75f * outer};
}

float directional_lux(float intensity) { return intensity * PI; }

glm::vec3 probe_volume_scale(glm::vec3 min, glm::vec3 max, const std::array<std::uint32_t, 3>& resolution) {
    glm::vec3 scale;
    for (int axis = 0; axis < 3; ++axis) {
        const float extent = max[axis] - min[axis];
        const float spacings = std::max(static_cast<float>(resolution[static_cast<std::size_t>(axis)]) - 1.0f, 1.0f);
        scale[axis] = extent + extent / spacings;
    }
    // A flat grid (one layer of probes) would give a volume without thickness that no mesh lies
    // in, and a transform that cannot be inverted: the flat axis gets the grid's widest size, or
    // one metre when every axis is flat.
    const float widest = std::max({scale.x, scale.y, scale.z});
    for (int axis = 0; axis < 3; ++axis)
        if (scale[axis] == 0.0f) scale[axis] = widest > 0.0f ? widest : 1.0f;
    return scale;
}

std::optional<std::uint64_t> probe_file_bytes(const std::array<std::uint32_t, 3>& resolution) {
    std::uint64_t bytes = 48;
    for (const std::uint32_t n : resolution)
        if (__builtin_mul_overflow(bytes, std::uint64_t{n}, &bytes)) return std::nullopt;
    return bytes;
}

glm::quat light_rotation(glm::vec3 direction) {
    const float length = glm::length(direction);
    const glm::vec3 forward = length > 0.0f && std::isfinite(length) ? direction / length : glm::vec3(0.0f, -1.0f, 0.0f);
    // Straight up or down, +Y cannot be the up direction: any roll serves a light, take +Z's.
    const glm::vec3 up = std::abs(forward.y) > 0.9999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::quatLookAtRH(forward, up);
}

}  // namespace lighting
