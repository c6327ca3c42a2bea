/*
 * Draws frames whose view has a cube map sky and checks the colour at the centre of a 32 x 32
 * target, which is what lies straight along the camera's direction. Each cube face has one flat
 * colour of its own, so the colour read back tells which face was sampled. The fixture makes the
 * target and the cube; a test builds its view from them, draws one frame and reads one pixel.
 */
#include <array>

#include <gtest/gtest.h>

#include "gl_fixture.hpp"
#include "scene_helpers.hpp"

namespace quill::render::testing {
namespace {

constexpr glm::ivec2 SIZE{32, 32};

// One flat colour per face, in the layer order +x, -x, +y, -y, +z, -z (sRGB bytes).
constexpr std::array<std::array<std::uint8_t, 4>, 6> FACES{{
    {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}}};

gl::Texture cube_of_faces() {
    constexpr int SIDE = 4;
    gl::Texture cube = gl::make_texture_cube(GL_SRGB8_ALPHA8, SIDE, SIDE);
    std::vector<std::uint8_t> texels;
    for (const auto& face : FACES)
        for (int i = 0; i < SIDE * SIDE; ++i) texels.insert(texels.end(), face.begin(), face.end());
    // A depth of 6 fills all faces in one call, so the texels must lie face after face: 16 texels
    // of 4 bytes each, 384 bytes in all.
    glTextureSubImage3D(cube.id(), 0, 0, 0, 0, SIDE, SIDE, 6, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Without a mipmap filter only level 0 is sampled, the one filled above.
    glTextureParameteri(cube.id(), GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTextureParameteri(cube.id(), GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return cube;
}

class SkyboxTest : public GlTest {
protected:
    Rgb draw_and_read(const FrameData& frame) {
        draw_frame(renderer(), frame, SIZE, window_.framebuffer.id());
        return read_pixel(window_.framebuffer.id(), SIZE.x / 2, SIZE.y / 2);
    }
    ViewData sky_view(glm::vec3 target, float brightness, glm::mat3 rotation = glm::mat3(1.0f)) {
        ViewData view = camera_at({0, 0, 0}, target);
        // Black, so that a sky left undrawn reads 0 where a test expects a bright channel.
        view.clear_color = glm::vec3(0.0f);
        view.skybox = SkyboxData{cube_.id(), brightness, rotation};
        return view;
    }
    WindowStandIn window_ = make_window_stand_in(SIZE);
    gl::Texture cube_ = cube_of_faces();
};

TEST_F(SkyboxTest, LookingUpShowsTheUpFaceTimesTheBrightness) {
    FrameData frame;
    frame.views.push_back(sky_view({0, 1, 0}, 0.5f));
    const Rgb up = draw_and_read(frame);
    // Blue at half its light: sRGB 0.5 is byte 188.
    EXPECT_NEAR(up.r, 0, 1);
    EXPECT_NEAR(up.g, 0, 1);
    EXPECT_NEAR(up.b, 188, 2);
}

TEST_F(SkyboxTest, TheRotationTurnsTheSkyAboutUp) {
    FrameData frame;
    // Turned a quarter about +y, the view north (-z) meets the cube's +x face.
    const glm::mat3 undo_quarter = glm::mat3_cast(glm::inverse(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))));
    // The matrix takes view directions to cube directions: (0, 0, -1) becomes (1, 0, 0), the red
    // face.
    frame.views.push_back(sky_view({0, 0, -1}, 1.0f, undo_quarter));
    const Rgb north = draw_and_read(frame);
    EXPECT_NEAR(north.r, 255, 1);
    EXPECT_NEAR(north.g, 0, 1);
    EXPECT_NEAR(north.b, 0, 1);
}

TEST_F(SkyboxTest, OpaqueGeometryCoversTheSkyAndSavesItsPixels) {
    const GpuMesh wall = wall_quad(10).upload();
    FrameData frame;
    ViewData view = sky_view({0, 0, -1}, 1.0f);
    frame.views.push_back(view);
    DrawItem item = draw_of(wall, glm::translate(glm::mat4(1.0f), {0, 0, -3}));
    // The frame has no lights; unlit, the wall still shows its full white.
    item.material.unlit = true;
    item.material.base_color = {1, 1, 1, 1};
    frame.draws.push_back(item);
    const Rgb covered = draw_and_read(frame);
    EXPECT_EQ(covered.r, 255);
    EXPECT_EQ(covered.g, 255);
    EXPECT_EQ(covered.b, 255);
    EXPECT_EQ(renderer().stats.draw_calls, 2u);  // the wall and the sky's one triangle
}

}  // namespace
}  // namespace quill::render::testing
