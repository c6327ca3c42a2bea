// Beams age, follow the camera when asked to, turn their face to it and fade to nothing.
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/beams.hpp"
#include "shell/engine.hpp"

namespace beams {

namespace {

// No result for a zero, infinite or NaN length. The negated comparison is what catches NaN, which
// fails every ordering test.
std::optional<glm::vec3> normalised(glm::vec3 v) {
    const float length = glm::length(v);
    if (!(length > 0.0f) || !std::isfinite(length)) return std::nullopt;
    return v / length;
}

void follow_camera(Beam& beam, const glm::mat4& camera) {
    if (!beam.follow) return;
    // Column 3 of the matrix is the camera's position and column 2 its Z axis; the view runs along
    // minus Z. An unturned camera at the origin with length 10 ends the beam at (0, 0, -10).
    const glm::vec3 eye(camera[3]);
    beam.from = glm::vec3(camera * glm::vec4(beam.follow->offset, 1.0f));
    beam.to = eye + glm::normalize(-glm::vec3(camera[2])) * beam.follow->length;
}

}  // namespace

std::optional<ecs::Transform> beam_pose(glm::vec3 from, glm::vec3 to, glm::vec3 eye) {
    const glm::vec3 along = to - from;
    const auto z = normalised(along);
    if (!z) return std::nullopt;
    // X is square to both the beam and the line to the eye, which turns the flat side to the
    // viewer. With the eye on the beam's own line the cross product is zero, so world X stands in.
    const glm::vec3 x = normalised(glm::cross(*z, eye - from)).value_or(glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::vec3 y = glm::cross(*z, x);
    return ecs::Transform{from, glm::quat_cast(glm::mat3(x, y, *z)), glm::vec3(1.0f, 1.0f, glm::length(along))};
}

void fade_beams(ecs::Res<app::GameTime> time,
                ecs::Query<const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                ecs::Query<ecs::Entity, Beam&, ecs::Transform&> beams,
                ecs::ResMut<assets::Assets<assets::Material>> materials, ecs::Commands commands) {
    const auto camera = cameras.single();
    // Without a camera no beam ages or is removed in this frame.
    if (!camera) return;
    const glm::mat4& view = std::get<0>(*camera).matrix;
    const glm::vec3 eye(view[3]);
    const auto dt = static_cast<float>(time->delta);
    for (auto [entity, beam, transform] : beams) {
        beam->age += dt;
        // Checked before the pose, so a beam whose time is up is never placed again. The material
        // goes first, while the beam still holds its handle.
        if (beam->age >= beam->life) {
            materials->remove(beam->material.id());
            commands.despawn(entity);
            continue;
        }
        follow_camera(*beam, view);
        const auto pose = beam_pose(beam->from, beam->to, eye);
        // A beam without a direction keeps its last transform and alpha but goes on ageing, so it
        // still ends on time.
        if (!pose) continue;
        *transform = *pose;
        // Fades in a straight line: at age 0.1 of a life of 0.5 the alpha is 0.8. beam_life's
        // minimum keeps the divisor above zero.
        if (assets::Material* material = materials->get_mut(beam->material)) material->base_color.a = 1.0f - beam->age / beam->life;
    }
}

}  // namespace beams
