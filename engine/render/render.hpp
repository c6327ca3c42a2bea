#pragma once
// The 3D renderer on OpenGL 4.5 core. Each frame, after the app's Last schedule, it extracts the
// cameras, meshes and lights of the world and draws the cameras by order into one HDR (RGBA16F)
// target per output, then encodes that target as sRGB into the window (or into a camera's image).
// UI drawing goes after the renderer's frame drawer (window::add_frame_drawer keeps the order).
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/image.hpp"

namespace quill::render {

// ---- Cameras ---------------------------------------------------------------------------------

// Which layers an entity is on, or a camera sees (bit n = layer n). Entities and cameras without
// the component are on layer 0 only.
struct RenderLayers {
    std::uint32_t mask = 1;

    static constexpr RenderLayers layer(int n) { return RenderLayers{1u << n}; }
    constexpr RenderLayers with(int n) const { return RenderLayers{mask | (1u << n)}; }
    constexpr bool intersects(RenderLayers other) const { return (mask & other.mask) != 0; }
    friend bool operator==(const RenderLayers&, const RenderLayers&) = default;
};

enum class ClearMode : std::uint8_t {
    Color,      // colour (the camera's own, else window::ClearColor) and depth
    DepthOnly,  // draws over the cameras before it (the first-person view model)
    None,
};

// A perspective camera. Its view is the entity's GlobalTransform (looking along local -Z).
struct Camera {
    int order = 0;  // lower orders draw first
    ClearMode clear = ClearMode::Color;
    std::optional<glm::vec3> clear_color_srgb;  // overrides window::ClearColor
    bool active = true;
    // Draws into this image instead of the window. The image keeps its size; its texels on the
    // GPU become the picture (sRGB), its CPU texels are left alone.
    assets::Handle<assets::Image> target_image;
};

// Vertical field of view in radians. The aspect ratio is replaced by the target's when drawing.
struct PerspectiveProjection {
    float fov_y = 0.7853982f;
    float aspect = 1.0f;
    float near = 0.1f;
    float far = 1000.0f;
};

// The field of view a projection is built with: the given one held to 1..179 degrees, so a bad
// saved value never gives a degenerate or mirrored matrix (the stored value is left as it was).
float usable_fov_y(float fov_y);
// OpenGL clip space (depth -1..1), right-handed view space.
glm::mat4 projection_matrix(const PerspectiveProjection& projection, float aspect);

// Where a world point shows in a camera's viewport: pixels from its top-left corner, y down. The
// camera sits at `camera` (its GlobalTransform matrix); the aspect is the viewport's. None when the
// point lies behind the eye, nearer than the near plane or beyond the far one, or the viewport has
// no area. Points beside the picture still project (outside 0..size).
std::optional<glm::vec2> world_to_viewport(const PerspectiveProjection& projection, const glm::mat4& camera,
                                           glm::vec2 viewport_size, glm::vec3 point);

// On a camera: a cube image drawn behind everything, where no opaque surface covers the view.
// Its texels (sRGB) become linear light times brightness, with no fog and no exposure. The sky
// turns by rotation: a direction d of the view shows the cube's texel at inverse(rotation) * d.
struct Skybox {
    assets::Handle<assets::Image> image;  // six layers with the cube view
    float brightness = 1.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Photographic exposure; the default is the one whose factor is exactly 1.
struct Exposure {
    float ev100 = -0.2630344f;
};

enum class Tonemapping : std::uint8_t { None, Reinhard, AcesFitted };

// ---- Lights ----------------------------------------------------------------------------------
// Colours are linear RGB. Lights shine along their entity's local -Z (spot, directional).

struct PointLight {
    glm::vec3 color{1.0f};
    float lumens = 800.0f;
    float range = 20.0f;
    float radius = 0.0f;
    bool shadows = false;  // point-light shadow maps are not drawn; the flag is kept for the data
    float shadow_depth_bias = 0.08f;
    float shadow_normal_bias = 0.6f;
    float shadow_near = 0.1f;
    bool affects_lightmapped_diffuse = true;
};

struct SpotLight {
    glm::vec3 color{1.0f};
    float lumens = 800.0f;
    float range = 20.0f;
    float radius = 0.0f;
    float inner_angle = 0.0f;        // radians from the axis: full intensity inside
    float outer_angle = 0.7853982f;  // no light outside
    bool shadows = false;
    float shadow_depth_bias = 0.02f;
    float shadow_normal_bias = 1.8f;
    float shadow_near = 0.1f;
    bool affects_lightmapped_diffuse = true;
};

struct DirectionalLight {
    glm::vec3 color{1.0f};
    float lux = 10000.0f;
    bool shadows = false;  // only the first shadowed directional light gets a shadow map
    float shadow_depth_bias = 0.02f;
    float shadow_normal_bias = 1.8f;
    bool affects_lightmapped_diffuse = true;
};

// Resource: light arriving from everywhere, scaled by brightness.
struct AmbientLight {
    glm::vec3 color{1.0f};
    float brightness = 0.0f;
    bool affects_lightmapped = false;
};

// Baked light probes in an entity's unit cube (-0.5..0.5 scaled by its transform). The voxels are
// an RGBA16F 3D image of X x 2Y x 3Z texels: for the probe (i, j, k) the light from +x, -x, +y,
// -y, +z, -z lies at (i, j, k), (i, j+Y, k), (i, j, k+Z), (i, j+Y, k+Z), (i, j, k+2Z),
// (i, j+Y, k+2Z). Surfaces sample it as an ambient cube.
struct IrradianceVolume {
    assets::Handle<assets::Image> voxels;
    float intensity = 1.0f;
    bool affects_lightmapped = false;
};

// On a mesh entity: baked light from a rectangle of an image, read through the mesh's UV1.
// Lightmapped meshes skip the probe volume and, unless told otherwise, the ambient light and the
// diffuse of real-time lights. The material's lightmap_exposure scales it.
struct Lightmap {
    assets::Handle<assets::Image> image;
    glm::vec2 uv_min{0.0f};
    glm::vec2 uv_max{1.0f};
    bool bicubic = true;
};

// ---- Fog -------------------------------------------------------------------------------------

enum class FogFalloffKind : std::uint8_t { Linear, Exponential, ExponentialSquared };

struct FogFalloff {
    FogFalloffKind kind = FogFalloffKind::Exponential;
    float start = 0.0f;   // Linear
    float end = 100.0f;   // Linear
    float density = 0.01f;  // Exponential, ExponentialSquared

