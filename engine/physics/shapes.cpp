// Query shapes and collider shapes in Bullet's form, scaled.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.hpp"
#include "engine/physics/shapes.hpp"

namespace quill::physics {

namespace {

// Absolute values keep a mirrored scale from giving a negative radius: (-3, 1, 2) gives 3.
float largest(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

int axis_index(Axis axis) { return static_cast<int>(axis); }

// Bullet follows the indices straight into vertex memory, so one past the end would read foreign
// memory. With 3 vertices the valid indices are 0 to 2.
bool indices_valid(const TriangleMesh& mesh) {
    return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                       [&](std::uint32_t i) { return i < mesh.vertices.size(); });
}

// The capsule's radius takes the larger of the two scale components across its axis.
float capsule_radius_scale(Axis axis, glm::vec3 scale) {
    const glm::vec3 s = glm::abs(scale);
    switch (axis) {
    case Axis::X: return std::max(s.y, s.z);
    case Axis::Y: return std::max(s.x, s.z);
    case Axis::Z: return std::max(s.x, s.y);
    }
    // Reached only if axis holds a value outside the three named ones; the radius then stays
    // unscaled.
    return 1.0f;
}

}  // namespace

// The segment scales along the capsule's axis and the radius across it, so the result is still a
// true capsule. A Y capsule with half_segment 1 and radius 0.5 at scale (2, 3, 1) becomes
// half_segment 3 and radius 0.5 * max(2, 1) = 1.
Capsule scaled_capsule(const Capsule& capsule, glm::vec3 scale) {
    return Capsule{capsule.half_segment * std::abs(scale[axis_index(capsule.axis)]),
                   capsule.radius * capsule_radius_scale(capsule.axis, scale), capsule.axis};
}

// Builds the shape inside the caller's variant, replacing what it held. A mesh leaves it at
// monostate, which convex_of and make_primitive turn into null.
void make_convex(const Shape& shape, glm::vec3 scale, ConvexShape& out) {
    if (const auto* box = std::get_if<Box>(&shape)) {
        out.emplace<btBoxShape>(to_bt(box->half_extents * glm::abs(scale)));
    } else if (const auto* sphere = std::get_if<Sphere>(&shape)) {
        // A sphere cannot be stretched into an ellipsoid, so the largest component scales it
        // evenly: radius 1 at scale (1, 2, 1) becomes 2. point_inside has to use the same rule.
        out.emplace<btSphereShape>(sphere->radius * largest(scale));
    } else if (const auto* capsule = std::get_if<Capsule>(&shape)) {
        const Capsule c = scaled_capsule(*capsule, scale);
        // Bullet's capsule height is the distance between the centres of the two caps, without the
        // caps themselves. For half_segment 3 and radius 1 it is 6, while the whole capsule is 8
        // long.
        const float height = 2.0f * c.half_segment;
        switch (c.axis) {
        case Axis::X: out.emplace<btCapsuleShapeX>(c.radius, height); break;
        // Bullet's plain btCapsuleShape is the one that lies along Y.
        case Axis::Y: out.emplace<btCapsuleShape>(c.radius, height); break;
        case Axis::Z: out.emplace<btCapsuleShapeZ>(c.radius, height); break;
        }
    } else {
        out.emplace<std::monostate>();
    }
}

// The pointer leads into the variant itself, so it is valid only until the variant is refilled or
// destroyed.
const btConvexShape* convex_of(const ConvexShape& shape) {
    return std::visit(
        [](const auto& s) -> const btConvexShape* {
            if constexpr (std::is_same_v<std::decay_t<decltype(s)>, std::monostate>)
                return nullptr;
            else
                return &s;
        },
        shape);
}

// Goes through make_convex so that both forms scale alike, then copies the result to the heap
// under its concrete type.
std::unique_ptr<btCollisionShape> make_primitive(const Shape& shape, glm::vec3 scale) {
    ConvexShape convex;
    make_convex(shape, scale, convex);
    return std::visit(
        [](const auto& s) -> std::unique_ptr<btCollisionShape> {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, std::monostate>)
                return nullptr;
            else
                return std::make_unique<S>(s);
        },
        convex);
}

std::unique_ptr<MeshShapeData> make_mesh_shape(const std::shared_ptr<const TriangleMesh>& mesh, glm::vec3 scale) {
    if (!mesh || mesh->indices.size() < 3 || !indices_valid(*mesh)) return nullptr;
    auto data = std::make_unique<MeshShapeData>();
    // Bullet keeps raw pointers to the vertices and indices instead of copying them, so the record
    // must share ownership of the mesh for as long as the shape lives.
    data->mesh = mesh;
    btIndexedMesh part;
    // Whole triangles only: 7 indices give 2 triangles and the last index is ignored.
    part.m_numTriangles = static_cast<int>(mesh->indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
    // The stride runs from one triangle to the next, not from one index to the next: 3 * 4 = 12
    // bytes.
    part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
    part.m_numVertices = static_cast<int>(mesh->vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
    part.m_vertexStride = sizeof(glm::vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    data->arrays = std::make_unique<btTriangleIndexVertexArray>();
    data->arrays->addIndexedMesh(part, PHY_INTEGER);
    // The tree shape refers to the arrays object, which is why both are kept in MeshShapeData. The
    // true asks Bullet for quantized, smaller tree nodes.
    data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->arrays.get(), true);
    // The scaled shape wraps the unscaled tree and needs it alive. At scale 1 it stays null, and
    // rebuild_shape then uses the tree directly.
    if (scale != glm::vec3(1.0f)) data->scaled = std::make_unique<btScaledBvhTriangleMeshShape>(data->bvh.get(), to_bt(scale));
    return data;
}

// The scale goes onto the shape and not the point, by the same rules as make_convex, so the test
// agrees with the Bullet shape. A point exactly on the surface counts as inside.
bool point_inside(const Shape& shape, glm::vec3 scale, glm::vec3 local) {
    if (const auto* box = std::get_if<Box>(&shape)) {
        const glm::vec3 half = box->half_extents * glm::abs(scale);
        return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z;
    }
    if (const auto* sphere = std::get_if<Sphere>(&shape)) {
        const float r = sphere->radius * largest(scale);
        return glm::dot(local, local) <= r * r;
    }
    if (const auto* capsule = std::get_if<Capsule>(&shape)) {
        const Capsule c = scaled_capsule(*capsule, scale);
        const int a = axis_index(c.axis);
        glm::vec3 nearest(0.0f);
        // Clamping gives the closest point of the capsule's segment, and the radius is measured
        // from there. With half_segment 3 and radius 1, a point 3.5 along the axis is 0.5 from the
        // segment's end and inside; one at 4.5 is 1.5 away and outside.
        nearest[a] = std::clamp(local[a], -c.half_segment, c.half_segment);
        const glm::vec3 d = local - nearest;
        return glm::dot(d, d) <= c.radius * c.radius;
    }
    return false;  // meshes have no inside
}

}  // namespace quill::physics
