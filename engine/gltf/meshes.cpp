// glTF mesh primitives into Mesh assets. A primitive with broken data is left out with a warning;
// a stream of the wrong length is dropped on its own.
#include <cstring>
#include <limits>

#include <tiny_gltf.h>

#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/gltf/convert.hpp"

namespace quill::gltf::detail {
namespace {

// Builds one GltfMesh per glTF mesh, turning its usable primitives into labelled Mesh assets
// paired with a material. convert_primitive reads POSITION first, since its count is the length
// the other streams must match, then the optional streams, then the indices, which are checked,
// unrolled and narrowed in that order. Normals are computed last if none were read. Errors take
// two routes: a failed Result drops the primitive, while the shared `problem` text drops only a
// stream.
int attribute(const tinygltf::Primitive& primitive, const std::string& name) {
    const auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// Reads a float stream of N components (a shorter source fills with `fill`'s components).
template <int N>
std::vector<glm::vec<N, float>> read_stream(const Conversion& c, int accessor, std::size_t vertices, glm::vec<N, float> fill,
                                            std::string& problem) {
    // An empty result means the stream is absent or was refused; only the second case writes
    // `problem`. A later refusal overwrites an earlier one, so the warning names the last.
    std::vector<glm::vec<N, float>> out;
    if (accessor < 0) return out;
    auto data = read_floats(c.model, accessor);
    // A count other than `vertices` would pair data with the wrong vertex. The component limit
    // turns away the larger matrix accessors.
    if (!data || data->count() != vertices || data->components > 4) {
        problem = data ? "a vertex stream of the wrong length" : data.error();
        return out;
    }
    out.assign(vertices, fill);
    // An RGB colour read with N = 4 copies three components and keeps the fill's alpha of 1. A
    // source wider than N loses its extra components.
    const std::size_t n = std::min<std::size_t>(data->components, N);
    // The source stride is its own component count, not N: for RGB data, vertex 2 starts at
    // values[6].
    for (std::size_t v = 0; v < vertices; ++v)
        for (std::size_t k = 0; k < n; ++k) out[v][static_cast<int>(k)] = data->values[v * data->components + k];
    return out;
}

// Unlike read_stream there is no filling: anything but four joints per vertex is refused.
std::vector<glm::u16vec4> read_joints(const Conversion& c, int accessor, std::size_t vertices, std::string& problem) {
    std::vector<glm::u16vec4> out;
    if (accessor < 0) return out;
    auto data = read_uints(c.model, accessor);
    if (!data || data->count() != vertices || data->components != 4) {
        problem = data ? "a joint stream of the wrong shape" : data.error();
        return out;
    }
    out.resize(vertices);
    // Clamping to 0xffff keeps an oversized joint index from wrapping; a plain cast would turn
    // 65536 into joint 0.
    for (std::size_t v = 0; v < vertices; ++v)
        for (int k = 0; k < 4; ++k)
            out[v][k] = static_cast<std::uint16_t>(std::min<std::uint32_t>(data->values[v * 4 + static_cast<std::size_t>(k)], 0xffff));
    return out;
}

// Loops and fans map to list topologies because unroll rewrites their indices to match, so the two
// functions must change together. No value means the mode is unknown and the primitive fails.
std::optional<assets::PrimitiveTopology> topology_of(int mode) {
    switch (mode) {
        case TINYGLTF_MODE_POINTS: return assets::PrimitiveTopology::PointList;
        case TINYGLTF_MODE_LINE:
        case TINYGLTF_MODE_LINE_LOOP: return assets::PrimitiveTopology::LineList;
        case TINYGLTF_MODE_LINE_STRIP: return assets::PrimitiveTopology::LineStrip;
        case TINYGLTF_MODE_TRIANGLE_STRIP: return assets::PrimitiveTopology::TriangleStrip;
        case TINYGLTF_MODE_TRIANGLES:
        case TINYGLTF_MODE_TRIANGLE_FAN: return assets::PrimitiveTopology::TriangleList;
        default: return std::nullopt;
    }
}

// Line loops and triangle fans have no topology of their own: they become lists.
std::vector<std::uint32_t> unroll(int mode, const std::vector<std::uint32_t>& in) {
    std::vector<std::uint32_t> out;
    if (mode == TINYGLTF_MODE_LINE_LOOP) {
        // The modulo closes the loop: [0, 1, 2] becomes 0 1, 1 2, 2 0. Empty input never reaches
        // it.
        for (std::size_t i = 0; i < in.size(); ++i) out.insert(out.end(), {in[i], in[(i + 1) % in.size()]});
    } else if (mode == TINYGLTF_MODE_TRIANGLE_FAN) {
        // [0, 1, 2, 3] becomes 0 1 2 and 0 2 3. Writing i + 1 < size rather than i < size - 1
        // avoids unsigned wraparound on empty input; fewer than three indices give no triangles.
        for (std::size_t i = 1; i + 1 < in.size(); ++i) out.insert(out.end(), {in[0], in[i], in[i + 1]});
    } else {
        return in;
    }
    return out;
}

// With 65536 vertices the highest index is 65535, which still fits 16 bits. This holds only
// because the caller has already refused indices at or beyond `vertices`.
assets::Indices narrowest(const std::vector<std::uint32_t>& values, std::size_t vertices) {
    if (vertices <= std::numeric_limits<std::uint16_t>::max() + std::size_t{1})
        return std::vector<std::uint16_t>(values.begin(), values.end());
    return values;
}

core::Result<assets::Mesh> convert_primitive(const Conversion& c, const tinygltf::Primitive& primitive) {
    const auto topology = topology_of(primitive.mode);
    if (!topology) return core::fail("unknown primitive mode");
    const int position_accessor = attribute(primitive, "POSITION");
    if (position_accessor < 0) return core::fail("no POSITION attribute");
    auto positions = read_floats(c.model, position_accessor);
    if (!positions) return core::fail(positions.error());
    if (positions->components != 3) return core::fail("POSITION is not a 3D vector");

    assets::Mesh mesh;
    mesh.topology = *topology;
    mesh.keep_cpu_data = c.settings.keep_mesh_data;
    const std::size_t vertices = positions->count();
    mesh.positions.resize(vertices);
    // Relies on the check for three components above and on glm::vec3 being three packed floats.
    std::memcpy(mesh.positions.data(), positions->values.data(), vertices * sizeof(glm::vec3));

    // Shared by the stream reads below, so a primitive logs at most one stream warning.
    std::string problem;
    mesh.normals = read_stream<3>(c, attribute(primitive, "NORMAL"), vertices, glm::vec3(0.0f), problem);
    mesh.uv0 = read_stream<2>(c, attribute(primitive, "TEXCOORD_0"), vertices, glm::vec2(0.0f), problem);
    mesh.uv1 = read_stream<2>(c, attribute(primitive, "TEXCOORD_1"), vertices, glm::vec2(0.0f), problem);
    mesh.tangents = read_stream<4>(c, attribute(primitive, "TANGENT"), vertices, glm::vec4(0, 0, 0, 1), problem);
    mesh.colors = read_stream<4>(c, attribute(primitive, "COLOR_0"), vertices, glm::vec4(1.0f), problem);
    mesh.joints = read_joints(c, attribute(primitive, "JOINTS_0"), vertices, problem);
    mesh.weights = read_stream<4>(c, attribute(primitive, "WEIGHTS_0"), vertices, glm::vec4(0.0f), problem);
    if (!problem.empty()) log::warn("{}: a stream of a primitive was left out: {}", c.ctx.path(), problem);

    std::vector<std::uint32_t> indices;
    if (primitive.indices >= 0) {
        auto read = read_uints(c.model, primitive.indices);
        if (!read) return core::fail(read.error());
        if (read->components != 1) return core::fail("indices are not scalars");
        indices = std::move(read->values);
        // Must come before narrowest, which would silently cut large values down to 16 bits, and
        // before compute_normals gets the mesh.
        for (const std::uint32_t i : indices)
            if (i >= vertices) return core::fail("an index beyond the vertices");
    } else if (primitive.mode == TINYGLTF_MODE_LINE_LOOP || primitive.mode == TINYGLTF_MODE_TRIANGLE_FAN) {
        // A loop or fan without indices gets 0, 1, 2 and so on, so that unroll has something to
        // rewrite. Other modes without indices stay unindexed.
        indices.resize(vertices);
        for (std::size_t i = 0; i < vertices; ++i) indices[i] = static_cast<std::uint32_t>(i);
    }
    // The second condition keeps an index accessor with zero entries distinct from having no
    // indices.
    if (!indices.empty() || primitive.indices >= 0) mesh.indices = narrowest(unroll(primitive.mode, indices), vertices);

    const bool triangles = *topology == assets::PrimitiveTopology::TriangleList || *topology == assets::PrimitiveTopology::TriangleStrip;
    // Runs after the indices are set, as the whole mesh is passed in. It also replaces normals
    // that were refused above; points and lines go without.
    if (mesh.normals.empty() && triangles) mesh.normals = assets::compute_normals(mesh);
    return mesh;
}

}  // namespace

// A mesh whose primitives all fail still gets an entry, so positions match glTF mesh indices.
std::vector<GltfMesh> convert_meshes(Conversion& c, const std::vector<assets::Handle<assets::Material>>& materials) {
    std::vector<GltfMesh> meshes;
    meshes.reserve(c.model.meshes.size());
    // Created on first need and then shared by later primitives without a valid material.
    assets::Handle<assets::Material> fallback;
    for (std::size_t m = 0; m < c.model.meshes.size(); ++m) {
        const auto& source = c.model.meshes[m];
        GltfMesh mesh;
        mesh.name = source.name.empty() ? "Mesh" + std::to_string(m) : source.name;
        mesh.extras = m < c.extras.meshes.size() ? c.extras.meshes[m] : std::nullopt;
        for (std::size_t p = 0; p < source.primitives.size(); ++p) {
            const auto& primitive = source.primitives[p];
            auto converted = convert_primitive(c, primitive);
            if (!converted) {
                log::warn("{}: primitive {} of mesh {} left out: {}", quill::log::shown(c.ctx.path()), p, quill::log::shown(mesh.name), quill::log::shown(converted.error()));
                continue;
            }
            GltfPrimitive out;
            // Labels count glTF primitives, so they can differ from positions in mesh.primitives:
            // if primitive 0 fails, "Mesh2/Primitive1" comes first.
            out.mesh = c.ctx.add_labeled("Mesh" + std::to_string(m) + "/Primitive" + std::to_string(p), std::move(converted).value());
            if (primitive.material >= 0 && static_cast<std::size_t>(primitive.material) < materials.size()) {
                // Set only for a material from the file; the shared default leaves it untouched.
                out.material_index = static_cast<std::uint32_t>(primitive.material);
                out.material = materials[*out.material_index];
            } else {
                if (!fallback) fallback = c.ctx.add_labeled("DefaultMaterial", assets::Material{});
                out.material = fallback;
            }
            mesh.primitives.push_back(std::move(out));
        }
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

}  // namespace quill::gltf::detail
