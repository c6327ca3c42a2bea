/*
 * Turns camera settings into a projection matrix, maps world points to viewport pixels and
 * computes how much fog covers a distance. Unusable settings are replaced or clamped rather than
 * reported, so projection_matrix can be built from them, and world_to_viewport goes through that
 * same matrix.
 */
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

std::optional<glm::vec2> world_to_viewport(const PerspectiveProjection& projection, const glm::mat4& camera,
                                           glm::vec2 viewport_size, glm::vec3 point) {
    // Written as a negated test so that NaN sizes are turned away too.
    if (!(viewport_size.x > 0.0f && viewport_size.y > 0.0f)) return std::nullopt;
    const glm::vec4 clip = projection_matrix(projection, viewport_size.x / viewport_size.y) * glm::inverse(camera) * glm::vec4(point, 1.0f);
    // Points level with the camera or behind it have no positive w and would divide by zero or
    // come out mirrored.
    if (!(clip.w > 0.0f)) return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (!(ndc.z >= -1.0f && ndc.z <= 1.0f) || !std::isfinite(ndc.x) || !std::isfinite(ndc.y)) return std::nullopt;
    // Pixel y runs downwards: ndc (0, 0.5) in 800 by 600 gives (400, 150). Points beside the
    // viewport are still returned, with coordinates outside it.
    return glm::vec2((ndc.x + 1.0f) * 0.5f * viewport_size.x, (1.0f - ndc.y) * 0.5f * viewport_size.y);
}

float fog_amount(const FogFalloff& falloff, float distance) {
    switch (falloff.kind) {
        case FogFalloffKind::Linear:
            // The floor on the span avoids a division by zero when start and end coincide.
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
