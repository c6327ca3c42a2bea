#pragma once
// Asset-loader settings for the files that must not load with the loaders' defaults.
#include "engine/assets/image.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/engine.hpp"

namespace loading_presets {

using assets::AddressMode;
using assets::FilterMode;
using assets::ImageLoaderSettings;
using assets::SamplerDescriptor;
using gltf::GltfLoaderSettings;

// Collision scenes: the collider build reads the meshes' vertices and indices after loading.
inline const GltfLoaderSettings collision_gltf_settings{.keep_mesh_data = true};

// Skinned bodies and arms: the mirrored-skin fix copies their meshes with the winding reversed.
inline const GltfLoaderSettings skinned_gltf_settings{.keep_mesh_data = true};

// Hard texel edges when scaled up, and no bleeding across the image's edges.
inline const ImageLoaderSettings nearest_image_settings{
    .sampler =
        SamplerDescriptor{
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
    .is_srgb = true,
};

}  // namespace loading_presets
