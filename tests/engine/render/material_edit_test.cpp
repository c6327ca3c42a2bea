// Editing a material between frames: the next frame draws the new alpha from the same GPU texture.
#include <array>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/assets/assets.hpp"
#include "engine/assets/mesh_shapes.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/render/extract.hpp"
#include "gl_fixture.hpp"

namespace quill::render::testing {
namespace {

constexpr glm::ivec2 SIZE{16, 16};

// The fixture holds one world whose textured strip faces a camera over black. Everything is set up
// once in the constructor, and a test then edits assets between calls to draw_centre, with gpu_
// keeping its textures from one draw to the next.
class MaterialEdit : public GlTest {
protected:
    MaterialEdit() {
        world_.insert_resource(assets::Assets<assets::Mesh>{});
        world_.insert_resource(assets::Assets<assets::Image>{});
        world_.insert_resource(assets::Assets<assets::Material>{});
        constexpr std::array<std::uint8_t, 4> white{255, 255, 255, 255};
        texture_ = images().add(assets::solid_image(2, 2, white));
        assets::Material glow;
        // The pixel read is texture times base colour, with no light involved. The texture is pure
        // white, so it leaves that colour as it is. Adding over black makes the result depend on
        // alpha alone: 1 gives 255, and 0.5 gives 0.5 linear, stored as 0.735 * 255, or 188.
        glow.base_color_texture.image = texture_;
        glow.unlit = true;
        glow.double_sided = true;
        glow.alpha_mode = assets::AlphaMode::Add;
        material_ = world_.resource_mut<assets::Assets<assets::Material>>().add(glow);
        // A 4 m square strip standing 3 m in front of the camera, turned to face it.
        const auto strip = world_.resource_mut<assets::Assets<assets::Mesh>>().add(assets::strip_mesh(4.0f, 4.0f));
        // Read from right to left: z is stretched by 4, z is turned up to +y, and the result moves
        // 2 down and 3 ahead. Local z from 0 to 1 therefore spans heights -2 to 2, across the
        // view's centre.
        const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0, -2, -3)) *
                                glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0)) *
                                glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, 4));
        world_.spawn(assets::Mesh3d{strip}, assets::MeshMaterial3d{material_}, ecs::GlobalTransform{model});
        Camera camera;
        camera.clear_color_srgb = glm::vec3(0.0f);
        world_.spawn(camera, PerspectiveProjection{glm::radians(90.0f), 1.0f, 0.1f, 100.0f}, ecs::GlobalTransform{});
    }
    assets::Assets<assets::Image>& images() { return world_.resource_mut<assets::Assets<assets::Image>>(); }
    // Both syncs must come before extraction, which looks meshes and images up in gpu_.
    int draw_centre() {
        sync_meshes(gpu_, world_.resource<assets::Assets<assets::Mesh>>());
        sync_images(gpu_, images());
        draw_frame(renderer(), extract_frame(world_, gpu_, SIZE), SIZE, window_.framebuffer.id());
        return read_pixel(window_.framebuffer.id(), SIZE.x / 2, SIZE.y / 2).r;
    }

    ecs::World world_;
    assets::Handle<assets::Image> texture_;
    assets::Handle<assets::Material> material_;
    GpuAssets gpu_;
    WindowStandIn window_ = make_window_stand_in(SIZE);
};

TEST_F(MaterialEdit, ANewAlphaDrawsFromTheSameTexture) {
    EXPECT_EQ(draw_centre(), 255);
    // The id can only be taken after a first draw, since sync_images fills gpu_ there.
    const GLuint texture = find_image(gpu_, texture_.id().value)->texture.id();
    const std::uint64_t image_revision = images().revision(texture_.id());
    world_.resource_mut<assets::Assets<assets::Material>>().get_mut(material_)->base_color.a = 0.5f;
    EXPECT_EQ(draw_centre(), 188);  // half of white in linear light, stored as sRGB
    EXPECT_EQ(images().revision(texture_.id()), image_revision);
    EXPECT_EQ(find_image(gpu_, texture_.id().value)->texture.id(), texture);
}

}  // namespace
}  // namespace quill::render::testing
