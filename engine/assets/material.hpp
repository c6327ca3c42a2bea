#pragma once
// PBR metallic-roughness materials, as the forward renderer draws them.
#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/assets/image.hpp"

namespace quill::assets {

enum class AlphaMode : std::uint8_t {
    Opaque,
    Mask,  // discard below alpha_cutoff
    Blend,
    Premultiplied,
    Add,
    Multiply,
};

// A texture and the UV set it reads (0: UV0, 1: UV1).
struct TextureSlot {
    Handle<Image> image;
    std::uint8_t uv_set = 0;
    explicit operator bool() const { return static_cast<bool>(image); }
};

struct Material {
    std::string name;
    glm::vec4 base_color{1.0f};  // linear RGB, alpha
    TextureSlot base_color_texture;  // sRGB
    float metallic = 1.0f;
    float perceptual_roughness = 1.0f;
    TextureSlot metallic_roughness_texture;  // roughness in G, metallic in B
    TextureSlot normal_map_texture;
    float normal_scale = 1.0f;
    TextureSlot occlusion_texture;  // in R
    float occlusion_strength = 1.0f;
    glm::vec3 emissive{0.0f};  // linear, may exceed 1
    TextureSlot emissive_texture;  // sRGB
    float reflectance = 0.5f;  // specular strength of dielectrics
    float lightmap_exposure = 1.0f;
    AlphaMode alpha_mode = AlphaMode::Opaque;
    float alpha_cutoff = 0.5f;
    bool double_sided = false;  // draws back faces too
    bool unlit = false;
    bool fog_enabled = true;  // false: distance fog leaves this material alone
    // Applied to every UV of the material: uv' = uv_transform * vec3(uv, 1).
    glm::mat3 uv_transform{1.0f};
    // Bits a game sets on the asset once it has made a one-time correction to it, so a material
    // that outlives a scene, or serves two, is never corrected twice.
    std::uint32_t corrections = 0;
};

// Colour-space conversion of one channel.
float srgb_to_linear(float value);
float linear_to_srgb(float value);

}  // namespace quill::assets
