#pragma once
// The numbers that fix the map's brightness: the exported light values in physical units, the
// camera exposure and the probe volume's size.
#include <array>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace lighting {

// EV100 = -log2(1.2): the exposure factor 1 / (1.2 * 2^EV100) is then exactly 1.
inline constexpr float UNIT_EV100 = -0.2630344f;

// A point or spot light's range, never below 0.1 m.
float light_range(float range);
// Luminous power in lumens: (H/5) * 4 pi * (H/5) * pi * 0.5 * intensity with H the range, in
// that order in 32-bit floats.
float point_light_lumens(float range, float intensity);

struct SpotCone {
    float outer = 0.0f;  // radians from the axis
    float inner = 0.0f;
};
// Outer: half the exported angle (degrees) in radians, 30 degrees when absent; inner 0.75 outer.
SpotCone spot_cone(std::optional<float> spot_angle);

// Illuminance in lux of an exported directional light.
float directional_lux(float intensity);

// Per axis: the extent plus one probe spacing, so probes sit at the cell centres of the volume's
// unit cube and the first and last lie exactly on min and max. A flat axis gets the widest size.
glm::vec3 probe_volume_scale(glm::vec3 min, glm::vec3 max, const std::array<std::uint32_t, 3>& resolution);

// Bytes that probes.bin must hold (48 per probe); none when the product does not fit 64 bits.
std::optional<std::uint64_t> probe_file_bytes(const std::array<std::uint32_t, 3>& resolution);

// The rotation that turns a light's forward axis (-Z) along the direction, +Y up; a zero or
// non-finite direction points straight down.
glm::quat light_rotation(glm::vec3 direction);

}  // namespace lighting
