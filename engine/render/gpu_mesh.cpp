/*
 * Packs a mesh's vertex arrays one after another into a single GPU buffer and describes them in a
 * vertex array object. upload_mesh first appends each usable attribute to a Layout and keeps its
 * byte offset, then creates the buffer, ties each offset to a shader location and adds the
 * indices. Normals and texture coordinates that are left out read the constants of
 * set_missing_attribute_defaults, which therefore has to run on the drawing context.
 */
#include "engine/render/gpu_mesh.hpp"

#include <vector>

#include "engine/render/shader_sources.hpp"

namespace quill::render {
namespace {

struct Layout {
    std::vector<std::byte> bytes;
    // Pads with zero bytes to the next multiple of 16: 20 becomes 32, and 32 stays 32.
    void align() { bytes.resize((bytes.size() + 15) / 16 * 16); }
    template <class T>
    std::size_t append(std::span<const T> values) {
        align();
        const std::size_t offset = bytes.size();
        const auto raw = std::as_bytes(values);
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return offset;
    }
};

// Each attribute has its own binding point, numbered like its location. The block's offset goes
// into the binding and not the format, whose relative offset has a small limit that a large mesh
// would exceed.
void bind_float_attribute(GLuint vao, GLuint buffer, GLuint location, GLint components, std::size_t offset, GLsizei stride) {
    glEnableVertexArrayAttrib(vao, location);
    glVertexArrayVertexBuffer(vao, location, buffer, static_cast<GLintptr>(offset), stride);
    glVertexArrayAttribFormat(vao, location, components, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(vao, location, location);
}

template <class Index>
bool indices_in_range(std::span<const Index> indices, std::size_t vertex_count) {
    for (const Index index : indices)
        if (index >= vertex_count) return false;
    return true;
}

}  // namespace

GpuMesh upload_mesh(const MeshSource& source) {
    GpuMesh mesh;
    const std::size_t count = source.positions.size();
    // Attributes whose length disagrees with the positions would read past their block: left out.
    auto fits = [count](auto span) { return !span.empty() && span.size() == count; };
    Layout layout;
    const std::size_t positions = layout.append(source.positions);
    // SIZE_MAX marks an attribute as absent; 0 cannot, being the offset of the positions.
    const std::size_t normals = fits(source.normals) ? layout.append(source.normals) : SIZE_MAX;
    const std::size_t uv0 = fits(source.uv0) ? layout.append(source.uv0) : SIZE_MAX;
    const std::size_t uv1 = fits(source.uv1) ? layout.append(source.uv1) : SIZE_MAX;
    // Joints and weights are useful only as a pair, so if either is missing or of the wrong length
    // both are left out.
    const bool skinned = fits(source.joints) && fits(source.weights);
    const std::size_t joints = skinned ? layout.append(source.joints) : SIZE_MAX;
    const std::size_t weights = skinned ? layout.append(source.weights) : SIZE_MAX;

    mesh.vertices = gl::make_buffer(layout.bytes);
    mesh.vertex_array = gl::make_vertex_array();
    const GLuint vao = mesh.vertex_array.id();
    const GLuint buffer = mesh.vertices.id();
    bind_float_attribute(vao, buffer, shaders::POSITION, 3, positions, sizeof(glm::vec3));
    if (normals != SIZE_MAX) bind_float_attribute(vao, buffer, shaders::NORMAL, 3, normals, sizeof(glm::vec3));
    if (uv0 != SIZE_MAX) bind_float_attribute(vao, buffer, shaders::UV0, 2, uv0, sizeof(glm::vec2));
    if (uv1 != SIZE_MAX) bind_float_attribute(vao, buffer, shaders::UV1, 2, uv1, sizeof(glm::vec2));
    if (skinned) {
        glEnableVertexArrayAttrib(vao, shaders::JOINT_INDICES);
        glVertexArrayVertexBuffer(vao, shaders::JOINT_INDICES, buffer, static_cast<GLintptr>(joints), sizeof(glm::u16vec4));
        // The integer format hands joint indices to the shader unconverted; the one in
        // bind_float_attribute would turn them into floats.
        glVertexArrayAttribIFormat(vao, shaders::JOINT_INDICES, 4, GL_UNSIGNED_SHORT, 0);
        glVertexArrayAttribBinding(vao, shaders::JOINT_INDICES, shaders::JOINT_INDICES);
        bind_float_attribute(vao, buffer, shaders::JOINT_WEIGHTS, 4, weights, sizeof(glm::vec4));
    }
    // If both index spans are filled, the 16-bit one is used.
    if (!source.indices16.empty()) {
        mesh.indices = gl::make_buffer(std::as_bytes(source.indices16));
        mesh.index_type = GL_UNSIGNED_SHORT;
        mesh.element_count = static_cast<GLsizei>(source.indices16.size());
    } else if (!source.indices32.empty()) {
        mesh.indices = gl::make_buffer(std::as_bytes(source.indices32));
        mesh.index_type = GL_UNSIGNED_INT;
        mesh.element_count = static_cast<GLsizei>(source.indices32.size());
    } else {
        mesh.element_count = static_cast<GLsizei>(count);
    }
    // An index past the last vertex would read outside the buffers: such a mesh draws nothing.
    const bool valid = indices_in_range(source.indices16, count) && indices_in_range(source.indices32, count);
    // With a count of 0, find_mesh treats the mesh as absent. Empty index spans pass the check, so
    // unindexed meshes keep their vertex count.
    if (!valid) mesh.element_count = 0;
    if (mesh.indices) glVertexArrayElementBuffer(vao, mesh.indices.id());
    mesh.skinned = skinned;
    mesh.has_uv1 = uv1 != SIZE_MAX;
    mesh.bounds = bounds_of(source.positions.data(), count);
    return mesh;
}

// These values belong to the context, not to a vertex array, and apply wherever an attribute's
// array is not enabled. One call thus serves all meshes; a missing normal points along +Y.
void set_missing_attribute_defaults() {
    glVertexAttrib3f(shaders::NORMAL, 0.0f, 1.0f, 0.0f);
    glVertexAttrib2f(shaders::UV0, 0.0f, 0.0f);
    glVertexAttrib2f(shaders::UV1, 0.0f, 0.0f);
}

}  // namespace quill::render
