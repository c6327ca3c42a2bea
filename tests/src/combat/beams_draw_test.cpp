// One frame of the real renderer (offscreen) showing a beam where it stands and fading with age.
#include <gtest/gtest.h>

#include "beam_app.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/gl_fixture.hpp"
#include "shell/engine.hpp"

namespace beams::testing {
namespace {

constexpr glm::ivec2 SIZE{64, 64};

// A 1 m wide rectangle (the one-key curve keeps the whole width) that lives a second.
constexpr std::string_view GLOW = R"({"glow": {"life": 1, "width": 1, "width_curve": [[0, 1]]}})";

class BeamFrame : public render::testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        render::Camera camera;
        camera.clear_color_srgb = glm::vec3(0.0f);
        app_.world().insert(app_.camera(), camera);
        app_.world().insert(app_.camera(), render::PerspectiveProjection{glm::radians(60.0f), 1.0f, 0.1f, 100.0f});
        app_.step();
        // Across the view at 5 m, 4 m long: 22 px either side of the centre.
        app_.send(SpawnBeam{"glow", std::nullopt, std::nullopt, {-2, 0, -5}, {2, 0, -5}});
    }
    // x, y from the top-left corner.
    render::testing::Rgb draw_and_read(int x, int y) {
        auto& world = app_.world();
        render::sync_meshes(gpu_, world.resource<assets::Assets<assets::Mesh>>());
        render::sync_images(gpu_, world.resource_mut<assets::Assets<assets::Image>>());
        draw_frame(renderer(), render::extract_frame(world, gpu_, SIZE), SIZE, window_.framebuffer.id());
        return render::testing::read_pixel(window_.framebuffer.id(), x, SIZE.y - 1 - y);
    }
    BeamApp app_{GLOW};
    render::GpuAssets gpu_;
    render::testing::WindowStandIn window_ = render::testing::make_window_stand_in(SIZE);
};

TEST_F(BeamFrame, TheStripGlowsAcrossTheViewAndNowhereElse) {
    app_.step();
    const auto centre = draw_and_read(32, 32);
    EXPECT_GT(centre.r, 200);
    EXPECT_EQ(centre.r, centre.g);
    EXPECT_EQ(centre.g, centre.b);
    EXPECT_GT(draw_and_read(48, 32).r, 200);  // along the beam
    EXPECT_EQ(draw_and_read(32, 44).r, 0);    // beyond its half width above
    EXPECT_EQ(draw_and_read(32, 20).r, 0);    // and below
    EXPECT_EQ(draw_and_read(60, 32).r, 0);    // past its end
}

TEST_F(BeamFrame, ItDimsAsItAges) {
    app_.step();
    const int young = draw_and_read(32, 32).r;
    app_.step(0.25);
    app_.step(0.25);
    const int old = draw_and_read(32, 32).r;
    EXPECT_LT(old, young - 20);
    EXPECT_GT(old, 0);
}

}  // namespace
}  // namespace beams::testing
