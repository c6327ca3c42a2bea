// colliders.json records: reading, the world-matrix decomposition and the shape of each kind.
#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"

template <>
struct json::Codec<map::ColliderDef> : json::RecordCodec<map::ColliderDef> {
    using D = map::ColliderDef;
    static constexpr std::string_view name = "ColliderDef";
    // The kind stays plain text here; collider_shape decides what it means and fills in defaults
    // for the optional size, radius and height.
    static constexpr auto fields = std::make_tuple(
        required("name", &D::name), required("kind", &D::kind), required("trigger", &D::trigger),
        required("world", &D::world), field("center", &D::center), optional("size", &D::size),
        optional("radius", &D::radius), optional("height", &D::height), optional("direction", &D::direction),
        optional("tag", &D::tag));
};

namespace map {

using core::fail;
using core::Result;

Result<std::vector<ColliderDef>> parse_colliders_json(std::string_view text) {
    return json::read_text<std::vector<ColliderDef>>(text);
}

// Splits a column-major matrix into translation, rotation and scale. For a diagonal of -2, 3, 4
// the lengths are 2, 3, 4 and the determinant is -24, so the scale becomes (-2, 3, 4) and the
// rotation is none.
Result<ecs::Transform> decompose_world_matrix(const std::array<float, 16>& world) {
    for (const float number : world)
        if (!std::isfinite(number)) return fail("world matrix holds a number that is not finite");
    glm::mat4 m;
    // Elements 12 to 14 therefore hold the translation.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) m[column][row] = world[static_cast<std::size_t>(column * 4 + row)];
    const float d = glm::determinant(m);
    glm::vec3 scale(glm::length(m[0]), glm::length(m[1]), glm::length(m[2]));
    // Asking for "not greater than zero" also catches NaN. The determinant finds axes that have
    // length but lie in one plane, and an overflow to infinity.
    if (!(scale.x > 0.0f && scale.y > 0.0f && scale.z > 0.0f) || !std::isfinite(d) || d == 0.0f)
        return fail("world matrix has a collapsed axis");
    // A quaternion cannot hold a reflection, so a mirrored matrix puts the sign on x. Dividing by
    // that signed scale below flips the first column and leaves a proper rotation, whichever axis
    // was mirrored.
    if (std::signbit(d)) scale.x = -scale.x;
    const glm::mat3 rotation{glm::vec3(m[0]) / scale.x, glm::vec3(m[1]) / scale.y, glm::vec3(m[2]) / scale.z};
    return ecs::Transform{glm::vec3(m[3]), glm::normalize(glm::quat_cast(rotation)), scale};
}

namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A radius counts by its absolute value; zero and non-finite values are refused.
Result<float> usable_radius(const std::optional<float>& radius) {
    // A missing radius counts as 0.5.
    const float r = std::abs(radius.value_or(0.5f));
    if (!(r > 0.0f) || !std::isfinite(r)) return fail(fmt::format("radius {} is not usable", radius.value_or(0.5f)));
    return r;
}

// A quarter turn that lays the capsule's y axis along x (0) or z (2).
glm::quat capsule_rotation(const std::optional<std::uint32_t>& direction) {
    // Sine and cosine of 45 degrees, half of the quarter turn.
    constexpr float h = 0.70710677f;
    // An empty direction equals neither number, so a missing one, like 1 or any other value,
    // leaves the capsule along y.
    if (direction == 0u) return glm::quat(h, 0.0f, 0.0f, h);
    if (direction == 2u) return glm::quat(h, h, 0.0f, 0.0f);
    return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace

// Has three outcomes: a shape, an error for unusable numbers, or success with an empty optional
// for a kind not listed here. Callers must tell the last two apart.
Result<std::optional<ColliderShape>> collider_shape(const ColliderDef& def) {
    using namespace quill::physics;
    if (def.kind == "box") {
        // A missing size is a unit cube and negative sizes count as positive: (2, -4, 1) gives
        // half extents (1, 2, 0.5).
        const glm::vec3 size = glm::abs(def.size.value_or(glm::vec3(1.0f)));
        if (!finite(size)) return fail("box size is not finite");
        return std::optional<ColliderShape>(ColliderShape{Box{size * 0.5f}});
    }
    if (def.kind == "sphere") {
        auto radius = usable_radius(def.radius);
        if (!radius) return fail(radius.error());
        return std::optional<ColliderShape>(ColliderShape{Sphere{*radius}});
    }
    if (def.kind == "capsule") {
        auto radius = usable_radius(def.radius);
        if (!radius) return fail(radius.error());
        // Any finite height counts: one of at most twice the radius, zero or negative included,
        // leaves only the two caps.
        const float height = def.height.value_or(2.0f);
        if (!std::isfinite(height)) return fail(fmt::format("height {} is not usable", height));
        // The height includes both caps. Height 2 with radius 0.5 leaves a middle of 1, stored as
        // a half segment of 0.5.
        const float middle = std::max(height - 2.0f * *radius, 0.0f);
        return std::optional<ColliderShape>(ColliderShape{Capsule{middle * 0.5f, *radius, Axis::Y}, capsule_rotation(def.direction)});
    }
    return std::optional<ColliderShape>();
}

// An upper bound on how far the collider extends from the world origin. A translation of length
// 10, a largest scale of 2, a centre 1 away and a sphere of radius 0.5 give 10 + 2 * 1.5 = 13.
float collider_reach(const ColliderDef& def, const ecs::Transform& transform, const ColliderShape& shape) {
    using namespace quill::physics;
    const float shape_radius = std::visit(
        [](const auto& s) -> float {
            using S = std::decay_t<decltype(s)>;
            // The farthest point from the shape's own centre is a corner for a box and a cap's tip
            // for a capsule. The shape's rotation does not change these distances, so it is left
            // out.
            if constexpr (std::is_same_v<S, Box>) return glm::length(s.half_extents);
            else if constexpr (std::is_same_v<S, Sphere>) return s.radius;
            else if constexpr (std::is_same_v<S, Capsule>) return s.half_segment + s.radius;
            else return 0.0f;  // colliders.json has no meshes
        },
        shape.shape);
    const glm::vec3 scale = glm::abs(transform.scale);
    // The largest axis is applied to everything, so uneven scales can overstate the reach but not
    // understate it.
    const float largest_scale = std::max({scale.x, scale.y, scale.z});
    return glm::length(transform.translation) + largest_scale * (glm::length(def.center) + shape_radius);
}

}  // namespace map
