// Emission: each playing emitter's frame count of new particles, spawned as root entities with the
// shared quad and a material of their own, up to MAX_PARTICLES alive at once.
#include <fmt/format.h>

#include "combat/particles.hpp"
#include "combat/particles_options.hpp"
#include "engine/assets/mesh_shapes.hpp"
#include "engine/core/debug_format.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace particles {

namespace {

// The emitter's own layers, else those of its nearest ancestor that has some, else layer 0.
render::RenderLayers layers_of(ecs::Entity emitter, const ecs::Query<const ecs::Parent&>& parents,
                               const ecs::Query<const render::RenderLayers&>& layers) {
    ecs::Entity at = emitter;
    while (true) {
        if (const auto found = layers.get(at)) return std::get<0>(*found);
        const auto link = parents.get(at);
        if (!link) return render::RenderLayers{};
        at = std::get<0>(*link).entity;
    }
}

// A mask with bits 0 and 3 set gives "[0, 3]", and an empty mask gives "[]".
std::string layer_list(render::RenderLayers layers) {
    std::string out = "[";
    for (int n = 0; n < 32; ++n)
        if (layers.mask & (1u << n)) out += fmt::format("{}{}", out.size() > 1 ? ", " : "", n);
    return out + "]";
}

std::string entity_text(std::optional<ecs::Entity> entity) {
    return entity ? "Some(" + ecs::to_string(*entity) + ")" : std::string("None");
}

std::string blend_text(const ParticleSettings& settings) {
    return settings.render ? "Some(" + core::debug(settings.render->blend) + ")" : std::string("None");
}

assets::AlphaMode alpha_mode(Blend blend) {
    switch (blend) {
        case Blend::Alpha: return assets::AlphaMode::Blend;
        case Blend::Multiply: return assets::AlphaMode::Multiply;
        case Blend::Add: break;
    }
    return assets::AlphaMode::Add;
}

// Transparent until its first update; unlit, unfogged, both faces.
assets::Material particle_material(const ParticleEmitter& emitter) {
    assets::Material material;
    material.name = "particle";
    material.base_color = glm::vec4(0.0f);
    material.base_color_texture.image = emitter.texture;
    material.unlit = true;
    material.fog_enabled = false;
    material.double_sided = true;
    material.alpha_mode = alpha_mode(blend_of(emitter.settings));
    return material;
}

}  // namespace

// Runs after burst_emitters and expire_emitters in the frame, so a fresh burst emits at once and a
// flash that has just ended adds nothing more.
void emit_particles(ecs::Res<app::GameTime> time, ecs::Res<ParticleOptions> options,
                    ecs::Query<ecs::Entity, ParticleEmitter&, const ecs::GlobalTransform&> emitters,
                    ecs::Query<const ecs::Parent&> parents, ecs::Query<const render::RenderLayers&> layers,
                    ecs::Query<const Particle&> existing, ecs::ResMut<assets::Assets<assets::Mesh>> meshes,
                    ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Local<ParticleQuad> quad, ecs::Commands commands) {
    const auto dt = static_cast<float>(time->delta);
    // The count is taken once and then kept by hand in the spawn loop, so the limit holds across
    // all emitters of the frame.
    std::size_t alive = existing.count();
    for (auto [entity, emitter, global] : emitters) {
        if (!emitter.read().age) continue;
        // This call also moves the emitter's clock, carry and burst counts on, so it must run once
        // a frame for each playing emitter, even when the limit leaves no room to spawn.
        const std::uint32_t n = emission_count(*emitter, dt);
        if (n == 0) continue;
        const render::RenderLayers drawn_on = layers_of(entity, parents, layers);
        if (options->trace_fx)
            quill::log::info("fx emit {} at {:.2} layer {} flash={} blend={}", n, global.translation(), layer_list(drawn_on),
                             entity_text(emitter->flash), blend_text(emitter->settings));
        // The quad is made when the first particle is due and kept in the system's local state for
        // all later ones.
        if (!quad->mesh) quad->mesh = meshes->add(assets::rectangle_mesh(1.0f, 1.0f));
        const glm::mat3 turn = world_rotation(global.matrix);
        // The particles of one emission share a single copy of the settings, which lives as long
        // as any of them and does not follow later changes to the emitter.
        const auto settings = std::make_shared<const ParticleSettings>(emitter.read().settings);
        // Particles over the limit are dropped, not put off: with room for two and a count of
        // five, two appear and three are lost.
        for (std::uint32_t i = 0; i < n && alive < MAX_PARTICLES; ++i, ++alive) {
            const Spawned drawn = spawn_draws(emitter->settings, emitter->rng);
            Particle particle;
            particle.settings = settings;
            particle.color = drawn.color;
            // Colour and tile differ from particle to particle and are written into the material
            // each update, so it cannot be shared. Whoever despawns the particle must remove it
            // from the store as well.
            particle.material = materials->add(particle_material(emitter.read()));
            // Copied so that expire_emitters can take the particle away when the flash ends;
            // without a flash it lives out its life.
            particle.flash = emitter->flash;
            particle.life = drawn.life;
            particle.drift = drawn.drift;
            particle.size = drawn.size;
            particle.rotation = drawn.rotation;
            particle.spin = drawn.spin;
            particle.frame_offset = drawn.frame_offset;
            particle.drift_world = drawn.drift_world;
            const glm::vec3 at_world(global.matrix * glm::vec4(drawn.offset, 1.0f));
            // World particles get their place and velocity fixed at birth and do not depend on the
            // emitter afterwards. The others keep both in the emitter's axes, follow it as it
            // moves and end when its transform can no longer be found.
            if (particle.settings->world) {
                particle.position = at_world;
                // The turn has no scale, so a scaled emitter spreads the start points but does not
                // change the speed.
                particle.velocity = turn * drawn.velocity;
            } else {
                particle.position = drawn.offset;
                particle.velocity = drawn.velocity;
                particle.emitter = entity;
            }
            // The handle is copied first because the particle is moved in the call below, where
            // the order in which arguments are evaluated is not fixed.
            auto material = particle.material;
            // The scale of zero keeps the quad from showing before update_particles gives it a
            // size.
            commands.spawn(ecs::Name{"particle"}, std::move(particle), assets::Mesh3d{*quad->mesh}, assets::MeshMaterial3d{std::move(material)},
                           drawn_on, ecs::Transform{at_world, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), glm::vec3(0.0f)},
                           ecs::Visibility::Inherited);
        }
    }
}

}  // namespace particles
