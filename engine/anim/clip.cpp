// Curve sampling and clip bookkeeping.
#include <algorithm>
#include <tuple>

#include "engine/anim/anim.hpp"

namespace quill::anim {
namespace {

// glm's quaternion constructor takes w first, while curve values hold x, y, z, w, so conversions
// go through this helper and the one below.
glm::quat as_quat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 as_vec4(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }

// A zero vector has no direction to scale to unit length, so it becomes the identity rotation
// instead of dividing by zero.
glm::vec4 normalised_rotation(const glm::vec4& v) {
    const float length = glm::length(v);
    return length > 0.0f ? v / length : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

// The key's value: cubic-spline keys hold (in-tangent, value, out-tangent).
glm::vec4 key_value(const Curve& curve, std::size_t key) {
    return curve.interpolation == Interpolation::CubicSpline ? curve.values[key * 3 + 1] : curve.values[key];
}

// Cubic Hermite between keys k and k + 1, using the out-tangent of the first and the in-tangent of
// the second. Tangents are per second, so dt scales them to the segment. At s = 0 the result is
// p0, at s = 1 it is p1, and at s = 0.5 the factors are 0.5, 0.125, 0.5 and -0.125.
glm::vec4 hermite(const Curve& curve, std::size_t k, float s, float dt) {
    const glm::vec4 p0 = curve.values[k * 3 + 1];
    const glm::vec4 m0 = curve.values[k * 3 + 2] * dt;
    const glm::vec4 p1 = curve.values[(k + 1) * 3 + 1];
    const glm::vec4 m1 = curve.values[(k + 1) * 3] * dt;
    const float s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * p1 + (s3 - s2) * m1;
}

}  // namespace

void finish_clip(AnimationClip& clip) {
    // animate_targets finds a target's curves by binary search and walks them as one run, so a
    // clip needs this order before it is played. Curves with equal target and property keep their
    // relative order.
    std::stable_sort(clip.curves.begin(), clip.curves.end(), [](const Curve& a, const Curve& b) {
        return std::tie(a.target, a.property) < std::tie(b.target, b.property);
    });
    clip.duration = 0.0f;
    for (const auto& curve : clip.curves)
        if (!curve.times.empty()) clip.duration = std::max(clip.duration, curve.times.back());
}

glm::vec4 sample_curve(const Curve& curve, float time) {
    const std::size_t per_key = curve.interpolation == Interpolation::CubicSpline ? 3 : 1;
    // Counts complete keys, so a curve with 4 times but 7 cubic values has 2 keys and the surplus
    // is ignored.
    const std::size_t keys = std::min(curve.times.size(), curve.values.size() / per_key);
    // Without keys the result is neutral: scale one, or x, y, z zero with w one, which serves as
    // identity rotation and as zero translation.
    if (keys == 0) return curve.property == TargetProperty::Scale ? glm::vec4(1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const bool rotation = curve.property == TargetProperty::Rotation;
    const auto finish = [&](const glm::vec4& v) { return rotation ? normalised_rotation(v) : v; };
    if (keys == 1 || time <= curve.times.front()) return finish(key_value(curve, 0));
    if (time >= curve.times[keys - 1]) return finish(key_value(curve, keys - 1));

    // The early returns leave a time inside the key range, so there is a key on both sides. With
    // times 0, 1, 2 and time 1, the first later key is index 2, giving k = 1 and s = 0.
    const auto next = std::upper_bound(curve.times.begin(), curve.times.begin() + static_cast<std::ptrdiff_t>(keys), time);
    const std::size_t k = static_cast<std::size_t>(next - curve.times.begin()) - 1;
    const float dt = curve.times[k + 1] - curve.times[k];
    const float s = dt > 0.0f ? (time - curve.times[k]) / dt : 0.0f;
    switch (curve.interpolation) {
        case Interpolation::Step: return finish(key_value(curve, k));
        case Interpolation::CubicSpline: return finish(hermite(curve, k, s, dt));
        case Interpolation::Linear: break;
    }
    if (rotation) return normalised_rotation(as_vec4(glm::slerp(as_quat(curve.values[k]), as_quat(curve.values[k + 1]), s)));
    return glm::mix(curve.values[k], curve.values[k + 1], s);
}

AnimationTargetId AnimationTargetId::from_names(std::span<const std::string> path) {
    // FNV-1a over the names, each followed by a zero byte so "a/b" + "c" differs from "a" + "b/c".
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (const auto& name : path) {
        for (const char c : name) mix(static_cast<unsigned char>(c));
        mix(0);
    }
    return AnimationTargetId{hash};
}

}  // namespace quill::anim
