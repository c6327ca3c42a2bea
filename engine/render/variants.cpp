/*
 * Reduces a draw and the view it appears in to the shader variant that renders it, and requests
 * those programs ahead of the passes. view_features works out once per view what its fog, the
 * shadow flag and the frame's lights contribute. variant_of merges that with one item's material,
 * mesh and lights, and prepare_programs runs both for each view and the draws whose layers
 * intersect it.
 */
#include "engine/render/variants.hpp"

#include <algorithm>

#include "engine/render/frame_inputs.hpp"
#include "engine/render/gpu_mesh.hpp"
#include "engine/render/renderer.hpp"

namespace quill::render {

ViewFeatures view_features(const FrameData& frame, const ViewData& view, bool shadowed) {
    ViewFeatures f;
    if (view.fog) {
        f.features |= shaders::FOG;
        f.fog_mode = fog_mode(*view.fog);
        // Colour times alpha: black or zero alpha gives a zero product, so such fog takes the
        // variant without the glow.
        if (glm::vec3(view.fog->directional_light_color) * view.fog->directional_light_color.a != glm::vec3(0.0f))
            f.features |= shaders::FOG_GLOW;
    }
    if (shadowed) f.features |= shaders::SHADOW;
    const FrameLights& lights = frame.lights;
    f.directional_count = std::min<int>(static_cast<int>(lights.directional.size()), shaders::MAX_DIRECTIONAL);
    f.volume = lights.volume.has_value();
    f.volume_lightmapped = lights.volume && lights.volume->affects_lightmapped;
    // No ambient light adds nothing: its variant leaves the term out.
    f.ambient = lights.ambient.color * lights.ambient.brightness != glm::vec3(0.0f);
    f.ambient_lightmapped = lights.ambient.affects_lightmapped;
    return f;
}

// Reads item.mesh once joint_offset is 0 or more, so a null mesh must be ruled out first, as
// prepare_programs does.
bool skinned_draw(const DrawItem& item) { return item.joint_offset >= 0 && item.mesh->skinned; }

shaders::ForwardVariant variant_of(const DrawItem& item, const ViewFeatures& view) {
    using namespace shaders;
    const DrawMaterial& m = item.material;
    ForwardVariant v;
    v.alpha_mode = static_cast<int>(m.alpha_mode);
    v.skinned = skinned_draw(item);
    if (m.base_color_texture) v.features |= BASE_TEXTURE;
    // A material without fog keeps the default fog_mode too, so its variant does not depend on the
    // view's fog.
    if (m.fog) {
        v.features |= view.features & (FOG | FOG_GLOW);
        v.fog_mode = view.fog_mode;
    }
    // Returning here leaves the light counts and lighting bits unset, so unlit draws share a
    // variant whatever lights reach them.
    if (m.unlit) {
        v.features |= UNLIT;
        return v;
    }
    v.features |= view.features & SHADOW;
    if (m.emissive_texture) v.features |= EMISSIVE_TEXTURE;
    if (m.metallic_roughness_texture) v.features |= MR_TEXTURE;
    if (m.normal_texture) v.features |= NORMAL_TEXTURE;
    if (m.occlusion_texture) v.features |= OCCLUSION_TEXTURE;
    if (m.double_sided) v.features |= DOUBLE_SIDED;
    if (item.lightmapped) v.features |= LIGHTMAPPED;
    if (item.lightmapped && m.lightmap_texture) v.features |= LIGHTMAP_TEXTURE | (m.lightmap_bicubic ? LIGHTMAP_BICUBIC : 0u);
    // Lightmapped items take the volume, and below the ambient light, only when that light is
    // marked as affecting them.
    if (view.volume && (!item.lightmapped || view.volume_lightmapped)) v.features |= VOLUME;
    if (view.ambient && (!item.lightmapped || view.ambient_lightmapped)) v.features |= AMBIENT;
    v.directional_count = view.directional_count;
    v.local_count = std::min<int>(static_cast<int>(item.local_lights.size()), MAX_LIGHTS_PER_DRAW);
    return v;
}

void prepare_programs(Renderer& renderer, const FrameData& frame, bool shadowed) {
    for (const ViewData& view : frame.views) {
        const ViewFeatures features = view_features(frame, view, shadowed);
        for (const DrawItem& item : frame.draws)
            if (item.mesh && item.layers.intersects(view.layers)) forward_program(renderer, variant_of(item, features));
    }
}

}  // namespace quill::render
