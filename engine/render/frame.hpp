#pragma once
// One frame as the renderer draws it: plain data extracted from the world, then drawn without
// looking at the world again.
#include <cstdint>
#include <optional>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "engine/render/bounds.hpp"
#include "engine/render/post_effects.hpp"
#include "engine/render/render.hpp"

namespace quill::render {

struct GpuMesh;

enum class AlphaMode : std::uint8_t { Opaque, Mask, Blend, Premultiplied, Add, Multiply };

// A material as the forward shader takes it. Texture names are 0 when absent.
struct DrawMaterial {
    glm::vec4 base_color{1.0f};  // linear
    glm::vec3 emissive{0.0f};    // linear, may exceed 1
    float metallic = 0.0f;
    float roughness = 0.5f;
    float reflectance = 0.5f;
    AlphaMode alpha_mode = AlphaMode::Opaque;
    float alpha_cutoff = 0.5f;
    bool unlit = false;
    bool double_sided = false;
    bool fog = true;
    glm::mat3 uv_transform{1.0f};
    GLuint base_color_texture = 0;  // sampled as sRGB
    GLuint emissive_texture = 0;    // sampled as sRGB
    GLuint metallic_roughness_texture = 0;
    GLuint normal_texture = 0;
    GLuint occlusion_texture = 0;
    GLuint lightmap_texture = 0;
    glm::vec4 lightmap_rect{0.0f, 0.0f, 1.0f, 1.0f};  // min uv, max uv
    float lightmap_exposure = 1.0f;
    bool lightmap_bicubic = true;
    friend bool operator==(const DrawMaterial&, const DrawMaterial&) = default;
};

bool is_transparent(AlphaMode mode);

struct DrawItem {
    const GpuMesh* mesh = nullptr;
    DrawMaterial material;
    glm::mat4 model{1.0f};
    Aabb world_bounds;
    RenderLayers layers;
    bool lightmapped = false;  // has a lightmap (the texture may still be on its way)
    int joint_offset = -1;  // into the frame's joint matrices; -1 when not skinned
    bool cull = true;       // skinned meshes move outside their rest bounds
    std::uint64_t entity = 0;  // the mesh entity's bits, which tell its last frame's model
    std::vector<int> local_lights;  // indices into FrameLights::local that reach it
};

struct LocalLightData {
    glm::vec3 position{0.0f};
    float range = 1.0f;
    glm::vec3 color{1.0f};  // linear colour times candela
    bool spot = false;
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
    float cos_outer = 0.0f;
    float cos_inner = 1.0f;
    bool affects_lightmapped_diffuse = true;
};

struct DirectionalLightData {
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the way the light travels
    glm::vec3 color{1.0f};                   // linear colour times lux
    bool shadows = false;
    float depth_bias = 0.02f;
    float normal_bias = 1.8f;
    bool affects_lightmapped_diffuse = true;
};

struct VolumeData {
    GLuint texture = 0;
    glm::mat4 volume_from_world{1.0f};
    glm::ivec3 probes{1};
    float intensity = 1.0f;
    bool affects_lightmapped = false;
};

struct FrameLights {
    std::vector<LocalLightData> local;
    std::vector<DirectionalLightData> directional;  // at most MAX_DIRECTIONAL are drawn
    AmbientLight ambient;
    std::optional<VolumeData> volume;
};

// Where a view draws: the window, or an image's texture of the given size.
struct ViewTarget {
    std::optional<std::uint64_t> image;
    GLuint texture = 0;  // the image's texture (RGBA8) when drawing into an image
    glm::ivec2 size{0};
};

struct SkyboxData {
    GLuint texture = 0;  // a cube map
    float brightness = 1.0f;
    glm::mat3 rotation{1.0f};  // from view directions to cube directions
};

// The post effects of a camera as extracted; all off for a camera with NoPostEffects.
struct ViewPost {
    bool hdr = false;
    std::uint32_t msaa = 1;
    std::optional<AmbientOcclusion> ambient_occlusion;
    std::optional<MotionBlur> motion_blur;
    std::optional<TemporalAntiAliasing> taa;
    std::optional<Bloom> bloom;
    std::optional<ChromaticAberration> aberration;
    std::optional<ColorGrading> grading;
    std::optional<LensDistortion> lens;
    std::optional<Fxaa> fxaa;
    std::optional<Smaa> smaa;

    // The effects drawn over the camera's own picture before a later camera draws over it.
    bool scene_effects() const { return ambient_occlusion || motion_blur || taa; }
    // The effects of the output's fused final pass and its anti-aliasing after it.
    bool final_effects() const { return bloom || aberration || grading || lens || fxaa || smaa; }
};

struct ViewData {
    int order = 0;
    std::uint64_t camera = 0;  // the camera entity's bits, which key its history
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 position{0.0f};
    RenderLayers layers;
    ClearMode clear = ClearMode::Color;
    glm::vec3 clear_color{0.0f};  // linear
    // The window's own clear at the frame's start already left this colour and depth 1: the first
    // window view that clears to the window's ClearColor clears nothing again.
    bool cleared_by_window = false;
    float exposure = 1.0f;
    Tonemapping tonemapping = Tonemapping::None;
    std::optional<DistanceFog> fog;
    std::optional<SkyboxData> skybox;
    ViewTarget target;
    ViewPost post;
};

struct FrameData {
    std::vector<ViewData> views;  // by order
    std::vector<DrawItem> draws;
    std::vector<glm::mat4> joints;  // world-space skinning matrices
    FrameLights lights;
};

}  // namespace quill::render
