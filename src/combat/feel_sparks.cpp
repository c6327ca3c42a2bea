// Sparks where shots strike: five small glowing cubes per impact that fly, fall and shrink away.
#include <glm/geometric.hpp>

#include "combat/feel.hpp"
#include "combat/feel_options.hpp"
#include "engine/assets/mesh_shapes.hpp"
#include "engine/core/glm_format.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace feel {

namespace {

constexpr float GRAVITY = 9.8f;

// A draw in [0, 1) from the seed for one of the spark's fixed multipliers.
float spark_random(std::uint32_t seed, std::uint32_t n) { return static_cast<float>(((n * seed) >> 8) % 1000u) / 1000.0f; }

assets::Material spark_material() {
    assets::Material material;
    material.name = "spark";
    material.base_color = glm::vec4(assets::srgb_to_linear(1.0f), assets::srgb_to_linear(0.8f), assets::srgb_to_linear(0.35f), 1.0f);
    material.emissive = glm::vec3(6.0f, 3.6f, 1.0f);
    material.unlit = true;
    return material;
}

}  // namespace

// Steps the caller's seed once per spark, wrapping at 32 bits, then takes five draws from that one
// value through different multipliers. The same starting seed and normals therefore give the same
// sparks.
Spark next_spark(std::uint32_t& seed, glm::vec3 normal) {
    seed = seed * 1664525u + 1013904223u;
    const std::uint32_t s = seed;
    // Each axis spreads from -0.8 to just under 0.8. With a unit normal along an axis, the 1.2
    // below leaves at least 0.4 in that direction, so the spark flies off the surface.
    const glm::vec3 spread((spark_random(s, 3) - 0.5f) * 1.6f, (spark_random(s, 7) - 0.5f) * 1.6f, (spark_random(s, 11) - 0.5f) * 1.6f);
    const glm::vec3 raw = normal * 1.2f + spread;
    const float length = glm::length(raw);
    // A zero vector has no direction; dividing by its length would give NaN, so such a spark
    // starts at rest.
    const glm::vec3 direction = length > 0.0f ? raw / length : glm::vec3(0.0f);
    // Speed runs from 2 to just under 5 and life from 0.18 to just under 0.33 s; draws of 0.5 give
    // 3.5 and 0.255 s.
    return {direction * (2.0f + 3.0f * spark_random(s, 13)), 0.0f, 0.18f + 0.15f * spark_random(s, 17)};
}

// Returns false once the life is used up, leaving the transform untouched for the caller to
// despawn the entity. Until then the scale stays above zero: at half its life a spark is half
// size.
bool fly_spark(Spark& spark, ecs::Transform& transform, float dt) {
    spark.age += dt;
    if (spark.age >= spark.life) return false;
    spark.velocity.y -= GRAVITY * dt;
    transform.translation += spark.velocity * dt;
    transform.scale = glm::vec3(1.0f - spark.age / spark.life);
    return true;
}

void spawn_sparks(ecs::MessageReader<ShotImpact> impacts, ecs::Res<app::GameTime> time, ecs::Res<FeelOptions> options,
                  ecs::ResMut<assets::Assets<assets::Mesh>> meshes, ecs::ResMut<assets::Assets<assets::Material>> materials,
                  Sparks sparks, ecs::Local<SparkAssets> shared, ecs::Commands commands) {
    // Made on the first run and kept in the system's local state, so later sparks share one mesh
    // and one material. Shrinking goes through each spark's own transform, which leaves the shared
    // assets unchanged.
    if (!shared->mesh) shared->mesh = meshes->add(assets::cube_mesh(SPARK_HALF_SIZE));
    if (!shared->material) shared->material = materials->add(spark_material());
    const auto dt = static_cast<float>(time->delta);
    // The frame's new sparks are spawned through commands, so this loop sees only the older ones.
    for (auto [entity, spark, transform] : sparks)
        if (!fly_spark(*spark, *transform, dt)) commands.despawn(entity);
    for (const ShotImpact& impact : impacts.read()) {
        if (options->trace) quill::log::info("feel: sparks at {:.1}", impact.point);
        for (std::uint32_t i = 0; i < SPARKS_PER_IMPACT; ++i)
            commands.spawn(ecs::Name{"spark"}, next_spark(shared->seed, impact.normal), assets::Mesh3d{*shared->mesh},
                           assets::MeshMaterial3d{*shared->material},
                           ecs::Transform{.translation = impact.point + 0.02f * impact.normal}, ecs::Visibility::Inherited);
    }
}

}  // namespace feel