    static FogFalloff linear(float start, float end) { return {FogFalloffKind::Linear, start, end, 0.0f}; }
    static FogFalloff exponential(float density) { return {FogFalloffKind::Exponential, 0.0f, 0.0f, density}; }
    static FogFalloff exponential_squared(float density) { return {FogFalloffKind::ExponentialSquared, 0.0f, 0.0f, density}; }
};

// The share of fog at a distance: 0 is clear, 1 is all fog.
float fog_amount(const FogFalloff& falloff, float distance);

// On a camera: fog by distance from the eye. Colours are linear; alpha scales the fog.
struct DistanceFog {
    glm::vec4 color{0.5f, 0.5f, 0.5f, 1.0f};
    glm::vec4 directional_light_color{0.0f};  // glow toward directional lights; alpha 0 is none
    float directional_light_exponent = 8.0f;
    FogFalloff falloff;
};

// ---- The plugin -------------------------------------------------------------------------------

// The last frame's figures (a resource), for the frame-time harness.
struct FrameStats {
    std::uint32_t passes = 0;  // passes run: shadow, views, encode, post (each bloom step one)
    std::uint32_t draw_calls = 0;
    std::uint64_t triangles = 0;
    std::uint32_t programs_built = 0;  // shader programs compiled in the frame
    double extract_seconds = 0;  // asset uploads checked and the world extracted: our CPU work
    double submit_seconds = 0;   // the GL calls of the frame, until the driver returns
};

// Draws the world into the window each frame, as the window's frame drawer (add it after the
// WindowPlugin and the AssetsPlugin). When the GL programs cannot be built it logs
// "renderer disabled: {}" once and the window shows only its clear colour.
struct RenderPlugin : app::Plugin {
    void build(app::App& app) override;
};

}  // namespace quill::render
