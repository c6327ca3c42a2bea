/*
 * Checks the loader presets for collision scenes and nearest-filtered images against the loaders'
 * own defaults, which keep no mesh data and set no sampler.
 */
#include "shell/loading_presets.hpp"

#include <gtest/gtest.h>

namespace {

using namespace loading_presets;

TEST(LoadingPresets, CollisionScenesKeepTheirMeshesReadable) {
    EXPECT_TRUE(collision_gltf_settings.keep_mesh_data);
    EXPECT_FALSE(GltfLoaderSettings{}.keep_mesh_data);
}

TEST(LoadingPresets, NearestImagesClampAndFilterNearest) {
    // Has to be an ASSERT, since the next line dereferences the optional and must not run when it
    // is empty.
    ASSERT_TRUE(nearest_image_settings.sampler);
    const SamplerDescriptor& s = *nearest_image_settings.sampler;
    for (AddressMode mode : {s.address_mode_u, s.address_mode_v, s.address_mode_w})
        EXPECT_EQ(mode, AddressMode::ClampToEdge);
    for (FilterMode filter : {s.mag_filter, s.min_filter, s.mipmap_filter}) EXPECT_EQ(filter, FilterMode::Nearest);
    EXPECT_EQ(s.lod_min_clamp, 0.0f);
    EXPECT_EQ(s.lod_max_clamp, 32.0f);
    EXPECT_EQ(s.anisotropy_clamp, 1);
    EXPECT_FALSE(ImageLoaderSettings{}.sampler);
}

}  // namespace
