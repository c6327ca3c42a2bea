/*
 * Turns an extracted frame into the values the shader programs read, and sets the GL state their
 * draws run under. plan_shadow has to come first, since view_uniforms takes its result for the
 * shadow matrix, the biases and the light index. Uniforms are built per view, while the local
 * lights are packed once for the frame in an order that draws refer to by index. The planning and
 * packing functions only compute from their arguments; set_blend, issue_draw and start_shadow_map
 * change GL state that stays in force after they return.
 */
#include "engine/render/frame_inputs.hpp"

#include <algorithm>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/gpu_mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shader_sources.hpp"

namespace quill::render {
namespace {

// Shadows reach this far around the first window camera, so a huge map keeps a usable resolution.
constexpr float SHADOW_REACH = 120.0f;

}  // namespace

// The first directional light with shadows, aimed at the opaque casters near the first window view.
ShadowSetup plan_shadow(const FrameData& frame) {
    // The light index starts at -1, so an early return means no shadow, and the matrix and texel
    // size are then only defaults.
    ShadowSetup setup;
    const auto& lights = frame.lights.directional;
    // The same limit as in view_uniforms, so a chosen light is among those uploaded.
    const int count = std::min<int>(static_cast<int>(lights.size()), shaders::MAX_DIRECTIONAL);
    for (int i = 0; i < count; ++i)
        if (lights[static_cast<std::size_t>(i)].shadows) {
            setup.light = i;
            break;
        }
    if (setup.light < 0) return setup;
    // Views are in drawing order, so this finds the earliest one that targets the window. With
    // none, the reach is centred on the world origin.
    const auto window_view = std::find_if(frame.views.begin(), frame.views.end(), [](const ViewData& v) { return !v.target.image; });
    const glm::vec3 eye = window_view != frame.views.end() ? window_view->position : glm::vec3(0.0f);
    const Aabb reach{eye - glm::vec3(SHADOW_REACH), eye + glm::vec3(SHADOW_REACH)};
    std::optional<Aabb> casters;
    for (const DrawItem& item : frame.draws) {
        if (is_transparent(item.material.alpha_mode) || !item.mesh) continue;
        // Clips the caster to the reach. With the eye at the origin, a box spanning x 100 to 500
        // becomes 100 to 120, while one spanning 200 to 500 becomes min 200, max 120; that
        // inversion is how the next line recognises a box wholly outside.
        const Aabb box{glm::max(item.world_bounds.min, reach.min), glm::min(item.world_bounds.max, reach.max)};
        if (glm::any(glm::greaterThan(box.min, box.max))) continue;
        casters = casters ? merge(*casters, box) : box;
    }
    // Nothing casts within reach, so the light chosen above is withdrawn and the frame goes
    // without a shadow.
    if (!casters) {
        setup.light = -1;
        return setup;
    }
    setup.view_projection = shadow_view_projection(lights[static_cast<std::size_t>(setup.light)].direction, *casters);
    // World size of one shadow texel, for the normal bias.
    const glm::vec3 extent = casters->max - casters->min;
    // The box's diagonal is at least as long as its width seen from any direction, so the estimate
    // does not depend on how the light is turned.
    setup.texel_size = glm::length(extent) / static_cast<float>(SHADOW_MAP_SIZE);
    return setup;
}

FrameUniforms view_uniforms(const FrameData& frame, const ViewData& view, const ShadowSetup& shadow) {
    FrameUniforms u;
    u.view_projection = view.projection * view.view;
    // Spare w components carry scalars throughout this block: exposure here, on/off flags as 1 or
    // 0 below.
    u.camera_position = glm::vec4(view.position, view.exposure);
    const FrameLights& lights = frame.lights;
    u.ambient = glm::vec4(lights.ambient.color * lights.ambient.brightness, lights.ambient.affects_lightmapped ? 1.0f : 0.0f);
    // Without fog these fields keep the defaults of FrameUniforms.
    if (view.fog) {
        const DistanceFog& fog = *view.fog;
        u.fog_color = fog.color;
        u.fog_glow = glm::vec4(glm::vec3(fog.directional_light_color) * fog.directional_light_color.a, fog.directional_light_exponent);
        u.fog_params = glm::vec4(static_cast<float>(fog_mode(fog)), fog.falloff.start, fog.falloff.end, fog.falloff.density);
    }
    const int count = std::min<int>(static_cast<int>(lights.directional.size()), shaders::MAX_DIRECTIONAL);
    for (int i = 0; i < count; ++i) {
        const auto& light = lights.directional[static_cast<std::size_t>(i)];
        u.directional[i].direction = glm::vec4(light.direction, 0.0f);
        u.directional[i].color = glm::vec4(light.color, light.affects_lightmapped_diffuse ? 1.0f : 0.0f);
    }
    // The shadow light's index is passed on even when it is -1.
    u.counts = glm::ivec4(count, shadow.light, static_cast<int>(lights.local.size()), 0);
    if (shadow.light >= 0) {
        const auto& light = lights.directional[static_cast<std::size_t>(shadow.light)];
        // Maps clip coordinates from -1..1 to the 0..1 used for texture lookups. The scale applies
        // first: -1 becomes -0.5, then 0; 1 becomes 0.5, then 1.
        const glm::mat4 to_unit = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        u.shadow_from_world = to_unit * shadow.view_projection;
        u.shadow_params = glm::vec4(light.depth_bias, light.normal_bias, shadow.texel_size, 1.0f);
    }
    if (lights.volume) {
        u.volume_from_world = lights.volume->volume_from_world;
        u.volume_params = glm::vec4(1.0f, lights.volume->intensity, lights.volume->affects_lightmapped ? 1.0f : 0.0f, 0.0f);
        u.volume_size = glm::ivec4(lights.volume->probes, 0);
    }
    return u;
}

// Keeps one entry per light in the original order, because DrawItem::local_lights holds indices
// into it; skipping a light here would shift the others.
std::vector<LocalLightGpu> local_lights_gpu(const FrameLights& lights) {
    std::vector<LocalLightGpu> gpu;
    gpu.reserve(lights.local.size());
    for (const LocalLightData& light : lights.local) {
        LocalLightGpu g;
        // Stores the inverse squared range, sparing the shader a division. The floor keeps a zero
        // range finite, at about 1e6.
        g.position_range = glm::vec4(light.position, 1.0f / std::max(light.range * light.range, 1e-6f));
        g.color = glm::vec4(light.color, light.affects_lightmapped_diffuse ? 1.0f : 0.0f);
        g.direction = glm::vec4(light.direction, light.spot ? 1.0f : 0.0f);
        // For a spot, x is the outer cosine and y the inverse width of the soft edge: inner 0.9
        // and outer 0.8 give 10. Equal cosines are held to a scale of 10000 instead of dividing by
        // zero. Other lights get a zero scale and 1 in z.
        g.cone = light.spot ? glm::vec4(light.cos_outer, 1.0f / std::max(light.cos_inner - light.cos_outer, 1e-4f), 0.0f, 0.0f)
                            : glm::vec4(0.0f, 0.0f, 1.0f, 0.0f);
        gpu.push_back(g);
    }
    return gpu;
}

int fog_mode(const DistanceFog& fog) {
    switch (fog.falloff.kind) {
        case FogFalloffKind::Linear:
            return 1;
        case FogFalloffKind::Exponential:
            return 2;
        case FogFalloffKind::ExponentialSquared:
            return 3;
    }
    // Reached only by a value outside the enumerators, which is treated as exponential.
    return 2;
}

// Cutting the view matrix to 3x3 drops the camera's translation, so the sky turns with the camera
// but never shifts as it moves.
glm::mat4 sky_direction_from_clip(const ViewData& view, const SkyboxData& sky) {
    return glm::mat4(sky.rotation) * glm::inverse(view.projection * glm::mat4(glm::mat3(view.view)));
}

void set_blend(AlphaMode mode) {
    switch (mode) {
        case AlphaMode::Opaque:
        case AlphaMode::Mask:
            glDisable(GL_BLEND);
            return;
        case AlphaMode::Blend:
            glEnable(GL_BLEND);
            // Alpha has its own source factor of one so that coverage accumulates: drawing alpha
            // 0.5 over 0 leaves 0.5, where GL_SRC_ALPHA would leave 0.25.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            return;
        case AlphaMode::Premultiplied:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            return;
        case AlphaMode::Add:
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
            return;
        case AlphaMode::Multiply:
            glEnable(GL_BLEND);
            // Colour becomes source times destination, and the destination's alpha is kept.
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            return;
    }
}

bool drawn_in(const DrawItem& item, const ViewData& view, const Frustum& frustum) {
    // The mesh test comes first, so draws without one never reach issue_draw. Draws with cull off
    // skip the frustum test, as their bounds can't be relied on.
    return item.mesh && item.layers.intersects(view.layers) && (!item.cull || intersects(frustum, item.world_bounds));
}

void issue_draw(Renderer& renderer, const GpuMesh& mesh) {
    glBindVertexArray(mesh.vertex_array.id());
    // An index type of 0 marks a mesh without indices. Otherwise the null pointer is a zero offset
    // into the index buffer held by the vertex array bound above.
    if (mesh.index_type != 0)
        glDrawElements(GL_TRIANGLES, mesh.element_count, mesh.index_type, nullptr);
    else
        glDrawArrays(GL_TRIANGLES, 0, mesh.element_count);
    ++renderer.stats.draw_calls;
    renderer.stats.triangles += mesh.triangles();
}

void start_shadow_map(const ShadowMap& map) {
    glBindFramebuffer(GL_FRAMEBUFFER, map.framebuffer.id());
    glViewport(0, 0, map.size, map.size);
    // The depth mask also governs glClear, so it must be on before the clear or old depths would
    // survive.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Both faces cast: thin walls and single-sided floors still shadow.
    glDisable(GL_CULL_FACE);
}

}  // namespace quill::render
