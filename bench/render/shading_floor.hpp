#pragma once
// The same-shading floor of the frame-time harness: the game frame's fragment work (the same
// program sources, textures, shadow map, probe volume, local lights, fog and sky, stored through
// the same sRGB encode) drawn by a bare GL loop of ours, one draw per material kind, so that what
// the renderer adds around the shading shows apart from the shading's own cost.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/mesh.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/gpu_mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader_sources.hpp"

namespace bench {

// The CPU copy of each GPU mesh the frame may draw.
using CpuMeshes = std::map<const quill::render::GpuMesh*, const quill::assets::Mesh*>;

// The visible draws of one material kind (program variant, material and lights), merged into one
// vertex buffer in world space, with a program of their own whose uniforms are set once.
struct FloorGroup {
    quill::render::shaders::ForwardVariant variant;
    quill::render::DrawMaterial material;
    std::vector<int> local_lights;
    float distance = 0.0f;  // squared, from the eye to its nearest draw's centre
    quill::render::gl::Program program;
    quill::render::GpuMesh mesh;  // unindexed
};

struct FloorSky {
    quill::render::SkyboxData sky;
    quill::render::gl::Program program;
};

struct ShadingFloor {
    std::vector<FloorGroup> opaque;       // near to far, as the game orders its draws
    std::vector<FloorGroup> transparent;  // far to near
    std::optional<FloorSky> sky;
    quill::render::gl::Buffer frame_uniforms;
    std::optional<quill::render::ShadowMap> shadow_map;
    GLuint volume = 0;
    quill::render::gl::VertexArray empty_vertex_array;
    std::uint64_t triangles = 0;
};

// What a floor leaves out, to weigh the parts of the shading against each other.
struct FloorOptions {
    std::uint32_t features_off = 0;  // shaders::ForwardFeature bits cleared from every variant
    bool local_lights = true;
    bool sky = true;
};

// From the frame's first window view. Exits with a message when a program does not build or a
// drawn mesh has no CPU copy.
ShadingFloor make_shading_floor(const quill::render::FrameData& frame, const CpuMeshes& meshes, const FloorOptions& options = {});

// The variants the floor's draws use, one line each.
std::string floor_variants(const ShadingFloor& floor);

// time_window_frames drawing the floor; leaves no objects bound.
std::vector<double> time_shading_frames(const ShadingFloor& floor, int width, int height, int frames);

}  // namespace bench
