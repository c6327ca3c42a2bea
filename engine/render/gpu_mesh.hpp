#pragma once
// Meshes on the GPU: one buffer of attribute blocks and one index buffer per mesh.
#include <cstdint>
#include <span>

#include <glm/glm.hpp>

#include "engine/render/bounds.hpp"
#include "engine/render/gl_objects.hpp"

namespace quill::render {

// What a mesh upload reads; empty spans are attributes the mesh does not have. Triangle lists.
struct MeshSource {
    std::span<const glm::vec3> positions;
    std::span<const glm::vec3> normals;
    std::span<const glm::vec2> uv0;
    std::span<const glm::vec2> uv1;
    std::span<const glm::u16vec4> joints;
    std::span<const glm::vec4> weights;
    std::span<const std::uint16_t> indices16;
    std::span<const std::uint32_t> indices32;  // used when indices16 is empty; both empty: unindexed
};

struct GpuMesh {
    gl::VertexArray vertex_array;
    gl::Buffer vertices;
    gl::Buffer indices;
    GLsizei element_count = 0;  // indices, or vertices when unindexed
    GLenum index_type = 0;      // 0 when unindexed
    bool skinned = false;
    bool has_uv1 = false;
    Aabb bounds;
    std::uint32_t triangles() const { return static_cast<std::uint32_t>(element_count / 3); }
};

GpuMesh upload_mesh(const MeshSource& source);

// The attribute values a draw gets for attributes its mesh lacks (context state, set once).
void set_missing_attribute_defaults();

}  // namespace quill::render
