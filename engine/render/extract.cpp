#include "engine/render/extract.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/render/photometry.hpp"
#include "engine/render/shader_sources.hpp"
#include "engine/window/window.hpp"

namespace quill::render {
namespace {

using ecs::Entity;
using ecs::GlobalTransform;
using ecs::InheritedVisibility;

// An entity without the visibility component counts as visible; only an explicit false hides it.
bool shown(const InheritedVisibility* visibility) { return !visibility || visibility->visible; }

// The local -Z axis in world space. The w of 0 keeps the translation out, and the division removes
// the scale. A matrix that collapses the axis to zero length, or holds NaN or infinity, gives
// world -Z instead of a broken direction.
glm::vec3 forward_of(const glm::mat4& matrix) {
    const glm::vec3 f = glm::vec3(matrix * glm::vec4(0.0f, 0.0f, -1.0f, 0.0f));
    const float length = glm::length(f);
    return length > 0.0f && std::isfinite(length) ? f / length : glm::vec3(0.0f, 0.0f, -1.0f);
}

glm::vec3 linear_of_srgb(glm::vec3 srgb) {
    return {assets::srgb_to_linear(srgb.r), assets::srgb_to_linear(srgb.g), assets::srgb_to_linear(srgb.b)};
}

// None until the cube image is on the GPU.
std::optional<SkyboxData> skybox_of(const Skybox& skybox, const GpuAssets& gpu) {
    const GpuImage* image = find_image(gpu, skybox.image.id().value);
    if (!image || !image->cube) return std::nullopt;
    // The rotation is inverted, so the matrix takes a world direction into the cube's own space
    // for the lookup.
    return SkyboxData{image->texture.id(), skybox.brightness, glm::mat3_cast(glm::inverse(skybox.rotation))};
}

// Copies the component into an optional, so the view holds its own settings and no pointer into
// the world.
template <class Effect>
std::optional<Effect> effect_of(const ecs::World& world, Entity camera) {
    const Effect* effect = world.get<Effect>(camera);
    return effect ? std::optional<Effect>(*effect) : std::nullopt;
}

ViewPost post_of(const ecs::World& world, Entity camera) {
    ViewPost post;
    // The marker wins over every other component here: the view keeps the ViewPost defaults, and
    // even Hdr and Msaa are not read.
    if (world.get<NoPostEffects>(camera)) return post;
    post.hdr = world.get<Hdr>(camera) != nullptr;
    // Any request above one sample becomes 4, so 2 and 8 both give 4, while 1 or less gives 1.
    // Without the component the default of ViewPost stands.
    if (const Msaa* msaa = world.get<Msaa>(camera)) post.msaa = msaa->samples > 1 ? 4 : 1;
    post.ambient_occlusion = effect_of<AmbientOcclusion>(world, camera);
    post.motion_blur = effect_of<MotionBlur>(world, camera);
    post.taa = effect_of<TemporalAntiAliasing>(world, camera);
    post.bloom = effect_of<Bloom>(world, camera);
    post.aberration = effect_of<ChromaticAberration>(world, camera);
    post.grading = effect_of<ColorGrading>(world, camera);
    post.lens = effect_of<LensDistortion>(world, camera);
    post.fxaa = effect_of<Fxaa>(world, camera);
    post.smaa = effect_of<Smaa>(world, camera);
    return post;
}

// A history reset is read once: the frame that starts afresh clears the flag.
void clear_taa_resets(ecs::World& world) {
    // The entities are gathered first and written afterwards, so no component is changed while the
    // query is still iterating.
    std::vector<Entity> reset;
    for (auto [entity, taa] : world.query<Entity, const TemporalAntiAliasing&>())
        if (taa.reset) reset.push_back(entity);
    for (const Entity entity : reset)
        if (auto taa = world.get_mut<TemporalAntiAliasing>(entity)) taa->reset = false;
}

// Builds one ViewData per active camera that has a usable target, then sorts them and settles
// which one may rely on the window's own clear. Components taken by pointer are optional, and the
// defaults of their types stand in for absent ones.
void extract_views(ecs::World& world, const GpuAssets& gpu, glm::ivec2 window_size, FrameData& frame) {
    const auto* clear = world.get_resource<window::ClearColor>();
    const glm::vec3 window_clear = clear ? glm::vec3(clear->r, clear->g, clear->b) : glm::vec3(0.0f);
    for (auto [entity, camera, global, projection, layers, exposure, tonemapping, fog, skybox] :
         world.query<Entity, const Camera&, const GlobalTransform&, const PerspectiveProjection*, const RenderLayers*,
                     const Exposure*, const Tonemapping*, const DistanceFog*, const Skybox*>()) {
        if (!camera.active) continue;
        ViewData view;
        if (camera.target_image) {
            const GpuImage* image = find_image(gpu, camera.target_image.id().value);
            // A camera that draws into an image is skipped until that image is on the GPU, and
            // also when it is not a flat one.
            if (!image || !image->flat()) continue;
            view.target.image = camera.target_image.id().value;
            view.target.texture = image->texture.id();
            view.target.size = glm::ivec2(image->size);
        } else {
            view.target.size = window_size;
        }
        // An empty target, such as a window with no area, yields no view; this also keeps the
        // aspect division below from dividing by zero.
        if (view.target.size.x <= 0 || view.target.size.y <= 0) continue;
        view.order = camera.order;
        view.camera = entity.bits();
        // The camera's transform maps camera space to world space, so the view matrix is its
        // inverse.
        view.view = glm::inverse(global.matrix);
        view.position = global.translation();
        const float aspect = static_cast<float>(view.target.size.x) / static_cast<float>(view.target.size.y);
        view.projection = projection_matrix(projection ? *projection : PerspectiveProjection{}, aspect);
        view.layers = layers ? *layers : RenderLayers{};
        view.clear = camera.clear;
        // Both the camera's own colour and the window's are sRGB, so the choice is made first and
        // the result converted to linear once.
        view.clear_color = linear_of_srgb(camera.clear_color_srgb.value_or(window_clear));
        // True only when the window's clear already gives this view's background: it draws to the
        // window, clears to a colour and names none of its own. This is provisional, as the loop
        // after the sort withdraws it from all but the first window view.
        view.cleared_by_window = !view.target.image && !camera.clear_color_srgb && camera.clear == ClearMode::Color;
        view.exposure = exposure_factor(exposure ? exposure->ev100 : Exposure{}.ev100);
        view.tonemapping = tonemapping ? *tonemapping : Tonemapping::None;
        if (fog) view.fog = *fog;
        if (skybox) view.skybox = skybox_of(*skybox, gpu);
        view.post = post_of(world, entity);
        frame.views.push_back(view);
    }
    // Must come after the loop, since post_of has by then copied the reset flag into the views;
    // cleared earlier, the flag would never reach the frame.
    clear_taa_resets(world);
    // Lower orders come first, and the stable sort keeps cameras of equal order in query order.
    std::stable_sort(frame.views.begin(), frame.views.end(), [](const ViewData& a, const ViewData& b) { return a.order < b.order; });
    // Only the window's first view finds the window as its clear left it.
    bool first_window_view = true;
    for (ViewData& view : frame.views) {
        if (view.target.image) continue;
        // A later window view would find the earlier one's picture, not the clear. With two window
        // views that both qualify, the first keeps true and the second gets false. If the first
        // does not qualify, the second still gets false.
        view.cleared_by_window = view.cleared_by_window && first_window_view;
        first_window_view = false;
    }
}

// Fills the local list with point lights and then spot lights, and the directional list apart from
// them. Draws later refer to local lights by index, so the local list must not be reordered once
// those indices are taken.
void extract_lights(ecs::World& world, const GpuAssets& gpu, FrameLights& lights) {
    for (auto [light, global, visibility] : world.query<const PointLight&, const GlobalTransform&, const InheritedVisibility*>()) {
        if (!shown(visibility)) continue;
        LocalLightData data;
        data.position = global.translation();
        data.range = light.range;
        data.color = light.color * candela_from_lumens(light.lumens);
        data.affects_lightmapped_diffuse = light.affects_lightmapped_diffuse;
        lights.local.push_back(data);
    }
    for (auto [light, global, visibility] : world.query<const SpotLight&, const GlobalTransform&, const InheritedVisibility*>()) {
        if (!shown(visibility)) continue;
        LocalLightData data;
        data.position = global.translation();
        data.range = light.range;
        // Converted just as for a point light: the cone angles play no part, so narrowing a spot
        // does not make it brighter.
        data.color = light.color * candela_from_lumens(light.lumens);
        data.spot = true;
        data.direction = forward_of(global.matrix);
        data.cos_outer = std::cos(light.outer_angle);
        // The inner angle is capped at the outer one, so the inner cone cannot be wider. With
        // inner 0.8 and outer 0.5 both cosines are about 0.878.
        data.cos_inner = std::cos(std::min(light.inner_angle, light.outer_angle));
        data.affects_lightmapped_diffuse = light.affects_lightmapped_diffuse;
        lights.local.push_back(data);
    }
    for (auto [light, global, visibility] : world.query<const DirectionalLight&, const GlobalTransform&, const InheritedVisibility*>()) {
        if (!shown(visibility)) continue;
        DirectionalLightData data;
        data.direction = forward_of(global.matrix);
        data.color = light.color * light.lux;
        data.shadows = light.shadows;
        data.depth_bias = light.shadow_depth_bias;
        data.normal_bias = light.shadow_normal_bias;
        data.affects_lightmapped_diffuse = light.affects_lightmapped_diffuse;
        // The shadowed light goes first so it is never beyond the shader's limit.
        if (data.shadows && std::none_of(lights.directional.begin(), lights.directional.end(), [](const auto& d) { return d.shadows; }))
            lights.directional.insert(lights.directional.begin(), data);
        else
            lights.directional.push_back(data);
    }
    if (const auto* ambient = world.get_resource<AmbientLight>()) lights.ambient = *ambient;
    // The first volume with a usable image is taken and the loop ends, so a frame has at most one.
    for (auto [volume, global] : world.query<const IrradianceVolume&, const GlobalTransform&>()) {
        const GpuImage* image = find_image(gpu, volume.voxels.id().value);
        // The height must divide by 2 and the depth by 3, because each probe takes a 2 by 3 set of
        // voxels along those axes. An image of 8 x 12 x 9 therefore holds 8 x 6 x 3 probes.
        if (!image || !image->volume || image->size.y % 2 != 0 || image->size.z % 3 != 0) continue;
        VolumeData data;
        data.texture = image->texture.id();
        data.volume_from_world = glm::inverse(global.matrix);
        data.probes = glm::ivec3(image->size.x, image->size.y / 2, image->size.z / 3);
        data.intensity = volume.intensity;
        data.affects_lightmapped = volume.affects_lightmapped;
        lights.volume = data;
        break;
    }
}

// The two enums list the same modes in the same order.
static_assert(static_cast<int>(assets::AlphaMode::Multiply) == static_cast<int>(AlphaMode::Multiply));
static_assert(static_cast<int>(assets::AlphaMode::Premultiplied) == static_cast<int>(AlphaMode::Premultiplied));

// The stand-in while the image is not on the GPU (none before the first sync made them).
GLuint texture_or_stand_in(const GpuAssets& gpu, std::uint64_t image_id, const gl::Texture StandInTextures::*stand_in) {
    const GpuImage* image = find_image(gpu, image_id);
    if (image) return image->flat() ? image->texture.id() : 0;
    if (!gpu.stand_ins) return 0;
    const StandInTextures& stand_ins = *gpu.stand_ins;
    return (stand_ins.*stand_in).id();
}

DrawMaterial material_of(const assets::Material& m, const GpuAssets& gpu) {
    auto texture = [&gpu](const assets::TextureSlot& slot, const gl::Texture StandInTextures::*stand_in = &StandInTextures::white) -> GLuint {
        return slot ? texture_or_stand_in(gpu, slot.image.id().value, stand_in) : 0;
    };
    DrawMaterial d;
    d.base_color = m.base_color;
    d.emissive = m.emissive;
    d.metallic = m.metallic;
    d.roughness = m.perceptual_roughness;
    d.reflectance = m.reflectance;
    // The cast goes by number, which is why the two enums must keep the same order.
    d.alpha_mode = static_cast<AlphaMode>(m.alpha_mode);
    d.alpha_cutoff = m.alpha_cutoff;
    d.unlit = m.unlit;
    d.double_sided = m.double_sided;
    d.fog = m.fog_enabled;
    d.uv_transform = m.uv_transform;
    d.base_color_texture = texture(m.base_color_texture);
    d.emissive_texture = texture(m.emissive_texture);
    d.metallic_roughness_texture = texture(m.metallic_roughness_texture);
    d.normal_texture = texture(m.normal_map_texture, &StandInTextures::flat_normal);
    d.occlusion_texture = texture(m.occlusion_texture);
    d.lightmap_exposure = m.lightmap_exposure;
    return d;
}

// World-space skinning matrices of the mesh's joints, appended to the frame; the offset, or -1
// when a joint or the inverse binds are missing.
int extract_joints(ecs::World& world, const assets::SkinnedMesh& skin, FrameData& frame) {
    const auto* binds_store = world.get_resource<assets::Assets<assets::SkinnedMeshInverseBindposes>>();
    const auto* binds = binds_store ? binds_store->get(skin.inverse_bindposes) : nullptr;
    // Spare inverse binds are accepted, but fewer binds than joints would read past the end in the
    // loop below.
    if (!binds || binds->matrices.size() < skin.joints.size() || skin.joints.empty()) return -1;
    const int offset = static_cast<int>(frame.joints.size());
    for (std::size_t i = 0; i < skin.joints.size(); ++i) {
        const auto* joint = world.get<GlobalTransform>(skin.joints[i]);
        if (!joint) {
            // Drops the matrices this mesh has already added, so a failure leaves the shared array
            // as it was and later offsets stay right.
            frame.joints.resize(static_cast<std::size_t>(offset));
            return -1;
        }
        // The order matters: the inverse bind first takes a vertex into the joint's space, then
        // the joint's transform takes it to the world.
        frame.joints.push_back(joint->matrix * binds->matrices[i]);
    }
    return offset;
}

// Adds one DrawItem per visible mesh that is on the GPU. Local lights are not chosen here;
// extract_frame does that afterwards.
void extract_draws(ecs::World& world, const GpuAssets& gpu, FrameData& frame) {
    const auto* materials = world.get_resource<assets::Assets<assets::Material>>();
    // Used when an entity has no material, or when its material asset cannot be found, so the mesh
    // is still drawn.
    const assets::Material fallback;
    for (auto [entity, mesh, global, material, visibility, layers, skin, lightmap] :
         world.query<Entity, const assets::Mesh3d&, const GlobalTransform&, const assets::MeshMaterial3d*, const InheritedVisibility*,
                     const RenderLayers*, const assets::SkinnedMesh*, const Lightmap*>()) {
        if (!shown(visibility)) continue;
        const GpuMesh* gpu_mesh = find_mesh(gpu, mesh.handle.id().value);
        if (!gpu_mesh) continue;
        const assets::Material* m = material && materials ? materials->get(material->handle) : nullptr;
        DrawItem item;
        // The item keeps the pointer that was looked up, so the mesh entry has to outlive the
        // frame data.
        item.mesh = gpu_mesh;
        item.material = material_of(m ? *m : fallback, gpu);
        item.model = global.matrix;
        item.entity = entity.bits();
        item.world_bounds = transform_bounds(gpu_mesh->bounds, global.matrix);
        item.layers = layers ? *layers : RenderLayers{};
        if (lightmap) {
            item.lightmapped = true;
            // The texture is set only if the mesh has a second UV set. Without one the item still
            // counts as lightmapped, but its lightmap texture is not set.
            if (gpu_mesh->has_uv1)
                item.material.lightmap_texture = texture_or_stand_in(gpu, lightmap->image.id().value, &StandInTextures::black);
            item.material.lightmap_rect = glm::vec4(lightmap->uv_min, lightmap->uv_max);
            item.material.lightmap_bicubic = lightmap->bicubic;
        }
        if (skin && gpu_mesh->skinned) {
            item.joint_offset = extract_joints(world, *skin, frame);
            // Joints can carry the mesh far from its rest bounds, so culling is turned off once
            // they are found. If they are missing the offset is -1 and culling by the bounds stays
            // on.
            item.cull = item.joint_offset < 0;
        }
        frame.draws.push_back(std::move(item));
    }
}

}  // namespace

std::vector<int> lights_reaching(const std::vector<LocalLightData>& lights, const Aabb& box, std::size_t limit) {
    std::vector<std::pair<float, int>> reached;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const LocalLightData& light = lights[i];
        if (!sphere_touches(box, light.position, light.range)) continue;
        // The offset from the light to the closest point of the box. A light inside the box gets
        // zero and so ranks first.
        const glm::vec3 d = glm::clamp(light.position, box.min, box.max) - light.position;
        reached.emplace_back(glm::dot(d, d), static_cast<int>(i));
    }
    // Pairs compare by squared distance and then by index, so ties have a fixed order: (4, 2), (0,
    // 5), (4, 1) becomes 5, 1, 2. Sorting before the cut makes the limit drop the farthest lights.
    std::sort(reached.begin(), reached.end());
    if (reached.size() > limit) reached.resize(limit);
    std::vector<int> out;
    out.reserve(reached.size());
    for (const auto& [distance, index] : reached) out.push_back(index);
    return out;
}

FrameData extract_frame(ecs::World& world, const GpuAssets& gpu, glm::ivec2 window_size) {
    FrameData frame;
    extract_views(world, gpu, window_size, frame);
    // Without a view nothing can be seen, so lights and draws are left empty.
    if (frame.views.empty()) return frame;
    extract_lights(world, gpu, frame.lights);
    extract_draws(world, gpu, frame);
    for (DrawItem& item : frame.draws) {
        // A skinned mesh may stand anywhere: every light near its rest box or not is a candidate.
        const Aabb reach = item.cull ? item.world_bounds : Aabb{glm::vec3(-1e30f), glm::vec3(1e30f)};
        item.local_lights = lights_reaching(frame.lights.local, reach, static_cast<std::size_t>(shaders::MAX_LIGHTS_PER_DRAW));
    }
    return frame;
}

}  // namespace quill::render
