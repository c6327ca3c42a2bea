// The demo character through the real glTF instancer and animation player, drawn in its bind pose
// and posed by its "Run" clip: the legs swing out along z, seen from the side.
#include <algorithm>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "engine/anim/anim.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/render/extract.hpp"
#include "engine/render/gpu_assets.hpp"
#include "gl_fixture.hpp"

namespace quill::render::testing {
namespace {

const std::filesystem::path DEMO = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
constexpr glm::ivec2 SIZE{256, 256};
const glm::vec3 EYE{4.0f, 0.9f, 0.0f}, TARGET{0.0f, 0.9f, 0.0f};

class SkinnedCharacterTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        ASSERT_TRUE(std::filesystem::exists(DEMO / "characters/default/character.gltf")) << "no demo export at " << DEMO;
        app_.add_plugin(assets::AssetsPlugin(DEMO, 2));
        app_.add_plugin(anim::anim_plugin);
        app_.add_plugin(gltf::gltf_plugin);
        file_ = world().resource<assets::AssetServer>().load<gltf::Gltf>("characters/default/character.gltf");
        root_ = world().spawn(gltf::SceneRoot{file_, 0}, ecs::Transform{}, ecs::Visibility::Inherited);
        // Camera and light both look from the side, along -x.
        ecs::Transform side{EYE};
        side.rotation = glm::quatLookAt(glm::normalize(TARGET - EYE), glm::vec3(0, 1, 0));
        world().spawn(Camera{}, PerspectiveProjection{glm::radians(40.0f), 1.0f, 0.1f, 100.0f}, side, ecs::Visibility::Inherited);
        DirectionalLight light;
        light.lux = 3000.0f;
        world().spawn(light, side, ecs::Visibility::Inherited);
        for (int frame = 0; frame < 20 && !world().has<gltf::SceneSpawned>(root_); ++frame) step();
        ASSERT_TRUE(world().has<gltf::SceneSpawned>(root_));
        step();
    }

    ecs::World& world() { return app_.world(); }
    void step() {
        world().resource<assets::AssetServer>().wait_idle();
        app_.update(1.0 / 60.0);
    }

    // Plays the named clip paused at `seconds` on the character's animated root.
    void pose(const std::string& clip, float seconds) {
        const gltf::Gltf* file = world().resource<assets::Assets<gltf::Gltf>>().get(file_);
        ASSERT_NE(file, nullptr);
        const auto found = std::find(file->animation_names.begin(), file->animation_names.end(), clip);
        ASSERT_NE(found, file->animation_names.end()) << clip;
        const auto index = static_cast<std::size_t>(found - file->animation_names.begin());
        auto graph = anim::graph_from_clips({file->animations[index]});
        const ecs::Entity top = world().component<gltf::SceneSpawned>(root_).roots.at(0);
        ASSERT_TRUE(world().has<anim::AnimationPlayer>(top));
        world().insert(top, anim::AnimationGraphHandle{world().resource_mut<assets::Assets<anim::AnimationGraph>>().add(graph.graph)});
        anim::AnimationPlayer player;
        player.play(graph.nodes[0]).seek_to(seconds).paused = true;
        world().insert(top, player);
        step();
    }

    // Draws the world as the renderer's frame drawer does and reads which points are covered.
    FrameData draw() {
        sync_meshes(gpu_, world().resource<assets::Assets<assets::Mesh>>());
        sync_images(gpu_, world().resource_mut<assets::Assets<assets::Image>>());
        FrameData frame = extract_frame(world(), gpu_, SIZE);
        draw_frame(renderer(), frame, SIZE, window_.framebuffer.id());
        return frame;
    }

    // Whether the character covers the pixel that the world point projects to (the clear is black).
    bool covered(const FrameData& frame, glm::vec3 point) {
        const glm::vec4 clip = frame.views.at(0).projection * frame.views.at(0).view * glm::vec4(point, 1.0f);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::ivec2 pixel = glm::ivec2((ndc * 0.5f + 0.5f) * glm::vec2(SIZE));
        const Rgb c = read_pixel(window_.framebuffer.id(), pixel.x, pixel.y);
        return c.r + c.g + c.b > 30;
    }

    app::App app_ = app::App::headless();
    assets::Handle<gltf::Gltf> file_;
    ecs::Entity root_;
    GpuAssets gpu_;
    WindowStandIn window_ = make_window_stand_in(SIZE);
};

// At the start of "Run" one leg turns 35 degrees forward about x and the other 35 degrees back:
// the feet leave the middle and each leg crosses a point half a metre out, low down.
const glm::vec3 BETWEEN_FEET{0.0f, 0.08f, 0.0f};
const glm::vec3 FRONT_SHIN{0.0f, 0.3f, 0.42f}, BACK_SHIN{0.0f, 0.3f, -0.42f};
const glm::vec3 CHEST{0.0f, 1.35f, 0.0f};

TEST_F(SkinnedCharacterTest, BindPoseStandsStraight) {
    const FrameData frame = draw();
    ASSERT_FALSE(frame.joints.empty()) << "the character was not drawn skinned";
    EXPECT_TRUE(covered(frame, CHEST));
    EXPECT_TRUE(covered(frame, BETWEEN_FEET));
    EXPECT_FALSE(covered(frame, FRONT_SHIN));
    EXPECT_FALSE(covered(frame, BACK_SHIN));
}

TEST_F(SkinnedCharacterTest, RunClipSwingsTheLegsApart) {
    pose("Run", 0.0f);
    const FrameData frame = draw();
    ASSERT_FALSE(frame.joints.empty());
    EXPECT_TRUE(covered(frame, CHEST));
    EXPECT_FALSE(covered(frame, BETWEEN_FEET));
    EXPECT_TRUE(covered(frame, FRONT_SHIN));
    EXPECT_TRUE(covered(frame, BACK_SHIN));
}

}  // namespace
}  // namespace quill::render::testing
