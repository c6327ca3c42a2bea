#pragma once
// Triangle (and line or point) meshes as plain vertex streams. Meshes go to the renderer only by
// default; keep_cpu_data keeps them readable by the program after upload (collider builds).
#include <cstdint>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

namespace quill::assets {

enum class PrimitiveTopology : std::uint8_t { PointList, LineList, LineStrip, TriangleList, TriangleStrip };

// No indices, 16-bit or 32-bit ones.
using Indices = std::variant<std::monostate, std::vector<std::uint16_t>, std::vector<std::uint32_t>>;

struct Mesh {
    PrimitiveTopology topology = PrimitiveTopology::TriangleList;
    // Every non-empty stream has one entry per position.
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv0;
    std::vector<glm::vec2> uv1;  // lightmaps
    std::vector<glm::vec4> tangents;  // xyz and handedness in w
    std::vector<glm::vec4> colors;  // linear RGBA
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    Indices indices;
    bool keep_cpu_data = false;
};

struct Aabb {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    friend bool operator==(const Aabb&, const Aabb&) = default;
};

std::size_t index_count(const Indices& indices);
// The i-th index; with no indices, i itself.
std::uint32_t index_at(const Indices& indices, std::size_t i);
// The mesh's triangles as a flat list of 32-bit indices (strips unrolled); empty for lines and
// points. Without indices the vertices are taken in order.
std::vector<std::uint32_t> triangle_indices(const Mesh& mesh);
// Appends indices, widening the list to 32 bits when a value does not fit 16 (or the list has none).
void append_indices(Indices& indices, const std::vector<std::uint32_t>& more);
// Empty box at the origin when the mesh has no positions.
Aabb compute_aabb(const Mesh& mesh);
// Area-weighted smooth normals from the triangles (for meshes exported without normals).
std::vector<glm::vec3> compute_normals(const Mesh& mesh);

}  // namespace quill::assets
