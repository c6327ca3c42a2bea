// Kinematic bodies move in fixed steps; their Transform is blended between the last two step poses
// for the frame, and restored to the true pose before the next steps.
#include <algorithm>

#include "engine/physics/physics.hpp"

namespace quill::physics {

namespace {

void set_pose(const ecs::Query<ecs::Transform&>& transforms, ecs::Entity entity, const ecs::Transform& now, const ecs::Transform& pose) {
    if (now == pose) return;
    if (auto target = transforms.get(entity)) *std::get<0>(*target) = pose;
}

}  // namespace

void restore_interpolated_poses(InterpolatedBodies bodies, ecs::Query<ecs::Transform&> transforms) {
    for (auto [entity, transform, state] : bodies) {
        // Someone wrote the Transform after the blend (or it is new): that pose is where it is now.
        if (!state.read().written || !(*state.read().written == transform)) {
            state->start = transform;
            state->end = transform;
        } else {
            set_pose(transforms, entity, transform, state.read().end);
        }
        state->written.reset();
    }
}

void begin_interpolation_step(ecs::Query<const ecs::Transform&, TransformInterpolation&> bodies) {
    for (auto [transform, state] : bodies) state->start = transform;
}

void blend_interpolated_poses(ecs::Res<app::FixedTime> time, InterpolatedBodies bodies, ecs::Query<ecs::Transform&> transforms) {
    const float alpha = time->timestep > 0 ? static_cast<float>(std::clamp(time->overstep / time->timestep, 0.0, 1.0)) : 1.0f;
    for (auto [entity, transform, state] : bodies) {
        state->end = transform;
        ecs::Transform blended = transform;
        blended.translation = glm::mix(state.read().start.translation, transform.translation, alpha);
        blended.rotation = glm::slerp(state.read().start.rotation, transform.rotation, alpha);
        set_pose(transforms, entity, transform, blended);
        state->written = blended;
    }
}

}  // namespace quill::physics
