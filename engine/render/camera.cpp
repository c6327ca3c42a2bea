#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.hpp"

namespace quill::render {

float usable_fov_y(float fov_y) {
    constexpr float lowest = 1.0f * 0.017453292f;
    constexpr float highest = 179.0f * 0.017453292f;
    if (!std::isfinite(fov_y)) return 80.0f * 0.017453292f;
    return std::clamp(fov_y, lowest, highest);
}

glm::mat4 projection_matrix(const PerspectiveProjection& projection, float aspect) {
    const float near = std::isfinite(projection.near) && projection.near > 0.0f ? projection.near : 0.1f;
    const float far = std::isfinite(projection.far) && projection.far > near ? projection.far : near * 10000.0f;
    const float usable_aspect = std::isfinite(aspect) && aspect > 0.0f ? aspect : 1.0f;
    return glm::perspective(usable_fov_y(projection.fov_y), usable_aspect, near, far);
}

float fog_amount(const FogFalloff& falloff, float distance) {
    switch (falloff.kind) {
        case FogFalloffKind::Linear:
            return std::clamp((distance - falloff.start) / std::max(falloff.end - falloff.start, 1e-5f), 0.0f, 1.0f);
        case FogFalloffKind::Exponential:
            return 1.0f - std::exp(-distance * falloff.density);
        case FogFalloffKind::ExponentialSquared: {
            const float d = distance * falloff.density;
            return 1.0f - std::exp(-d * d);
        }
    }
    return 0.0f;
}

}  // namespace quill::render
