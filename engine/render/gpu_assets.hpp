#pragma once
// The GPU copies of the mesh and image assets, kept in step with the stores by revision.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/assets/image.hpp"
#include "engine/assets/mesh.hpp"
#include "engine/assets/store.hpp"
#include "engine/render/gpu_mesh.hpp"

namespace quill::render {

struct GpuImage {
    gl::Texture texture;
    glm::ivec3 size{0};
    int levels = 1;
    bool volume = false;  // a 3D texture
    bool cube = false;    // a cube map (six layers)
    std::uint64_t revision = 0;
    bool flat() const { return !volume && !cube; }
};

struct GpuMeshEntry {
    GpuMesh mesh;
    std::uint64_t revision = 0;
};

// One-texel textures a material samples while its own image is not on the GPU yet: each gives
// what the shader does without that texture (white multiplies by one, black adds nothing, the
// flat normal keeps the surface's), so the draw takes the program of its finished look at once.
struct StandInTextures {
    gl::Texture white;        // base colour, emissive, metallic-roughness, occlusion
    gl::Texture black;        // lightmap
    gl::Texture flat_normal;  // (0.5, 0.5, 1) exactly, in floats
};

struct GpuAssets {
    std::unordered_map<std::uint64_t, GpuMeshEntry> meshes;
    std::unordered_map<std::uint64_t, GpuImage> images;
    std::optional<StandInTextures> stand_ins;  // made by the first sync_images
    int max_3d_size = 0;  // GL_MAX_3D_TEXTURE_SIZE, read on first use
    int max_2d_size = 0;
};

// Uploads new and changed assets and frees those that left their store (sync_images also makes
// the stand-in textures once). Images whose texels the
// program does not keep lose their CPU copy once uploaded. Bad images (texels that do not match
// the size, sizes beyond the GPU's limits) are not uploaded; each is logged once per revision.
void sync_meshes(GpuAssets& gpu, const assets::Assets<assets::Mesh>& meshes);
void sync_images(GpuAssets& gpu, assets::Assets<assets::Image>& images);

// The GL format an image is stored in on the GPU, or 0 when it has none.
GLenum gl_internal_format(assets::TextureFormat format);

const GpuMesh* find_mesh(const GpuAssets& gpu, std::uint64_t id);
const GpuImage* find_image(const GpuAssets& gpu, std::uint64_t id);

}  // namespace quill::render
