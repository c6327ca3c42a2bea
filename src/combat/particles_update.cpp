// Each particle's frame: it ages (or holds at TRWK_FX_HOLD), falls, moves with its emitter or in
// the world, turns to the camera (or stretches along its motion) and shows its colour and tile.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/particles.hpp"
#include "combat/particles_options.hpp"
#include "engine/core/debug_format.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace particles {

namespace {

constexpr float GRAVITY = 9.81f;
// Below this speed the direction of motion is too weak to stretch along, and the particle faces
// the camera instead. The limit also keeps a zero vector out of the normalising in
// stretched_rotation.
constexpr float STILL_SPEED = 0.001f;

std::string_view blend_name(assets::AlphaMode mode) {
    switch (mode) {
        case assets::AlphaMode::Blend: return "Alpha";
        case assets::AlphaMode::Multiply: return "Multiply";
        case assets::AlphaMode::Add: return "Add";
        default: return "Other";
    }
}

struct View {
    glm::vec3 eye{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// The rotation whose local X runs along w and whose face (+Z) turns to the eye; none when the eye
// lies on the line of motion.
std::optional<glm::quat> stretched_rotation(glm::vec3 w, glm::vec3 p, glm::vec3 eye) {
    const glm::vec3 x = glm::normalize(w);
    const glm::vec3 to_eye = eye - p;
    // Taking away the part along the motion leaves the part at right angles to it. For motion
    // along +X and an eye at (3, 0, 4) from the particle this is (0, 0, 4), so the face points
    // along +Z and local Y is +Y.
    const glm::vec3 across = to_eye - glm::dot(to_eye, x) * x;
    const float length = glm::length(across);
    // The negated test catches NaN as well as zero, before the division.
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    const glm::vec3 z = across / length;
    return glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
}

// One particle's frame; false when it has died.
bool advance(Particle& particle, ecs::Transform& transform, const View& view, const glm::mat4* emitter, float dt,
             std::optional<float> hold, bool trace, assets::Assets<assets::Material>& materials) {
    // A particle is updated in the frame that spawned it, so its first step has no length and it
    // shows at its start point, at age zero unless held.
    if (particle.born) {
        particle.born = false;
        dt = 0.0f;
    }
    float k = 0.0f;
    if (hold) {
        // Only the ageing stops: the particle still falls, drifts and spins. A held value of 1 or
        // more ends it on its first update.
        k = *hold;
    } else {
        particle.age += dt;
        k = particle.age / particle.life;
    }
    // A particle tied to an emitter has no position without that emitter's transform, so it ends
    // here.
    if (k >= 1.0f || (particle.emitter && !emitter)) return false;
    const ParticleSettings& settings = *particle.settings;

    const glm::vec3 gravity = glm::vec3(0.0f, -GRAVITY * settings.gravity, 0.0f) * dt;
    glm::vec3 p = particle.position;
    glm::vec3 w{0.0f};
    if (emitter) {
        const glm::mat3 turn = world_rotation(*emitter);
        // For a pure rotation the transpose is the inverse, and it brings world vectors into the
        // emitter's axes, where position and velocity are kept.
        const glm::mat3 back = glm::transpose(turn);
        // Gravity goes into the velocity before the position is moved, so the step already uses
        // the new speed. Swapping the two would change the paths.
        particle.velocity += back * gravity;
        const glm::vec3 drift = particle.drift_world ? back * particle.drift : particle.drift;
        particle.position += (particle.velocity + drift) * dt;
        // The full matrix is used here, so the emitter's scale stretches the path as well as the
        // start point.
        p = glm::vec3(*emitter * glm::vec4(particle.position, 1.0f));
        w = turn * (particle.velocity + particle.drift);
    } else {
        particle.velocity += gravity;
        particle.position += (particle.velocity + particle.drift) * dt;
        p = particle.position;
        w = particle.velocity + particle.drift;
    }
    particle.rotation += particle.spin * dt;

    float s = particle.size;
    // The curve multiplies the drawn size instead of replacing it; an empty curve has nothing to
    // sample and leaves the size alone.
    if (settings.size_curve && !settings.size_curve->empty()) s *= sample(*settings.size_curve, k);
    transform.translation = p;
    const float speed = glm::length(w);
    if (settings.render && settings.render->mode == 1 && speed > STILL_SPEED) {
        // When the eye lies on the line of motion no facing can be worked out, and the rotation of
        // the last frame stays.
        if (const auto turned = stretched_rotation(w, p, view.eye)) transform.rotation = *turned;
        // Length grows with speed while the width stays s: speed 4, velocity scale 0.1, length
        // scale 2 and s = 0.5 give 0.4 + 1.0 = 1.4 by 0.5.
        transform.scale = glm::vec3(speed * settings.render->velocity_scale + settings.render->length_scale * s, s, 1.0f);
    } else {
        // Taking the camera's own rotation keeps the quad parallel to the screen wherever it
        // stands; the particle's angle is then a roll about the view axis.
        transform.rotation = view.rotation * glm::angleAxis(-particle.rotation, glm::vec3(0.0f, 0.0f, 1.0f));
        transform.scale = glm::vec3(s);
    }

    glm::vec4 c = particle.color;
    if (settings.color_curve && !settings.color_curve->empty()) c *= sample(*settings.color_curve, k);
    if (trace) quill::log::info("fx particle k={:.2f} at {:.2} scale {:.3} cam {:.2} col {:.2}", k, p, transform.scale, view.eye, c);
    // Records below version 2 fade evenly over their life, so at k = 0.25 the alpha is multiplied
    // by 0.75. The trace above logs the alpha before this.
    if (!full_model(settings)) c.a *= 1.0f - k;

    if (assets::Material* material = materials.get_mut(particle.material)) {
        // The drawn colour and its curve are multiplied as sRGB values and converted to linear
        // only at the end. Alpha is not a colour value, so it is clamped and not converted.
        material->base_color = glm::vec4(assets::srgb_to_linear(c.r), assets::srgb_to_linear(c.g), assets::srgb_to_linear(c.b),
                                         std::clamp(c.a, 0.0f, 1.0f));
        material->uv_transform = tile_transform(settings, tile_at(settings, k, particle.frame_offset));
    }
    return true;
}

}  // namespace

void update_particles(ecs::Res<app::GameTime> time, ecs::Res<ParticleOptions> options, ParticleCameras cameras,
                      PreviewCameras previews, ecs::Query<const ecs::GlobalTransform&> emitter_globals,
                      ecs::Query<ecs::Entity, Particle&, ecs::Transform&> particles,
                      ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands) {
    // The first player camera is used if there is one, else the first preview camera.
    const glm::mat4* camera_at = nullptr;
    if (const auto player = cameras.begin(); player != cameras.end())
        camera_at = &std::get<0>(*player).matrix;
    else if (const auto preview = previews.begin(); preview != previews.end())
        camera_at = &std::get<0>(*preview).matrix;
    // Without a camera no particle is updated, so they neither age nor move until one is there.
    if (!camera_at) return;
    const glm::mat4& camera_matrix = *camera_at;
    const View view{glm::vec3(camera_matrix[3]), glm::quat_cast(world_rotation(camera_matrix))};
    const auto dt = static_cast<float>(time->delta);
    for (auto [entity, particle, transform] : particles) {
        // Null covers both a world particle and a lost emitter; advance tells them apart by the
        // particle's own emitter field.
        const glm::mat4* emitter = nullptr;
        if (particle.read().emitter)
            if (const auto found = emitter_globals.get(*particle.read().emitter)) emitter = &std::get<0>(*found).matrix;
        if (advance(*particle, *transform, view, emitter, dt, options->fx_hold, options->trace_fx, *materials)) continue;
        // The material is removed through the particle's handle here, as nothing else would take
        // it out once the entity is gone.
        materials->remove(particle.read().material.id());
        commands.despawn(entity);
    }
}

void trace_particle_stats(ecs::Res<app::GameTime> time, ecs::Res<ParticleOptions> options, TracedParticles particles,
                          ecs::Res<assets::Assets<assets::Material>> materials) {
    // This holds in the first frame after each whole second: at 5.004 s with a frame of 0.016 s
    // the remainder 0.004 is below the frame time, and at 5.020 s it no longer is.
    if (!options->trace_fx || !(std::fmod(time->elapsed, 1.0) < time->delta)) return;
    std::size_t count = 0;
    std::size_t inherited = 0;
    std::size_t drawn = 0;
    std::optional<std::string> first;
    for (const auto [particle, transform, visibility] : particles) {
        ++count;
        // A particle without a visibility result counts as visible.
        const bool visible = !visibility || visibility->visible;
        const assets::Material* material = materials->get(particle.material);
        inherited += visible ? 1 : 0;
        // Drawn asks for more than visible: the material must still be in the store and the scale
        // must not be zero, as it is before the first update.
        drawn += visible && material && transform.scale != glm::vec3(0.0f) ? 1 : 0;
        // Only the first particle is described in the log line; the rest are just counted.
        if (first) continue;
        first = fmt::format("{:.2}", transform.translation);
        *first += material ? fmt::format(" Some(({:.2}, {}))", material->base_color, blend_name(material->alpha_mode)) : " None";
    }
    quill::log::info("fx vis: {} particles, {} inherited, {} drawn; {}", count, inherited, drawn,
                     first ? "Some(" + core::debug(*first) + ")" : std::string("None"));
}

}  // namespace particles
