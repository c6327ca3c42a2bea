#pragma once
// Asset-loader settings for the files that must not load with the loaders' defaults.
#include <cstdint>
#include <optional>

namespace loading_presets {

enum class AddressMode : std::uint8_t { ClampToEdge, Repeat, MirrorRepeat, ClampToBorder };
enum class FilterMode : std::uint8_t { Nearest, Linear };

// An explicit sampler. There is no comparison function, border colour or label.
struct SamplerDescriptor {
    AddressMode address_mode_u = AddressMode::ClampToEdge;
    AddressMode address_mode_v = AddressMode::ClampToEdge;
    AddressMode address_mode_w = AddressMode::ClampToEdge;
    FilterMode mag_filter = FilterMode::Nearest;
    FilterMode min_filter = FilterMode::Nearest;
    FilterMode mipmap_filter = FilterMode::Nearest;
    float lod_min_clamp = 0.0f;
    float lod_max_clamp = 32.0f;
    std::uint16_t anisotropy_clamp = 1;
};

// PNG images: nullopt keeps the loader's default sampler.
struct ImageLoaderSettings {
    std::optional<SamplerDescriptor> sampler;
};

// glTF scenes: meshes normally go to the renderer only; kept ones stay readable by the program too.
struct GltfLoaderSettings {
    bool keep_mesh_data = false;
};

// Collision scenes: the collider build reads the meshes' vertices and indices after loading.
inline constexpr GltfLoaderSettings collision_gltf_settings{.keep_mesh_data = true};

// Hard texel edges when scaled up, and no bleeding across the image's edges.
inline constexpr ImageLoaderSettings nearest_image_settings{
    .sampler = SamplerDescriptor{
        .address_mode_u = AddressMode::ClampToEdge,
        .address_mode_v = AddressMode::ClampToEdge,
        .address_mode_w = AddressMode::ClampToEdge,
        .mag_filter = FilterMode::Nearest,
        .min_filter = FilterMode::Nearest,
        .mipmap_filter = FilterMode::Nearest,
        .lod_min_clamp = 0.0f,
        .lod_max_clamp = 32.0f,
        .anisotropy_clamp = 1,
    },
};

}  // namespace loading_presets
