/*
 * Reads and extends index lists, and derives triangles, bounds and normals from a mesh.
 * index_count and index_at hide which of the three index forms is in use; triangle_indices
 * flattens lists and strips through them, and compute_normals works on that flat list, so it
 * handles both topologies alike.
 */
#include "engine/assets/mesh.hpp"

#include <limits>

#include <glm/geometric.hpp>

namespace quill::assets {

// Gives 0 for no indices as well as for an empty list, which is why triangle_indices tests for
// monostate itself and counts positions instead.
std::size_t index_count(const Indices& indices) {
    if (const auto* i16 = std::get_if<std::vector<std::uint16_t>>(&indices)) return i16->size();
    if (const auto* i32 = std::get_if<std::vector<std::uint32_t>>(&indices)) return i32->size();
    return 0;
}

// Does no range check: i must be below the count.
std::uint32_t index_at(const Indices& indices, std::size_t i) {
    if (const auto* i16 = std::get_if<std::vector<std::uint16_t>>(&indices)) return (*i16)[i];
    if (const auto* i32 = std::get_if<std::vector<std::uint32_t>>(&indices)) return (*i32)[i];
    return static_cast<std::uint32_t>(i);
}

std::vector<std::uint32_t> triangle_indices(const Mesh& mesh) {
    const bool indexed = !std::holds_alternative<std::monostate>(mesh.indices);
    const std::size_t count = indexed ? index_count(mesh.indices) : mesh.positions.size();
    std::vector<std::uint32_t> out;
    if (mesh.topology == PrimitiveTopology::TriangleList) {
        out.reserve(count - count % 3);
        // Writing i + 2 < count, not i < count - 2, keeps a count below 2 from wrapping. Leftover
        // vertices are ignored: 8 give two triangles.
        for (std::size_t i = 0; i + 2 < count; i += 3)
            for (std::size_t k = 0; k < 3; ++k) out.push_back(index_at(mesh.indices, i + k));
    } else if (mesh.topology == PrimitiveTopology::TriangleStrip) {
        // Every other triangle of a strip is flipped back to keep the winding.
        for (std::size_t i = 0; i + 2 < count; ++i) {
            // Vertices 0, 1, 2, 3 give (0, 1, 2) and then (2, 1, 3).
            const std::uint32_t a = index_at(mesh.indices, i), b = index_at(mesh.indices, i + 1), c = index_at(mesh.indices, i + 2);
            if (i % 2 == 0)
                out.insert(out.end(), {a, b, c});
            else
                out.insert(out.end(), {b, a, c});
        }
    }
    return out;
}

void append_indices(Indices& indices, const std::vector<std::uint32_t>& more) {
    if (auto* i16 = std::get_if<std::vector<std::uint16_t>>(&indices)) {
        bool fits = true;
        // The whole batch is tested before anything is appended, so the list is never left half
        // extended when it has to widen.
        for (const std::uint32_t i : more) fits = fits && i <= std::numeric_limits<std::uint16_t>::max();
        if (fits) {
            for (const std::uint32_t i : more) i16->push_back(static_cast<std::uint16_t>(i));
            return;
        }
        // The wide copy is complete before the assignment destroys the 16-bit list; i16 dangles
        // from here on.
        indices = std::vector<std::uint32_t>(i16->begin(), i16->end());
    }
    if (std::holds_alternative<std::monostate>(indices)) indices = std::vector<std::uint32_t>{};
    auto& i32 = std::get<std::vector<std::uint32_t>>(indices);
    i32.insert(i32.end(), more.begin(), more.end());
}

Aabb compute_aabb(const Mesh& mesh) {
    if (mesh.positions.empty()) return {};
    // Starting at a real position keeps the origin out of the box of a mesh that lies away from
    // it.
    Aabb box{mesh.positions.front(), mesh.positions.front()};
    for (const auto& p : mesh.positions) {
        box.min = glm::min(box.min, p);
        box.max = glm::max(box.max, p);
    }
    return box;
}

std::vector<glm::vec3> compute_normals(const Mesh& mesh) {
    std::vector<glm::vec3> normals(mesh.positions.size(), glm::vec3(0.0f));
    const auto triangles = triangle_indices(mesh);
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const std::uint32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // A triangle with an index past the positions is skipped; the others still count.
        if (a >= normals.size() || b >= normals.size() || c >= normals.size()) continue;
        // The cross product's length is twice the area: larger faces weigh more.
        const glm::vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (auto& n : normals) {
        const float length = glm::length(n);
        // A vertex with no triangle, or only zero-area ones, gets +Y instead of a division by
        // zero.
        n = length > 0.0f ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
    }
    return normals;
}

}  // namespace quill::assets
