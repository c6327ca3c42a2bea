// Program variants: every one a frame's draws take is built before its passes run, seen or not;
// a material whose images are on their way already takes the program of its finished look; and
// each draw's local lights are its own.
#include <numbers>
#include <span>

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/gpu_assets.hpp"
#include "engine/render/variants.hpp"
#include "gl_fixture.hpp"
#include "scene_helpers.hpp"

namespace quill::render::testing {
namespace {

constexpr glm::ivec2 SIZE{32, 32};

LocalLightData lamp_above(glm::vec3 at) {
    LocalLightData light;
    light.position = at + glm::vec3(0, 2, 0);
    light.range = 100.0f;
    light.color = glm::vec3(2.0f);
    return light;
}

class VariantTest : public GlTest {
protected:
    WindowStandIn window_ = make_window_stand_in(SIZE);
};

TEST_F(VariantTest, EveryVariantOfTheFrameIsBuiltWhileNoViewSeesItsDraws) {
    auto created = create_renderer();
    ASSERT_TRUE(created) << created.error();
    Renderer& fresh = **created;
    const GpuMesh floor = floor_quad(1).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 10, 0}));  // looking up, away from every draw
    frame.draws.push_back(draw_of(floor));
    DrawItem lit = draw_of(floor, glm::translate(glm::mat4(1.0f), {3, 0, 0}));
    lit.local_lights = {0, 1};
    frame.draws.push_back(lit);
    DrawItem masked = draw_of(floor, glm::translate(glm::mat4(1.0f), {-3, 0, 0}));
    masked.material.alpha_mode = AlphaMode::Mask;
    masked.material.double_sided = true;
    frame.draws.push_back(masked);
    DrawItem glow = draw_of(floor, glm::translate(glm::mat4(1.0f), {0, 0, 3}));
    glow.material.unlit = true;
    glow.material.alpha_mode = AlphaMode::Add;
    frame.draws.push_back(glow);
    frame.lights.local = {lamp_above({3, 0, 0}), lamp_above({3, 0, 1})};
    DirectionalLightData sun;
    sun.shadows = true;
    frame.lights.directional.push_back(sun);

    draw_frame(fresh, frame, SIZE, window_.framebuffer.id());
    EXPECT_EQ(fresh.stats.draw_calls, 3u);  // the shadow map's casters only (the additive quad casts none)
    EXPECT_EQ(fresh.stats.programs_built, 4u);

    frame.views[0] = camera_at({0, 8, 0.01f}, {0, 0, 0}, 90.0f);  // now every draw is in view
    draw_frame(fresh, frame, SIZE, window_.framebuffer.id());
    EXPECT_EQ(fresh.stats.draw_calls, 4u);  // the shadow map is unchanged: the view's four draws only
    EXPECT_EQ(fresh.stats.programs_built, 0u);
}

// Two draws of one program: the second must not see the lights set for the first.
TEST_F(VariantTest, EachDrawOfAProgramIsLitByItsOwnLights) {
    const GpuMesh floor = floor_quad(1).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0.01f}, {0, 0, 0}, 90.0f));
    frame.lights.local = {lamp_above({-2.5f, 0, 0}), lamp_above({-2.5f, 0, 0}), lamp_above({2.5f, 0, 0})};
    // The quarter points of the view, 2.5 m either side of the centre.
    DrawItem left = draw_of(floor, glm::translate(glm::mat4(1.0f), {-2.5f, 0, 0}));
    left.local_lights = {0, 1};
    DrawItem right = draw_of(floor, glm::translate(glm::mat4(1.0f), {2.5f, 0, 0}));
    right.local_lights = {2, 2};
    frame.draws = {left, right};
    frame.lights.local[2].color = glm::vec3(1.0f);  // half as bright, counted twice
    const ViewFeatures view = view_features(frame, frame.views[0], false);
    EXPECT_EQ(variant_of(left, view), variant_of(right, view));

    draw_frame(renderer(), frame, SIZE, window_.framebuffer.id());
    // Candela 2 at 2 m: 0.5 lux, 0.5 / pi back from white.
    const Rgb lit_left = read_pixel(window_.framebuffer.id(), SIZE.x / 2 - SIZE.x / 4, SIZE.y / 2);
    const Rgb lit_right = read_pixel(window_.framebuffer.id(), SIZE.x / 2 + SIZE.x / 4, SIZE.y / 2);
    EXPECT_NEAR(lit_left.r, srgb_byte(1.0f / std::numbers::pi_v<float>), 2);
    EXPECT_NEAR(lit_right.r, srgb_byte(0.5f / std::numbers::pi_v<float>), 2);
}

