// Kinematic bodies move in fixed steps; their Transform is blended between the last two step poses
// for the frame, and restored to the true pose before the next steps.
#include <algorithm>

#include "engine/physics/physics.hpp"

namespace quill::physics {

void restore_interpolated_poses(ecs::Query<ecs::Transform&, TransformInterpolation&> bodies) {
    for (auto [transform, state] : bodies) {
        // Someone wrote the Transform after the blend (or it is new): that pose is where it is now.
        if (!state.read().written || !(*state.read().written == transform.read())) {
            state->start = transform.read();
            state->end = transform.read();
        } else {
            ecs::set_if_neq(transform, state.read().end);
        }
        state->written.reset();
    }
}

void begin_interpolation_step(ecs::Query<const ecs::Transform&, TransformInterpolation&> bodies) {
    for (auto [transform, state] : bodies) state->start = transform;
}

void blend_interpolated_poses(ecs::Res<app::FixedTime> time, ecs::Query<ecs::Transform&, TransformInterpolation&> bodies) {
    const float alpha = time->timestep > 0 ? static_cast<float>(std::clamp(time->overstep / time->timestep, 0.0, 1.0)) : 1.0f;
    for (auto [transform, state] : bodies) {
        state->end = transform.read();
        ecs::Transform blended = state.read().end;
        blended.translation = glm::mix(state.read().start.translation, state.read().end.translation, alpha);
        blended.rotation = glm::slerp(state.read().start.rotation, state.read().end.rotation, alpha);
        ecs::set_if_neq(transform, blended);
        state->written = blended;
    }
}

}  // namespace quill::physics
