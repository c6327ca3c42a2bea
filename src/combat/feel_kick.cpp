// The camera's kick per shot and its shake after nearby explosions, added on top of the pose the
// camera systems gave it this frame.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "combat/feel.hpp"
#include "combat/feel_options.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace feel {

// A new shot adds to whatever kick is left, so quick fire piles up, but only to MAX_KICK; the
// result is in radians.
float kicked(float kick, float degrees) { return std::min(kick + degrees * glm::pi<float>() / 180.0f, MAX_KICK); }

// Falls off in a straight line: an explosion at half of TRAUMA_REACH adds half of
// TRAUMA_AT_CAMERA, and one beyond the reach adds nothing. Several explosions sum, up to 1.
float traumatised(float trauma, float distance) {
    return std::min(trauma + TRAUMA_AT_CAMERA * std::max(0.0f, 1.0f - distance / TRAUMA_REACH), 1.0f);
}

// Returns the advanced state with the change in each offset since the last step, so deltas applied
// over many frames add up to the current offset instead of stacking whole offsets.
ShakeStep shake_step(const Kick& kick, float dt) {
    Kick next = kick;
    next.time = kick.time + dt;
    // The eased kick chases the raw one while that decays, giving a quick rise and a slower
    // return. At dt = 1/60 it closes about 49% of the gap, and the raw kick loses about 10%.
    next.eased_kick = kick.eased_kick + (1.0f - std::exp(-40.0f * dt)) * (kick.kick - kick.eased_kick);
    next.kick = kick.kick - (1.0f - std::exp(-6.0f * dt)) * kick.kick;
    next.trauma = std::max(0.0f, kick.trauma - TRAUMA_DECAY * dt);
    // Squared, so a trauma of 0.5 shakes at a quarter of the strength of a trauma of 1.
    const float a = next.trauma * next.trauma * SHAKE_AMPLITUDE;
    const float t = next.time;
    next.shake_yaw = (std::sin(37.0f * t) + 0.5f * std::sin(23.0f * t)) * a;
    next.shake_pitch = (std::cos(41.0f * t) + 0.5f * std::sin(29.0f * t)) * a;
    return {next, next.eased_kick - kick.eased_kick, next.shake_yaw - kick.shake_yaw, next.shake_pitch - kick.shake_pitch};
}

glm::quat turned(const glm::quat& rotation, float yaw_delta, float pitch_delta) {
    // rotation = Ry(yaw) * Rx(pitch) * Rz(roll); glm matrices are column-major (m[column][row]).
    const glm::mat3 m = glm::mat3_cast(rotation);
    // Rounding can push the element just past 1, where asin would give NaN.
    const float pitch = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
    const float yaw = std::atan2(m[2][0], m[2][2]);
    const float roll = std::atan2(m[0][1], m[1][1]);
    const float new_pitch = std::clamp(pitch + pitch_delta, -PITCH_LIMIT, PITCH_LIMIT);
    return glm::angleAxis(yaw + yaw_delta, glm::vec3(0.0f, 1.0f, 0.0f)) * glm::angleAxis(new_pitch, glm::vec3(1.0f, 0.0f, 0.0f)) *
           glm::angleAxis(roll, glm::vec3(0.0f, 0.0f, 1.0f));
}

void apply_shot_kick(ecs::MessageReader<ShotKick> kicks, ecs::Res<FeelOptions> options, ecs::ResMut<Kick> kick) {
    for (const ShotKick& shot : kicks.read()) {
        kick->kick = kicked(kick->kick, shot.degrees);
        if (options->trace) quill::log::info("feel: kick {:.2f} deg", shot.degrees);
    }
}

void explosion_trauma(NewExplosions explosions, CameraPositions cameras, ecs::ResMut<Kick> kick) {
    const auto camera = cameras.single();
    if (!camera) return;
    const glm::vec3 eye = std::get<0>(*camera).translation();
    for (const auto [transform] : explosions)
        kick->trauma = traumatised(kick->trauma, glm::distance(transform.translation, eye));
}

void camera_shake(ecs::Res<app::GameTime> time, ecs::Query<ecs::Transform&, ecs::With<camera::PlayerCamera>> cameras,
                  ecs::ResMut<Kick> kick) {
    auto camera = cameras.single();
    if (!camera) return;
    const ShakeStep step = shake_step(kick.read(), static_cast<float>(time->delta));
    *kick = step.next;
    // The state is stored before this return, so time and decay advance even when the camera is
    // left alone.
    if (step.still()) return;
    auto& transform = std::get<0>(*camera);
    transform->rotation = turned(transform->rotation, step.yaw_delta, step.kick_delta + step.pitch_delta);
}

}  // namespace feel
