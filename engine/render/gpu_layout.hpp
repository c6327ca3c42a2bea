#pragma once
// C++ mirrors of the shader's blocks (std140 FrameData, std430 LocalLight): vec4-sized members
// only, so both layouts match the plain struct.
#include <glm/glm.hpp>

namespace quill::render {

struct DirectionalLightGpu {
    glm::vec4 direction{0.0f};
    glm::vec4 color{0.0f};
};

struct FrameUniforms {
    glm::mat4 view_projection{1.0f};
    glm::mat4 shadow_from_world{1.0f};
    glm::mat4 volume_from_world{1.0f};
    glm::vec4 camera_position{0.0f};
    glm::vec4 ambient{0.0f};
    glm::vec4 fog_color{0.0f};
    glm::vec4 fog_glow{0.0f};
    glm::vec4 fog_params{0.0f};
    glm::vec4 shadow_params{0.0f};
    glm::vec4 volume_params{0.0f};
    glm::ivec4 volume_size{1};
    glm::ivec4 counts{0, -1, 0, 0};
    DirectionalLightGpu directional[4];
};
static_assert(sizeof(FrameUniforms) == 3 * 64 + 9 * 16 + 4 * 32);

struct LocalLightGpu {
    glm::vec4 position_range{0.0f};
    glm::vec4 color{0.0f};
    glm::vec4 direction{0.0f};
    glm::vec4 cone{0.0f};
};
static_assert(sizeof(LocalLightGpu) == 64);

}  // namespace quill::render
