/*
 * Turns a map's light data into entities and camera components when a scene starts.
 * setup_map_lights tries the probe volume first, because its success decides both HasProbes and
 * the ambient brightness, and then spawns the lights that are not fully baked. setup_map_fog works
 * separately on the scene's single camera. Missing or malformed probe data does not stop the
 * build: the ambient light takes over. add_lighting_systems registers all of it and must place the
 * startup systems after the camera's spawn.
 */
#include "world/lighting.hpp"

#include "engine/core/files.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/transform.hpp"
#include "match/frame_phases.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"
#include "world/lighting_units.hpp"
#include "world/map_options.hpp"

namespace lighting {

namespace log = quill::log;

namespace {

// Both the map lights and the probes are seen by the world camera and the view model's.
constexpr render::RenderLayers MAP_LAYERS = render::RenderLayers::layer(0).with(1);

// Converts each channel from sRGB. The ambient, light and fog colours pass through here before
// they reach the renderer.
glm::vec3 linear(glm::vec3 srgb) {
    return {assets::srgb_to_linear(srgb.r), assets::srgb_to_linear(srgb.g), assets::srgb_to_linear(srgb.b)};
}

// An unreadable file and one that does not parse give the same empty result, which spawn_probes
// treats as a map without probes.
std::optional<ProbeGrid> read_grid(const std::filesystem::path& data_dir, const std::filesystem::path& folder) {
    const auto text = core::read_export_file(data_dir, folder / "probes.json");
    if (!text) return std::nullopt;
    auto grid = json::read_text<ProbeGrid>(*text);
    if (!grid) return std::nullopt;
    return *grid;
}

// The probe volume entity; false when the map has none.
bool spawn_probes(const std::filesystem::path& data_dir, std::string_view map, assets::Assets<assets::Image>& images,
                  ecs::Commands& commands) {
    // Every check returns before the spawn, so a failure leaves no half-built entity. The grid
    // comes before probes.bin because its resolution is what the size of the binary is checked
    // against.
    const auto folder = map::data_path(data_dir, {"maps", map});
    if (!folder) return false;
    const auto grid = read_grid(data_dir, *folder);
    if (!grid) return false;
    auto bytes = core::read_export_file(data_dir, *folder / "probes.bin", core::EXPORT_BINARY_LIMIT);
    if (!bytes) return false;
    auto image = probe_image(*grid, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    if (!image) return false;
    const glm::vec3 scale = probe_volume_scale(grid->min, grid->max, grid->resolution);
    ecs::Transform transform;
    // The volume is placed by its centre: corners (0, 0, 0) and (10, 4, 6) put it at (5, 2, 3).
    transform.translation = (grid->min + grid->max) * 0.5f;
    transform.scale = scale;
    render::IrradianceVolume volume;
    volume.voxels = images.add(std::move(*image));
    volume.intensity = 1.0f;
    // Lightmapped surfaces already carry baked indirect light; the probes would add it a second
    // time.
    volume.affects_lightmapped = false;
    commands.spawn(ecs::Name{"light probes"}, transform, volume, MAP_LAYERS, ecs::Visibility::Inherited);
    log::info("light probes: {}x{}x{} irradiance volume, {:.1} m", grid->resolution[0], grid->resolution[1], grid->resolution[2], scale);
    return true;
}

render::AmbientLight ambient_light(const map::RenderSettings& settings, bool probes) {
    render::AmbientLight ambient;
    // Without a sky colour this is a mid grey, 0.4 in sRGB or about 0.133 in linear light.
    ambient.color = linear(settings.ambient_sky.value_or(glm::vec3(0.4f)));
    // Probes win over every ambient mode, since they supply the indirect light themselves. Without
    // them only Skybox mode reads the map's intensity: 0.6 there gives 0.6, while any other mode
    // gives 1.
    if (probes)
        ambient.brightness = 0.0f;
    else if (settings.ambient_mode != map::AmbientMode::Skybox)
        ambient.brightness = 1.0f;
    else
        ambient.brightness = settings.ambient_intensity.value_or(1.0f);
    ambient.affects_lightmapped = false;
    return ambient;
}

// Spawns one entity for a light. shadow_left is shared by all calls of one scene build and is
// cleared by the first directional light.
void spawn_light(const map::LightDef& def, bool& shadow_left, ecs::Commands& commands) {
    const glm::vec3 color = linear(def.color);
    // Only a realtime light adds diffuse light to lightmapped surfaces. For other modes that share
    // belongs to the lightmap and would count twice.
    const bool lights_lightmapped = def.baked == map::BakeMode::Realtime;
    ecs::Transform transform;
    transform.translation = def.position;
    transform.rotation = light_rotation(def.direction);
    // Generic because each kind of light is its own component type; the name, transform and layers
    // are the same for all.
    auto spawn = [&](auto light) { commands.spawn(ecs::Name{def.name}, transform, MAP_LAYERS, ecs::Visibility::Inherited, light); };
    switch (def.type) {
        case map::LightType::Point: {
            render::PointLight light;
            light.color = color;
            light.lumens = point_light_lumens(def.range, def.intensity);
            light.range = light_range(def.range);
            light.radius = 0.0f;
            light.shadow_depth_bias = 0.08f;
            light.shadow_normal_bias = 0.6f;
            light.shadow_near = 0.1f;
            light.affects_lightmapped_diffuse = lights_lightmapped;
            spawn(light);
            return;
        }
        case map::LightType::Spot: {
            const SpotCone cone = spot_cone(def.spot_angle);
            render::SpotLight light;
            light.color = color;
            // Uses the point light's formula, so the cone angle plays no part in the lumens.
            light.lumens = point_light_lumens(def.range, def.intensity);
            light.range = light_range(def.range);
            light.radius = 0.0f;
            light.outer_angle = cone.outer;
            light.inner_angle = cone.inner;
            light.shadow_depth_bias = 0.02f;
            light.shadow_normal_bias = 1.8f;
            light.shadow_near = 0.1f;
            light.affects_lightmapped_diffuse = lights_lightmapped;
            spawn(light);
            return;
        }
        case map::LightType::Directional: {
            render::DirectionalLight light;
            light.color = color;
            light.lux = directional_lux(def.intensity);
            // The first directional light in the map's list takes the only shadow. With two of
            // them, the second is spawned with shadows off.
            light.shadows = shadow_left;
            shadow_left = false;
            light.shadow_depth_bias = 0.02f;
            light.shadow_normal_bias = 1.8f;
            light.affects_lightmapped_diffuse = lights_lightmapped;
            spawn(light);
            return;
        }
        // An unsupported kind spawns nothing and leaves shadow_left as it was.
        case map::LightType::Other:
            return;
    }
}

// Linear fog uses only start and end, 0 to 300 by default; the other modes use only the density.
// Any mode that is neither Linear nor ExponentialSquared becomes plain exponential fog.
render::FogFalloff fog_falloff(const map::RenderSettings& settings) {
    const float density = settings.fog_density.value_or(0.01f);
    if (settings.fog_mode == map::FogMode::Linear)
        return render::FogFalloff::linear(settings.fog_start.value_or(0.0f), settings.fog_end.value_or(300.0f));
    if (settings.fog_mode == map::FogMode::ExponentialSquared) return render::FogFalloff::exponential_squared(density);
    return render::FogFalloff::exponential(density);
}

}  // namespace

// Takes the bytes by value so that they can be moved into the image. A 10 x 4 x 6 grid becomes a
// 10 x 8 x 18 texture, 1440 texels of 8 bytes or 11520 bytes in all.
std::optional<assets::Image> probe_image(const ProbeGrid& grid, std::vector<std::uint8_t> bytes) {
    const auto& [x, y, z] = grid.resolution;
    const auto needed = probe_file_bytes(grid.resolution);
    // Texture sides in 64 bits: 2Y and 3Z cannot wrap.
    const bool fits = std::uint64_t{x} <= MAX_PROBE_TEXTURE_SIZE && 2 * std::uint64_t{y} <= MAX_PROBE_TEXTURE_SIZE &&
                      3 * std::uint64_t{z} <= MAX_PROBE_TEXTURE_SIZE;
    // With the limit of 2048, y may reach 1024 and z 682. These checks must precede the 32-bit
    // products for height and depth below, which could wrap for larger sides.
    if (x == 0 || y == 0 || z == 0 || !needed || *needed != bytes.size() || !fits) {
        log::warn("probes.bin has the wrong size; re-run export_probes.py");
        return std::nullopt;
    }
    assets::Image image;
    image.width = x;
    image.height = 2 * y;
    image.depth = 3 * z;
    image.dimension = assets::TextureDimension::D3;
    image.format = assets::TextureFormat::Rgba16Float;
    image.data = std::move(bytes);
    assets::SamplerDescriptor sampler;
    sampler.mag_filter = assets::FilterMode::Linear;
    sampler.min_filter = assets::FilterMode::Linear;
    image.sampler = sampler;
    image.keep_cpu_data = false;
    return image;
}

void setup_map_lights(ecs::Res<map::MapOptions> options, ecs::Res<map::MapInfo> info, ecs::Res<paths::DataDir> data_dir,
                      ecs::Res<scene::CurrentMap> map, ecs::ResMut<assets::Assets<assets::Image>> images, ecs::Commands commands) {
    // The && skips spawn_probes when probes are disabled, so the files are not even opened and the
    // ambient light takes its brightness from the map.
    const bool probes = !options->no_probes && spawn_probes(data_dir->path, map->name, *images, commands);
    scene::insert_scene_resource(commands, HasProbes{probes});
    scene::insert_scene_resource(commands, ambient_light(info->render, probes));
    // Placed after the ambient light on purpose of order: probes and ambient stay, while every
    // light in the list is skipped, not only the directional ones.
    if (options->no_sun) return;
    bool shadow_left = true;
    for (const map::LightDef& def : info->lights) {
        // A fully baked light needs no entity; spawning it would light the baked surfaces again.
        if (def.baked == map::BakeMode::Baked) continue;
        spawn_light(def, shadow_left, commands);
    }
}

void setup_map_fog(ecs::Res<map::MapInfo> info,
                   ecs::Query<ecs::Entity, ecs::With<render::Camera>, ecs::Without<armory_preview::PreviewCamera>> cameras,
                   ecs::Option<ecs::ResMut<window::ClearColor>> clear, ecs::Commands commands) {
    // Gives a camera only when exactly one matches. With none or several, exposure, tone mapping,
    // fog and clear colour are all left alone.
    const auto camera = cameras.single();
    if (!camera) return;
    const ecs::Entity entity = std::get<0>(*camera);
    // Set before the fog check, so that maps without fog get the same exposure and no tone
    // mapping.
    commands.insert(entity, render::Exposure{UNIT_EV100});
    commands.insert(entity, render::Tonemapping::None);
    const map::RenderSettings& settings = info->render;
    if (!settings.fog) return;
    const glm::vec3 color = settings.fog_color.value_or(glm::vec3(0.5f));
    render::DistanceFog fog;
    fog.color = glm::vec4(linear(color), 1.0f);
    fog.directional_light_color = glm::vec4(0.0f);
    fog.directional_light_exponent = 8.0f;
    fog.falloff = fog_falloff(settings);
    commands.insert(entity, fog);
    // Takes the colour as the map states it, in sRGB, while the fog above gets the linear one.
    if (clear) *clear.get() = window::ClearColor{color.r, color.g, color.b};
}

void add_sky_systems(ecs::World& world) {
    scene::add_scene_systems(world, scene::Update,
                             phases::input(ecs::group(ecs::sys<setup_skybox>, ecs::sys<hide_skybox_meshes>)));
}

void add_lighting_systems(ecs::World& world) {
    // HasProbes is reset at registration, so a scene starts from false until setup_map_lights
    // inserts its own result.
    scene::reset_scene_resource<HasProbes>(world);
    scene::add_scene_systems(world, scene::Startup,
                             ecs::group(ecs::sys<setup_map_lights>, ecs::sys<setup_map_fog>).after(CameraSpawn{}));
    add_sky_systems(world);
    // The chain fixes the order: setup_sky_material finds the scrolling materials before
    // scroll_material_uvs moves them, and the alpha fix comes after the steps that change how a
    // material blends.
    scene::add_scene_systems(world, scene::Update,
                             phases::input(ecs::chain(ecs::sys<apply_lightmaps>, ecs::sys<lighting_asset_events>,
                                                      ecs::sys<apply_blend_extras>, ecs::sys<setup_sky_material>,
                                                      ecs::sys<scroll_material_uvs>, ecs::sys<fix_transparent_alpha>)));
}

}  // namespace lighting