// A lit floor with a base colour texture and a normal map, both still loading: stand-ins take
// their place, in the program the finished material draws with, and the floor looks as without
// them.
TEST_F(VariantTest, AMaterialWhoseImagesAreOnTheirWayTakesItsFinishedProgramAndLooksUntextured) {
    app::App app = app::App::headless();
    ecs::World& world = app.world();
    auto& meshes = world.insert_resource(assets::Assets<assets::Mesh>{});
    auto& images = world.insert_resource(assets::Assets<assets::Image>{});
    auto& materials = world.insert_resource(assets::Assets<assets::Material>{});
    GpuAssets gpu;
    sync_images(gpu, images);  // makes the stand-ins; the images added below are not on the GPU yet
    const MeshArrays quad = floor_quad(10);
    assets::Mesh mesh;
    mesh.positions = quad.positions;
    mesh.normals = quad.normals;
    mesh.uv0 = quad.uv0;
    mesh.indices = quad.indices;
    const std::uint8_t grey[4] = {128, 128, 128, 255};
    assets::Material material;
    material.base_color = glm::vec4(0.5f, 0.25f, 1.0f, 1.0f);
    material.metallic = 0.0f;
    material.perceptual_roughness = 1.0f;
    material.reflectance = 0.0f;
    material.base_color_texture.image = images.add(assets::solid_image(1, 1, std::span<const std::uint8_t, 4>(grey)));
    material.normal_map_texture.image = images.add(assets::solid_image(1, 1, std::span<const std::uint8_t, 4>(grey)));
    world.spawn(assets::Mesh3d{meshes.add(mesh)}, assets::MeshMaterial3d{materials.add(material)}, ecs::GlobalTransform{});
    sync_meshes(gpu, meshes);
    world.spawn(Camera{}, ecs::GlobalTransform{glm::inverse(camera_at({0, 5, 0.01f}, {0, 0, 0}).view)});
    // Straight down with pi lux: a white surface facing it shows its base colour.
    world.spawn(DirectionalLight{glm::vec3(1.0f), std::numbers::pi_v<float>},
                ecs::GlobalTransform{glm::rotate(glm::mat4(1.0f), -std::numbers::pi_v<float> / 2, glm::vec3(1, 0, 0))});

    const FrameData loading = extract_frame(world, gpu, SIZE);
    ASSERT_EQ(loading.draws.size(), 1u);
    draw_frame(renderer(), loading, SIZE, window_.framebuffer.id());
    const Rgb shown = read_pixel(window_.framebuffer.id(), SIZE.x / 2, SIZE.y / 2);
    EXPECT_NEAR(shown.r, srgb_byte(0.5f), 1);
    EXPECT_NEAR(shown.g, srgb_byte(0.25f), 1);
    EXPECT_NEAR(shown.b, srgb_byte(1.0f), 1);

    sync_images(gpu, images);
    const FrameData loaded = extract_frame(world, gpu, SIZE);
    const ViewFeatures view = view_features(loaded, loaded.views[0], false);
    EXPECT_NE(loaded.draws[0].material.base_color_texture, loading.draws[0].material.base_color_texture);
    EXPECT_EQ(variant_of(loading.draws[0], view), variant_of(loaded.draws[0], view));
    EXPECT_TRUE(variant_of(loaded.draws[0], view).features & shaders::NORMAL_TEXTURE);
}

}  // namespace
}  // namespace quill::render::testing
