// The sky: the map's cube-map sky on the first-person camera, the imported sky meshes it
// replaces, and the glTF sky materials with their scrolling texture coordinates.
#include <cmath>
#include <string>

#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "shell/engine.hpp"
#include "world/lighting.hpp"

namespace lighting {

namespace log = quill::log;

namespace {

// Negative input is cut to zero, since a negative base with a fractional exponent gives NaN.
float gamma_up(float value) { return std::pow(std::max(value, 0.0f), 2.2f); }

// Based on floor, so the result is not negative for negative x either: -0.25 gives 0.75.
double fract(double x) { return x - std::floor(x); }

// Marks an imported sky mesh: a JSON string (value or key) starting with Skybox/.
bool names_skybox(std::string_view extras) { return extras.find("\"Skybox/") != std::string_view::npos; }

// The multiplier acts before the power, so a mult of 2 makes the colour about 4.6 times as bright.
// A second call would raise the colour again; the SKY_COLOUR flag lets setup_sky_material prevent
// that.
void make_sky_material(assets::Material& material, const SkyDef& sky) {
    material.corrections |= SKY_COLOUR;
    material.unlit = true;
    material.double_sided = true;
    material.fog_enabled = sky.fog;
    const glm::vec4 c = material.base_color;
    material.base_color = glm::vec4(gamma_up(c.r * sky.mult), gamma_up(c.g * sky.mult), gamma_up(c.b * sky.mult), c.a);
}

}  // namespace

// Reduces the tint to one brightness, so its hue is lost; a grey tint of 0.5 gives about 0.22.
float sky_brightness(glm::vec3 tint) { return gamma_up(0.07f * tint.b + (0.72f * tint.g + 0.21f * tint.r)); }

// A turn about +Y, with w first in the constructor. The quaternion takes half the angle: 90
// degrees gives 0.707 for both w and y.
glm::quat sky_rotation(float degrees) {
    const float half = degrees * 0.017453292f * 0.5f;
    return glm::quat(std::cos(half), 0.0f, std::sin(half), 0.0f);
}

// A scroll of 1 passes one texture width in 20 seconds along x but one height per second, negated,
// along y. Scroll (1, 0.25) after 5 seconds gives (0.25, -0.25). Wrapping in double before
// narrowing keeps the motion smooth after long running times.
glm::vec2 sky_scroll_offset(glm::vec2 scroll, double seconds) {
    return {static_cast<float>(fract(scroll.x * seconds / 20.0)), static_cast<float>(-fract(scroll.y * seconds))};
}

// Runs until done is set. A map without a sky or with a refused path finishes at once; otherwise
// it asks for the image once, then waits for both the image and the camera.
void setup_skybox(ecs::Local<SkyboxProgress> progress, ecs::Option<ecs::Res<map::MapInfo>> info, ecs::Res<scene::CurrentMap> map,
                  ecs::Res<assets::AssetServer> server, ecs::ResMut<assets::Assets<assets::Image>> images,
                  ecs::Query<ecs::Entity, ecs::With<camera::PlayerCamera>> cameras, ecs::Commands commands) {
    if (progress->done) return;
    if (!info || !info->skybox) {
        progress->done = true;
        return;
    }
    const map::SkyboxDef& def = *info->skybox;
    if (!progress->image) {
        const auto path = map::asset_path({"maps", map->name, def.png});
        if (!path) {
            progress->done = true;
            return;
        }
        progress->image = server->load<assets::Image>(*path);
    }
    if (!images->get(progress->image)) return;
    const auto camera = cameras.single();
    if (!camera) return;
    // Set before the conversion, so a strip that cannot become a cube is warned about once and not
    // every frame.
    progress->done = true;
    assets::Image* image = images->get_mut(progress->image);
    // Only a single-layer image is treated as a strip; one that already has layers is used as it
    // is.
    if (image->layers == 1)
        if (auto cube = assets::cube_from_strip(*image); !cube) {
            log::warn("skybox {}: {}", quill::log::shown(def.png), cube.error());
            return;
        }
    const float brightness = sky_brightness(def.tint);
    commands.insert(std::get<0>(*camera), render::Skybox{progress->image, brightness, sky_rotation(def.rotation)});
    log::info("cubemap sky {} x{:.2f}", quill::log::shown(def.png), brightness);
}

void hide_skybox_meshes(ecs::Query<ecs::Entity, const gltf::GltfMaterialExtras&, ecs::Changed<gltf::GltfMaterialExtras>> meshes,
                        ecs::Commands commands) {
    for (const auto [entity, extras] : meshes)
        if (names_skybox(extras.value)) commands.insert(entity, ecs::Visibility::Hidden);
}

// Handles each material once, however many meshes share it: the first one sets the look and, if
// the scroll is not zero, adds an entry for scroll_material_uvs.
void setup_sky_material(ecs::Local<SkyMaterialProgress> progress,
                        ecs::Query<const gltf::GltfMaterialExtras&, const assets::MeshMaterial3d&,
                                   ecs::Changed<gltf::GltfMaterialExtras>> meshes,
                        ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands) {
    bool appended = false;
    for (const auto [extras, mesh_material] : meshes) {
        const auto parsed = json::read_text<SkyExtras>(extras.value);
        if (!parsed) continue;
        // Recorded before the look-up: a material missing now is not tried again.
        if (!progress->handled.insert(mesh_material.handle.id().value).second) continue;
        assets::Material* material = materials->get_mut(mesh_material.handle);
        if (!material) continue;
        const SkyDef& sky = parsed->sky;
        // A material already coloured keeps its colour but can still be added to the scrolling
        // list below.
        if (!(material->corrections & SKY_COLOUR)) make_sky_material(*material, sky);
        const glm::vec2 scroll(sky.scroll[0], sky.scroll[1]);
        log::info("sky material: x{} fog={} scroll={}", sky.mult, sky.fog, scroll);
        if (scroll == glm::vec2(0.0f)) continue;
        progress->scrolling.push_back(ScrollingSkyMaterial{mesh_material.handle, scroll});
        appended = true;
    }
    // The resource is replaced by the whole list, so earlier entries must stay in progress.
    if (appended) commands.insert_resource(ScrollingSkyMaterials{progress->scrolling});
}

void scroll_material_uvs(ecs::Res<app::GameTime> time, ecs::Option<ecs::Res<ScrollingSkyMaterials>> scrolling,
                         ecs::ResMut<assets::Assets<assets::Material>> materials) {
    if (!scrolling) return;
    for (const ScrollingSkyMaterial& entry : scrolling->entries) {
        assets::Material* material = materials->get_mut(entry.material);
        if (!material) continue;
        // Computed from the total elapsed time and not added up per frame, so uneven frames cause
        // no drift.
        const glm::vec2 offset = sky_scroll_offset(entry.scroll, time->elapsed);
        // The third column of the matrix holds the translation; its z is kept.
        material->uv_transform[2] = glm::vec3(offset, material->uv_transform[2].z);
    }
}

}  // namespace lighting
