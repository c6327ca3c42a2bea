// Beam entities from SpawnBeam messages: the ray's shared strip, a material of the beam's own.
#include <fmt/format.h>

#include "combat/beams.hpp"
#include "combat/beams_options.hpp"
#include "engine/assets/mesh_shapes.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace beams {

namespace {

// Builds the strip at a key's first beam; later calls return the stored entry and do not look at
// the ray again. The returned reference survives later insertions, because std::map does not move
// its elements.
const StripCache::Entry& strip_for(StripCache& strips, const std::string& key, const RayDef& ray,
                                   const assets::AssetServer& server, assets::Assets<assets::Mesh>& meshes) {
    if (const auto found = strips.by_ray.find(key); found != strips.by_ray.end()) return found->second;
    const StripWidths widths = strip_widths(ray);
    StripCache::Entry entry{meshes.add(assets::strip_mesh(widths.start, widths.end)), {}};
    if (ray.texture) entry.texture = server.load<assets::Image>(fmt::format("{}/{}", RAYS_FOLDER, *ray.texture));
    return strips.by_ray.emplace(key, std::move(entry)).first->second;
}

// White, unlit, double-sided and additive, so it glows and fades with its alpha.
assets::Material beam_material(const std::string& key, const assets::Handle<assets::Image>& texture) {
    assets::Material material;
    material.name = "beam " + key;
    material.base_color = glm::vec4(1.0f);
    material.base_color_texture.image = texture;
    material.unlit = true;
    material.double_sided = true;
    material.alpha_mode = assets::AlphaMode::Add;
    return material;
}

}  // namespace

float beam_life(std::optional<float> launch_life, std::optional<float> message_life, float ray_life) {
    const float life = launch_life.value_or(message_life.value_or(ray_life));
    return life >= MIN_LIFE ? life : MIN_LIFE;
}

void spawn_beams(ecs::MessageReader<SpawnBeam> requests, ecs::Option<ecs::Res<Rays>> rays,
                 ecs::Res<BeamOptions> options, ecs::Res<assets::AssetServer> server,
                 ecs::ResMut<assets::Assets<assets::Mesh>> meshes, ecs::ResMut<assets::Assets<assets::Material>> materials,
                 ecs::Local<StripCache> strips, ecs::Commands commands) {
    // Requests are dropped one by one when there is no Rays resource or the key is unknown; the
    // rest still spawn.
    for (const SpawnBeam& request : requests.read()) {
        if (!rays) continue;
        const auto found = rays->defs.find(request.ray);
        if (found == rays->defs.end()) continue;
        const RayDef& ray = found->second;
        quill::log::debug("beam {} {} -> {}", request.ray, request.from, request.to);
        const StripCache::Entry& strip = strip_for(*strips, request.ray, ray, *server, *meshes);
        // Mesh and texture are shared by all beams of a ray, but the material is new for each one:
        // fade_beams lowers its alpha and removes it, which would hit the other beams if it were
        // shared.
        auto material = materials->add(beam_material(request.ray, strip.texture));
        // The beam takes its copy of the handle here, before the handle is moved into
        // MeshMaterial3d below. fade_beams needs that copy to fade and remove the material.
        Beam beam{material, 0.0f, beam_life(options->life, request.life, ray.life), request.from, request.to,
                  request.follow};
        // The transform holds only the start point for now. Direction, length and the turn to the
        // eye come from fade_beams, which is chained after this system in the same frame.
        commands.spawn(ecs::Name{"beam " + request.ray}, std::move(beam), assets::Mesh3d{strip.mesh},
                       assets::MeshMaterial3d{std::move(material)}, ecs::Transform{.translation = request.from},
                       ecs::Visibility::Inherited);
    }
}

}  // namespace beams
