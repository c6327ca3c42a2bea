/*
 * Converts a colour channel between sRGB and linear; the straight segment near black also keeps
 * negative values away from pow.
 */
#include "engine/assets/material.hpp"

#include <cmath>

namespace quill::assets {

float srgb_to_linear(float value) {
    if (value <= 0.04045f) return value / 12.92f;
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
}

float linear_to_srgb(float value) {
    if (value <= 0.0031308f) return value * 12.92f;
    return 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

}  // namespace quill::assets
