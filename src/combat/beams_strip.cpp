// The strip's widths: the ray's width shaped by its width curve.
#include <algorithm>

#include "combat/beams.hpp"

namespace beams {

namespace {
// A ray without a curve is drawn at a twentieth of its width.
constexpr float NO_CURVE_FACTOR = 0.05f;
constexpr float MIN_CURVE_SPAN = 0.0001f;
}  // namespace

float width_factor(const std::vector<std::array<float, 2>>& curve, float x) {
    if (curve.empty()) return NO_CURVE_FACTOR;
    // Only the first and last keys count; the ones between have no effect.
    const auto [ta, va] = curve.front();
    const auto [tb, vb] = curve.back();
    if (curve.size() == 1) return va;
    return va + (vb - va) * std::clamp((x - ta) / std::max(tb - ta, MIN_CURVE_SPAN), 0.0f, 1.0f);
}

StripWidths strip_widths(const RayDef& ray) {
    const float width = std::max(ray.width, MIN_WIDTH);
    return {width * width_factor(ray.width_curve, 0.0f), width * width_factor(ray.width_curve, 1.0f)};
}

}  // namespace beams
