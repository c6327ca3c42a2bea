// Camera rotations: yaw and pitch, mouse look and the fixed view of TRWK_CAM.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "player/camera.hpp"

#include "shell/engine.hpp"

namespace camera {

float look_sensitivity(float setting) { return std::clamp(setting, 0.0f, 1.0f) * 0.004f + 0.0005f; }

std::string_view camera_mode_name(CameraMode mode) { return mode == CameraMode::Walk ? "Walk" : "Fly"; }

glm::quat yaw_pitch_rotation(float yaw, float pitch) {
    return glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
}

YawPitch split_yaw_pitch(glm::quat rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0, 0, -1);
    const float pitch = std::asin(std::clamp(forward.y, -1.0f, 1.0f));
    // Straight up or down the forward axis has no heading: take it from the camera's right axis.
    if (std::abs(forward.y) > 0.9999f) {
        const glm::vec3 right = rotation * glm::vec3(1, 0, 0);
        return YawPitch{std::atan2(-right.z, right.x), pitch};
    }
    return YawPitch{std::atan2(-forward.x, -forward.z), pitch};
}

glm::quat look(glm::quat rotation, float dx, float dy, float sensitivity, bool invert_y) {
    auto [yaw, pitch] = split_yaw_pitch(rotation);
    yaw -= dx * sensitivity;
    pitch -= (invert_y ? -dy : dy) * sensitivity;
    pitch = std::clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
    return yaw_pitch_rotation(yaw, pitch);
}

ecs::Transform look_from(glm::vec3 eye, glm::vec3 target) {
    ecs::Transform transform{eye};
    const glm::vec3 direction = target - eye;
    if (glm::length(direction) == 0.0f) return transform;
    const glm::vec3 forward = glm::normalize(direction);
    // Looking (nearly) straight up or down, +Y gives the look-at no right axis: build the same
    // roll-free view from its heading and pitch instead.
    const float level = glm::length(glm::vec2(forward.x, forward.z));
    if (level < 0.01f) {
        const float yaw = level > 0.0f ? std::atan2(-forward.x, -forward.z) : 0.0f;
        transform.rotation = yaw_pitch_rotation(yaw, std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
        return transform;
    }
    transform.rotation = glm::quatLookAt(forward, glm::vec3(0, 1, 0));
    return transform;
}

ecs::Transform fixed_view(const std::array<float, 6>& numbers) {
    return look_from(glm::vec3(numbers[0], numbers[1], numbers[2]), glm::vec3(numbers[3], numbers[4], numbers[5]));
}

}  // namespace camera
