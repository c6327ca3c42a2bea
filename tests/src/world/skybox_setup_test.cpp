// setup_skybox on a headless app: the map's strip from a temporary data folder onto the one
// first-person camera.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/window/window.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "world/lighting.hpp"

namespace lighting {
namespace {

// Fills the picture with one grey, three bytes of 90 per pixel. The product starts from
// std::size_t, so the byte count is not computed in 32 bits.
std::string strip_png(std::uint32_t width, std::uint32_t height) {
    window::RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3, 90)};
    return window::encode_png(image);
}

class SkyboxSetup : public testing::Test {
protected:
    // The strip is on disk before the first frame can ask for it. MapInfo gives the bare file name
    // while the file lies under maps/arena, so the folder has to come from CurrentMap. A test
    // spawns its cameras itself, after this call.
    void start(std::uint32_t width, std::uint32_t height) {
        data_.write("maps/arena/sky.png", strip_png(width, height));
        app_.add_plugin(assets::AssetsPlugin{data_.path(), 2});
        map::MapInfo info;
        info.skybox = map::SkyboxDef{"sky.png", {1, 1, 1}, 90.0f};
        app_.insert_resource(info);
        app_.insert_resource(scene::CurrentMap{"arena"});
        app_.add_systems(app::Update, ecs::sys<setup_skybox>);
    }
    ecs::Entity camera() { return app_.world().spawn(camera::PlayerCamera{}); }
    // Waiting for the asset server after each update lets a load begun in one frame finish before
    // the next, so a frame count means the same on a slow machine.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            app_.update(1.0 / 60.0);
            app_.world().resource<assets::AssetServer>().wait_idle();
        }
    }

    // Declared before app_, so the app is destroyed first and its asset server never outlives the
    // folder object.
    support::TempFolder data_;
    app::App app_ = app::App::headless();
};

TEST_F(SkyboxSetup, AStripOfSixSquareFacesBecomesTheCamerasCubeSky) {
    support::LogCapture log;
    // 12 / 6 = 2 equals the width, so the strip divides into six 2x2 faces.
    start(2, 12);
    const ecs::Entity eye = camera();
    frames(4);
    const auto* sky = app_.world().get<render::Skybox>(eye);
    ASSERT_NE(sky, nullptr) << log.text();
    EXPECT_FLOAT_EQ(sky->brightness, 1.0f);
    // A turn of 90 degrees about y has the quaternion part y = sin(45 degrees), about 0.7071;
    // 0.7853982 is 45 degrees in radians.
    EXPECT_NEAR(sky->rotation.y, std::sin(0.7853982f), 1e-6f);
    const assets::Image* image = app_.world().resource<assets::Assets<assets::Image>>().get(sky->image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->layers, 6u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->view, assets::TextureViewDimension::Cube);
    EXPECT_NE(log.text().find("info cubemap sky sky.png x1.00"), std::string::npos) << log.text();
}

struct BadStrip {
    const char* name;
    std::uint32_t width, height;
};

// 11 does not divide by 6; 12 / 6 = 2 does, but the faces would be 3 wide and 2 high.
constexpr BadStrip BAD_STRIPS[] = {{"HeightNotAMultipleOfSix", 2, 11}, {"WidthNotHeightOverSix", 3, 12}};

class SkyboxRefused : public SkyboxSetup, public testing::WithParamInterface<BadStrip> {};

TEST_P(SkyboxRefused, WithTheWarningAndNoSky) {
    support::LogCapture log;
    start(GetParam().width, GetParam().height);
    const ecs::Entity eye = camera();
    frames(4);
    EXPECT_EQ(app_.world().get<render::Skybox>(eye), nullptr);
    EXPECT_NE(log.text().find("warning skybox sky.png: "), std::string::npos) << log.text();
    EXPECT_EQ(log.text().find("cubemap sky"), std::string::npos) << log.text();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SkyboxRefused, testing::ValuesIn(BAD_STRIPS), support::CaseName{});

TEST_F(SkyboxSetup, TwoFirstPersonCamerasWaitUntilOneIsLeft) {
    start(2, 12);
    const ecs::Entity first = camera();
    const ecs::Entity second = camera();
    // Four frames are enough for the single camera of the first test, so a missing sky here is not
    // just a slow load.
    frames(4);
    EXPECT_EQ(app_.world().get<render::Skybox>(first), nullptr);
    EXPECT_EQ(app_.world().get<render::Skybox>(second), nullptr);
    app_.world().despawn(second);
    frames(1);
    EXPECT_NE(app_.world().get<render::Skybox>(first), nullptr);
}

}  // namespace
}  // namespace lighting
