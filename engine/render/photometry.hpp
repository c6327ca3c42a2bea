#pragma once
// Physical light units and camera exposure. Lights are given in lumens (point, spot) and lux
// (directional); the shader works in candela and lux, scaled by the camera's exposure.
#include <cmath>
#include <numbers>

namespace quill::render {

// EV100 whose exposure factor is exactly 1: 1 / (1.2 * 2^ev100) = 1.
inline constexpr float UNIT_EXPOSURE_EV100 = -0.2630344f;

// The factor that scales scene radiance into the HDR target.
inline float exposure_factor(float ev100) { return 1.0f / (1.2f * std::exp2(ev100)); }

// Luminous intensity of an isotropic source of the given power: lumens spread over 4 pi sr.
inline float candela_from_lumens(float lumens) { return lumens / (4.0f * std::numbers::pi_v<float>); }

}  // namespace quill::render
