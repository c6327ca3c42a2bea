/*
 * Renders small scenes through draw_frame into a 64 x 64 RGBA8 framebuffer and compares pixels
 * with values worked out by hand from the lighting, blending or fog formula. A test fills a
 * FrameData with views, draws and lights, then draw_and_read renders it and returns one pixel;
 * further read_pixel calls sample that same picture. Expected colours are linear light and go
 * through srgb_byte before the comparison. The renderer and its GL context are shared between
 * tests, while the framebuffer belongs to the fixture object and so starts anew with a test.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/render/photometry.hpp"
#include "gl_fixture.hpp"
#include "scene_helpers.hpp"

namespace quill::render::testing {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr glm::ivec2 SIZE{64, 64};


// Takes linear light and compares encoded bytes: linear 0.5 becomes byte 188, so 186 to 190
// passes. Had the renderer written 0.5 without encoding, the byte would be about 128 and fail.
void expect_pixel(const Rgb& got, float r, float g, float b, int tolerance = 2) {
    EXPECT_NEAR(got.r, srgb_byte(r), tolerance);
    EXPECT_NEAR(got.g, srgb_byte(g), tolerance);
    EXPECT_NEAR(got.b, srgb_byte(b), tolerance);
}

class DrawTest : public GlTest {
protected:
    // Renders the whole frame before it reads, by default at pixel (32, 32). Rows count from the
    // bottom. To look at a second pixel of the same picture, call read_pixel afterwards instead of
    // drawing again.
    Rgb draw_and_read(const FrameData& frame, int x = SIZE.x / 2, int y = SIZE.y / 2) {
        draw_frame(renderer(), frame, SIZE, window_.framebuffer.id());
        return read_pixel(window_.framebuffer.id(), x, y);
    }
    // Initialised with the fixture object, which GoogleTest constructs after SetUpTestSuite has
    // run, so the context is made before these GL objects are.
    WindowStandIn window_ = make_window_stand_in(SIZE);
};

// Leaves lighting out of the sum, so the expected pixel is the base colour itself unless blending
// or fog changes it.
DrawItem unlit(const GpuMesh& mesh, glm::vec4 color, glm::mat4 model = glm::mat4(1.0f)) {
    DrawItem item = draw_of(mesh, model);
    item.material.unlit = true;
    item.material.base_color = color;
    return item;
}

TEST_F(DrawTest, ClearColourIsEncodedAsSrgb) {
    FrameData frame;
    ViewData view = camera_at({0, 0, 5}, {0, 0, 0});
    // Linear values: 0.5 should be read back as 188 and 0.2 as 124. There are no draws, so the
    // clear alone makes the picture.
    view.clear_color = glm::vec3(0.5f, 0.2f, 0.0f);
    frame.views.push_back(view);
    expect_pixel(draw_and_read(frame), 0.5f, 0.2f, 0.0f);
}

TEST_F(DrawTest, UnlitColourIsShownAsStored) {
    const GpuMesh wall = wall_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 0, 5}, {0, 0, 0}));
    frame.draws.push_back(unlit(wall, {0.2f, 0.5f, 1.0f, 1.0f}));
    expect_pixel(draw_and_read(frame), 0.2f, 0.5f, 1.0f);
}

TEST_F(DrawTest, DirectionalLuxLightsAWhiteFloor) {
    const GpuMesh floor = floor_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 0, 0}));
    frame.draws.push_back(draw_of(floor));
    // A white Lambert surface facing the light sends lux / pi toward the eye.
    DirectionalLightData sun;
    // 0.5 pi lux divided by pi gives 0.5. This counts on the light's default direction meeting the
    // floor head on, since a slant would scale the result by its cosine.
    sun.color = glm::vec3(0.5f * PI);
    frame.lights.directional.push_back(sun);
    expect_pixel(draw_and_read(frame), 0.5f, 0.5f, 0.5f);
}

TEST_F(DrawTest, PointLightFallsOffWithTheSquareOfDistance) {
    const GpuMesh floor = floor_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 0, 0}));
    DrawItem item = draw_of(floor);
    // An index into frame.lights.local, which is filled further down; the entry has to be there by
    // the time the frame is drawn. It must be set before push_back, which copies the item.
    item.local_lights = {0};
    frame.draws.push_back(item);
    LocalLightData light;
    light.position = {0, 2, 0};
    // Fifty times the 2 m to the floor, so the range limit has no bearing on the expected value.
    light.range = 100.0f;
    const float lumens = 8.0f * PI * PI;  // candela 2 pi: 2 pi / 2^2 / pi = 0.5 at the floor below
    light.color = glm::vec3(candela_from_lumens(lumens));
    frame.lights.local.push_back(light);
    expect_pixel(draw_and_read(frame), 0.5f, 0.5f, 0.5f);
}

TEST_F(DrawTest, SpotLightIsDarkOutsideItsCone) {
    const GpuMesh floor = floor_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 0, 0}, 90.0f));
    DrawItem item = draw_of(floor);
    item.local_lights = {0};
    frame.draws.push_back(item);
    LocalLightData light;
    light.position = {0, 1, 0};
    light.range = 100.0f;
    light.spot = true;
    light.direction = {0, -1, 0};
    // Cosines of the angle off the axis, so the wider angle has the smaller value: 0.5 rad (about
    // 29 degrees) gives 0.88 and 0.4 rad gives 0.92. On the floor 1 m below, the outer cone ends
    // about 0.55 m from the centre.
    light.cos_outer = std::cos(0.5f);
    light.cos_inner = std::cos(0.4f);
    // pi candela at 1 m, divided by pi for the white floor, gives 1.0 on the axis.
    light.color = glm::vec3(PI);
    frame.lights.local.push_back(light);
    const Rgb centre = draw_and_read(frame);
    const Rgb edge = read_pixel(window_.framebuffer.id(), 2, SIZE.y / 2);  // about 5 m out, 79 degrees off the axis
    expect_pixel(centre, 1.0f, 1.0f, 1.0f);
    // Exact zero, without tolerance: the spot is the one light in the frame, so light leaking past
    // the cone would show here.
    EXPECT_EQ(edge.r, 0);
}

TEST_F(DrawTest, ShadowedDirectionalLightLeavesTheFloorUnderACasterDark) {
    const GpuMesh floor = floor_quad(10).upload();
    const GpuMesh blocker = floor_quad(1).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 0, 0}));
    frame.draws.push_back(draw_of(floor));
    DrawItem roof = draw_of(blocker, glm::translate(glm::mat4(1.0f), {0, 1, 0}));
    roof.layers = RenderLayers::layer(1);  // unseen by the camera, still casting
    frame.draws.push_back(roof);
    DirectionalLightData sun;
    sun.color = glm::vec3(0.5f * PI);
    sun.shadows = true;
    frame.lights.directional.push_back(sun);
    // The centre pixel looks down through the roof. Were the roof visible to the camera, its
    // sunlit top would read 188 here, so a dark value shows both that the layer hides it and that
    // it still casts.
    const Rgb shadowed = draw_and_read(frame);
    // With the 60 degree view from 5 m, pixel (4, 4) lies about 2.5 m from the centre along both
    // axes, beyond the shadow.
    const Rgb lit = read_pixel(window_.framebuffer.id(), 4, 4);
    EXPECT_LT(shadowed.r, 10);
    expect_pixel(lit, 0.5f, 0.5f, 0.5f);
}

// One probe whose six faces hold different light, as an RGBA16F texture of 1 x 2 x 3.
gl::Texture one_probe(glm::vec3 px, glm::vec3 nx, glm::vec3 py, glm::vec3 ny, glm::vec3 pz, glm::vec3 nz) {
    // Upload order is x, then y, then z, so y picks the sign (0 positive, 1 negative) and z picks
    // the axis. For example py lands at texel (0, 0, 1) and nz at (0, 1, 2).
    const glm::vec4 texels[6] = {glm::vec4(px, 1), glm::vec4(nx, 1), glm::vec4(py, 1), glm::vec4(ny, 1), glm::vec4(pz, 1), glm::vec4(nz, 1)};
    gl::Texture texture = gl::make_texture_3d(GL_RGBA16F, 1, 2, 3);
    glTextureSubImage3D(texture.id(), 0, 0, 0, 0, 1, 2, 3, GL_RGBA, GL_FLOAT, texels);
    // GL's default minifying filter reads mipmaps, and just level 0 is filled here.
    glTextureParameteri(texture.id(), GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTextureParameteri(texture.id(), GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL's default wrap mode repeats, and with linear filtering that would blend the first and
    // last faces into one another at the edges.
    glTextureParameteri(texture.id(), GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture.id(), GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTextureParameteri(texture.id(), GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    return texture;
}

TEST_F(DrawTest, IrradianceVolumeGivesEachFaceItsOwnDirection) {
    // The faces opposite the expected ones hold clearly different light: white below against 0.5
    // above, blue at -z against 0.25 at +z. A swapped sign or axis therefore changes the pixel.
    const gl::Texture probe = one_probe({0.1f, 0, 0}, {0.2f, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 1, 1}, {0.25f, 0.25f, 0.25f}, {0, 0, 1});
    const GpuMesh floor = floor_quad(10).upload();
    const GpuMesh wall = wall_quad(10).upload();
    VolumeData volume;
    volume.texture = probe.id();
    // Inverse of a scale by 40, so world positions are divided by 40: a point 10 m out maps to
    // 0.25.
    volume.volume_from_world = glm::inverse(glm::scale(glm::mat4(1.0f), glm::vec3(40.0f)));
    volume.probes = {1, 1, 1};

    FrameData up;
    up.views.push_back(camera_at({0, 5, 0}, {0, 0, 0}));
    up.draws.push_back(draw_of(floor));
    // The volume is the sole light, so the floor, which faces +y, shows the py value of 0.5
    // unchanged, with no further division by pi.
    up.lights.volume = volume;
    expect_pixel(draw_and_read(up), 0.5f, 0.5f, 0.5f);

    FrameData facing_z;
    facing_z.views.push_back(camera_at({0, 0, 5}, {0, 0, 0}));
    facing_z.draws.push_back(draw_of(wall));
    facing_z.lights.volume = volume;
    expect_pixel(draw_and_read(facing_z), 0.25f, 0.25f, 0.25f);
}

TEST_F(DrawTest, LightmappedMeshesTakeTheirLightmapInsteadOfTheVolume) {
    // White from above: if the volume were used, alone or added to the lightmap, the floor would
    // read 1.0 instead of 0.5.
    const gl::Texture probe = one_probe({}, {}, {1, 1, 1}, {}, {}, {});
    const std::vector<glm::vec4> half(16, glm::vec4(0.25f, 0.25f, 0.25f, 1.0f));
    gl::Texture lightmap = gl::make_texture_2d(GL_RGBA16F, 4, 4);
    glTextureSubImage2D(lightmap.id(), 0, 0, 0, 4, 4, GL_RGBA, GL_FLOAT, half.data());
    glTextureParameteri(lightmap.id(), GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    MeshArrays arrays = floor_quad(10);
    // Gives the mesh a second set of coordinates before upload builds the GpuMesh. The lightmap is
    // uniform, so where they land in it does not affect the result.
    arrays.uv1 = arrays.uv0;
    const GpuMesh floor = arrays.upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 5, 0}, {0, 0, 0}));
    DrawItem item = draw_of(floor);
    item.lightmapped = true;
    item.material.lightmap_texture = lightmap.id();
    // Scales the stored light: 0.25 x 2 = 0.5, which also tells an applied exposure from an
    // ignored one.
    item.material.lightmap_exposure = 2.0f;
    frame.draws.push_back(item);
    VolumeData volume;
    volume.texture = probe.id();
    volume.volume_from_world = glm::inverse(glm::scale(glm::mat4(1.0f), glm::vec3(40.0f)));
    frame.lights.volume = volume;
    expect_pixel(draw_and_read(frame), 0.5f, 0.5f, 0.5f);
}

TEST_F(DrawTest, CameraDrawsOnlyItsLayersAndADepthOnlyCameraDrawsOver) {
    const GpuMesh wall = wall_quad(10).upload();
    const GpuMesh small = wall_quad(0.5f).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 0, 5}, {0, 0, 0}));
    frame.draws.push_back(unlit(wall, {1, 0, 0, 1}));
    // Behind the wall: only a later camera that keeps the colour and clears depth shows it.
    DrawItem model = unlit(small, {0, 1, 0, 1}, glm::translate(glm::mat4(1.0f), {0, 0, -1}));
    model.layers = RenderLayers::layer(1);
    frame.draws.push_back(model);
    expect_pixel(draw_and_read(frame), 1, 0, 0);

    ViewData view_model = camera_at({0, 0, 5}, {0, 0, 0});
    view_model.order = 1;
    view_model.clear = ClearMode::DepthOnly;
    // Leaves the red wall out of this camera's draws. The wall stands nearer than the green quad
    // and would cover it again even after the depth clear.
    view_model.layers = RenderLayers::layer(1);
    frame.views.push_back(view_model);
    expect_pixel(draw_and_read(frame), 0, 1, 0);
    // Outside the small quad the first camera's red must survive, which shows that the second
    // camera did not clear the colour.
    expect_pixel(read_pixel(window_.framebuffer.id(), 2, 2), 1, 0, 0);
}

// One blend mode with its inputs and result, all in linear light. The alpha of expected is not
// compared.
struct BlendCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of characters
    // GoogleTest accepts there.
    const char* name;
    AlphaMode mode;
    glm::vec4 back, front, expected;
};

class BlendTest : public DrawTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, TransparentQuadOverAWall) {
    const BlendCase& c = GetParam();
    const GpuMesh wall = wall_quad(10).upload();
    const GpuMesh quad = wall_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 0, 5}, {0, 0, 0}));
    // At z = 1 the quad is 4 m from the camera and the wall 5 m, so back-to-front order puts the
    // wall first.
    DrawItem front = unlit(quad, c.front, glm::translate(glm::mat4(1.0f), {0, 0, 1}));
    front.material.alpha_mode = c.mode;
    frame.draws.push_back(front);  // listed first: sorting must still draw it after the wall
    frame.draws.push_back(unlit(wall, c.back));
    expect_pixel(draw_and_read(frame), c.expected.r, c.expected.g, c.expected.b);
}

// Blend gives 0.5 white + 0.5 red = (1, 0.5, 0.5), mixed in linear light: green reads 188, where
// mixing encoded bytes would give about 128. Add sums the colours, multiply scales the white wall
// by the front colour, and mask drops the quad because its alpha of 0.2 is under the cutoff.
INSTANTIATE_TEST_SUITE_P(Modes, BlendTest,
                         ::testing::Values(BlendCase{"blend", AlphaMode::Blend, {1, 0, 0, 1}, {1, 1, 1, 0.5f}, {1, 0.5f, 0.5f, 1}},
                                           BlendCase{"add", AlphaMode::Add, {1, 0, 0, 1}, {0, 0.5f, 0, 1}, {1, 0.5f, 0, 1}},
                                           BlendCase{"multiply", AlphaMode::Multiply, {1, 1, 1, 1}, {0.5f, 0.25f, 1, 1}, {0.5f, 0.25f, 1, 1}},
                                           BlendCase{"mask", AlphaMode::Mask, {1, 0, 0, 1}, {0, 0, 1, 0.2f}, {1, 0, 0, 1}}),
                         [](const ::testing::TestParamInfo<BlendCase>& case_info) { return std::string(case_info.param.name); });

TEST_F(DrawTest, DistanceFogMixesTowardItsColourUnlessTheMaterialOptsOut) {
    const GpuMesh wall = wall_quad(10).upload();
    FrameData frame;
    ViewData view = camera_at({0, 0, 5}, {0, 0, 0});
    DistanceFog fog;
    fog.color = {1, 1, 1, 1};
    fog.falloff = FogFalloff::exponential(0.2f);
    view.fog = fog;
    frame.views.push_back(view);
    // Black wall under white fog: the mix 0 x (1 - amount) + 1 x amount leaves the fog amount
    // itself as the pixel.
    frame.draws.push_back(unlit(wall, {0, 0, 0, 1}));
    const float amount = fog_amount(fog.falloff, 5.0f);
    // 0.2 x 5 m = 1, so the amount is 1 - 1/e, about 0.632, or byte 208. This pins the C++
    // function first, and the pixel below then has to agree with it.
    EXPECT_NEAR(amount, 1.0f - std::exp(-1.0f), 1e-6f);
    expect_pixel(draw_and_read(frame), amount, amount, amount);

    frame.draws.back().material.fog = false;
    expect_pixel(draw_and_read(frame), 0, 0, 0);
}

TEST_F(DrawTest, SkinnedMeshFollowsItsJoints) {
    MeshArrays quad = wall_quad(0.5f);
    // Binds the four vertices to joint 1 with full weight. Joint 0 is the identity, so picking the
    // wrong matrix would leave the quad at the centre.
    quad.joints.assign(4, glm::u16vec4(1, 0, 0, 0));
    quad.weights.assign(4, glm::vec4(1, 0, 0, 0));
    const GpuMesh mesh = quad.upload();
    ASSERT_TRUE(mesh.skinned);
    FrameData frame;
    frame.views.push_back(camera_at({0, 0, 5}, {0, 0, 0}));
    DrawItem item = unlit(mesh, {0, 1, 0, 1});
    item.joint_offset = 0;
    item.cull = false;
    frame.draws.push_back(item);
    frame.joints = {glm::mat4(1.0f), glm::translate(glm::mat4(1.0f), {1.5f, 0, 0})};
    // (1.5, 0, 0) seen from 5 m with a 60 degree view lands at x = 48 of 64.
    const Rgb centre = draw_and_read(frame);
    expect_pixel(centre, 0, 0, 0);
    expect_pixel(read_pixel(window_.framebuffer.id(), 48, SIZE.y / 2), 0, 1, 0);
}

TEST_F(DrawTest, ImageCameraDrawsIntoItsTextureAndLeavesTheWindowAlone) {
    const GpuMesh wall = wall_quad(10).upload();
    gl::Texture image = gl::make_texture_2d(GL_RGBA8, 16, 16);
    // read_pixel needs a framebuffer, so the texture gets one of its own for reading.
    gl::Framebuffer image_reader = gl::make_framebuffer();
    glNamedFramebufferTexture(image_reader.id(), GL_COLOR_ATTACHMENT0, image.id(), 0);
    const GLfloat marker[4] = {0, 0, 1, 1};
    // Paints the window blue beforehand. No view targets it, so blue must still be there after the
    // draw.
    glClearNamedFramebufferfv(window_.framebuffer.id(), GL_COLOR, 0, marker);

    FrameData frame;
    ViewData view = camera_at({0, 0, 5}, {0, 0, 0});
    // Identifies the output as an image and is not a GL name; the texture field carries the GL
    // name.
    view.target.image = 7;
    view.target.texture = image.id();
    view.target.size = {16, 16};
    frame.views.push_back(view);
    frame.draws.push_back(unlit(wall, {1, 0.5f, 0, 1}));
    expect_pixel(draw_and_read(frame), 0, 0, 1);
    // The image is plain RGBA8, yet 0.5 is expected as byte 188, so image outputs are encoded just
    // like the window.
    expect_pixel(read_pixel(image_reader.id(), 8, 8), 1, 0.5f, 0);
}

TEST_F(DrawTest, StatsCountDrawCallsAndTriangles) {
    const GpuMesh wall = wall_quad(10).upload();
    FrameData frame;
    frame.views.push_back(camera_at({0, 0, 5}, {0, 0, 0}));
    frame.draws.push_back(unlit(wall, {1, 1, 1, 1}));
    // Behind the camera: culled.
    frame.draws.push_back(unlit(wall, {1, 1, 1, 1}, glm::translate(glm::mat4(1.0f), {0, 0, 20})));
    draw_and_read(frame);
    // The renderer is shared with the other tests, so exact equality holds only if the counters
    // start over with a new frame.
    EXPECT_EQ(renderer().stats.draw_calls, 1u);
    EXPECT_EQ(renderer().stats.triangles, 2u);
}

TEST_F(DrawTest, MeshWithAnIndexPastItsVerticesDrawsNothing) {
    MeshArrays bad = wall_quad(10);
    // The quad has vertices 0 to 3, so 4 is one past the end. One bad index empties the whole mesh
    // at upload: element_count becomes 0.
    bad.indices.back() = 4;
    const GpuMesh mesh = bad.upload();
    EXPECT_EQ(mesh.element_count, 0);
}

}  // namespace
}  // namespace quill::render::testing
