#pragma once
// What the frame's programs read, worked out from the extracted frame, and the GL state they draw
// with (each alpha mode's blend, the shadow map's set-up): shared by the renderer's passes and the frame bench's same-shading floor.
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/frame.hpp"
#include "engine/render/gpu_layout.hpp"
#include "engine/render/renderer.hpp"

namespace quill::render {

struct ShadowSetup {
    int light = -1;  // index into the frame's directional lights; -1 for no shadow
    glm::mat4 view_projection{1.0f};
    float texel_size = 0.0f;  // world size of one shadow texel, for the normal bias
};

// The first directional light with shadows, aimed at the opaque casters near the first window view.
ShadowSetup plan_shadow(const FrameData& frame);

// The uniform block of one view.
FrameUniforms view_uniforms(const FrameData& frame, const ViewData& view, const ShadowSetup& shadow);

// The frame's local lights as the forward program reads them, by index into FrameLights::local.
std::vector<LocalLightGpu> local_lights_gpu(const FrameLights& lights);

// The fog's falloff as the forward program numbers it (FOG_MODE, fog_params.x).
int fog_mode(const DistanceFog& fog);

// The sky program's matrix from clip space to cube directions.
glm::mat4 sky_direction_from_clip(const ViewData& view, const SkyboxData& sky);

void set_blend(AlphaMode mode);

// Whether a draw is on the view's layers and, when it culls, inside its frustum.
bool drawn_in(const DrawItem& item, const ViewData& view, const Frustum& frustum);

// One draw call of the whole mesh, counted in the renderer's stats.
void issue_draw(Renderer& renderer, const GpuMesh& mesh);

// Binds the map's framebuffer, clears its depth and sets the state its casters draw with.
void start_shadow_map(const ShadowMap& map);

}  // namespace quill::render
