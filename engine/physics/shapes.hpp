#pragma once
// Building Bullet shapes from collider shapes, and the inside tests of solid rays.
#include <memory>

#include "engine/physics/bullet_world.hpp"

namespace quill::physics {

Capsule scaled_capsule(const Capsule& capsule, glm::vec3 scale);
// A box, sphere or capsule with the scale applied; none for a mesh.
std::unique_ptr<btCollisionShape> make_primitive(const Shape& shape, glm::vec3 scale);
// None when the mesh has no triangle or an index points past the vertices.
std::unique_ptr<MeshShapeData> make_mesh_shape(const std::shared_ptr<const TriangleMesh>& mesh, glm::vec3 scale);
// local: the point in the collider's unscaled rigid frame.
bool point_inside(const Shape& shape, glm::vec3 scale, glm::vec3 local);

}  // namespace quill::physics
