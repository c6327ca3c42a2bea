// apply_graphics_profile on a headless app: which camera ends with which post effect, and when
// the system works at all.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/app/app.hpp"
#include "shell/engine.hpp"
#include "shell/json_table.hpp"
#include "support/case_name.hpp"
#include "support/temp_folder.hpp"
#include "world/graphics.hpp"

namespace graphics {
namespace {

using settings::AntiAliasing;

// Every effect on, numbers that differ from the neutral values.
constexpr std::string_view FULL_PROFILES = R"({
    "ARENA": {
        "AmbientOcclusion": {},
        "Bloom": {"intensity": 2},
        "ChromaticAberration": {"intensity": 0.5},
        "ColorGrading": {"brightness": 100, "saturation": -100},
        "MotionBlur": {"shutterAngle": 180, "sampleCount": 6},
        "LensDistortion": {"intensity": 20}
    },
    "DefaultGraphics": {"Bloom": {"enabled": true, "active": false}, "ColorGrading": {"temperature": 50}}
})";

// Bloom, motion blur, chromatic aberration and ambient occlusion share one chained assignment, so
// an effect that is missing in a test was turned off by the profile, the camera's rank or a later
// edit of the settings. Vsync keeps its default.
settings::Settings all_on(AntiAliasing anti_aliasing) {
    settings::Settings s;
    s.bloom = s.motion_blur = s.chromatic_aberration = s.ambient_occlusion = true;
    s.anti_aliasing = anti_aliasing;
    return s;
}

// A test calls start, then camera, then frame: the system is registered by start and does its work
// inside frame, so components can be checked only after a frame has run. The app is headless, and
// what the tests read are the components and resources the system leaves in the world.
class GraphicsProfile : public testing::Test {
protected:
    // The default map "arena" finds the profile "ARENA" because names are matched ignoring ASCII
    // case.
    void start(std::string_view profiles, const settings::Settings& s, std::string_view map = "arena") {
        // An empty text writes no file at all, which is how a test gets the case of a missing
        // table rather than an empty one.
        if (!profiles.empty()) data_.write("maps/postprocess.json", profiles);
        json_table::export_changed();  // the process-wide table reads this test's folder
        // The present mode starts as AutoVsync, so a test that later reads AutoNoVsync knows the
        // system wrote it.
        app_.insert_resource(s)
            .insert_resource(scene::CurrentMap{std::string(map)})
            .insert_resource(paths::DataDir{data_.path()})
            .insert_resource(window::PresentMode::AutoVsync);
        app_.add_systems(app::Update, ecs::sys<apply_graphics_profile>);
    }
    // The order ranks the cameras. The exclusion marker goes on right after the spawn, before a
    // frame can run, so the system does not see the camera without it.
    ecs::Entity camera(int order, bool no_post_effects = false) {
        render::Camera camera;
        camera.order = order;
        const ecs::Entity e = world().spawn(camera);
        if (no_post_effects) world().insert(e, render::NoPostEffects{});
        return e;
    }
    void frame() { app_.update(1.0 / 60.0); }
    ecs::World& world() { return app_.world(); }
    // A component counts as present when the lookup gives a pointer; null means the entity does
    // not have it.
    template <class T>
    bool has(ecs::Entity e) {
        return world().get<T>(e) != nullptr;
    }

    // Members are destroyed in reverse order, so the app declared below goes before the folder it
    // reads from.
    support::TempFolder data_;
    app::App app_ = app::App::headless();
};

// Per anti-aliasing mode, what the lower and the higher of two cameras end with.
struct ModeCase {
    std::string_view name;
    AntiAliasing anti_aliasing;
    // Expected on both cameras alike: 4 for Msaa and 1 for the other modes.
    std::uint32_t samples;
    bool ambient_occlusion;  // on the lower
    bool taa;                // on the lower
    bool fxaa;               // on the higher
    bool smaa;               // on the higher
};

class AntiAliasingModes : public GraphicsProfile, public testing::WithParamInterface<ModeCase> {};

TEST_P(AntiAliasingModes, SplitTheEffectsBetweenLowestAndHighest) {
    const ModeCase& mode = GetParam();
    start(FULL_PROFILES, all_on(mode.anti_aliasing));
    // The higher camera is spawned first, so a ranking by spawn order instead of by the order
    // field would fail here.
    const ecs::Entity high = camera(3);
    const ecs::Entity low = camera(-2);
    frame();
    for (const ecs::Entity e : {low, high}) {
        EXPECT_TRUE(has<render::Hdr>(e));
        // The assertion stops the test before the next line dereferences a missing component.
        ASSERT_TRUE(has<render::Msaa>(e));
        EXPECT_EQ(world().get<render::Msaa>(e)->samples, mode.samples);
        EXPECT_TRUE(has<render::ColorGrading>(e));
    }
    EXPECT_EQ(has<render::AmbientOcclusion>(low), mode.ambient_occlusion);
    EXPECT_EQ(has<render::TemporalAntiAliasing>(low), mode.taa);
    EXPECT_TRUE(has<render::MotionBlur>(low));
    EXPECT_EQ(has<render::Fxaa>(high), mode.fxaa);
    EXPECT_EQ(has<render::Smaa>(high), mode.smaa);
    EXPECT_FALSE(has<render::Fxaa>(low) || has<render::Smaa>(low));
    EXPECT_FALSE(has<render::AmbientOcclusion>(high) || has<render::TemporalAntiAliasing>(high) ||
                 has<render::MotionBlur>(high));
    // The higher camera alone takes the image effects and the profile's grading.
    EXPECT_TRUE(has<render::Bloom>(high) && has<render::ChromaticAberration>(high) && has<render::LensDistortion>(high));
    EXPECT_FALSE(has<render::Bloom>(low) || has<render::ChromaticAberration>(low) || has<render::LensDistortion>(low));
    // Brightness 100 doubles the light, log2(1 + 100/100) = 1 stop, on the higher camera. The
    // lower one has neutral grading: exposure 0 and saturation 1, where the profile's -100 would
    // give 0.
    EXPECT_FLOAT_EQ(world().get<render::ColorGrading>(high)->exposure, 1.0f);
    EXPECT_FLOAT_EQ(world().get<render::ColorGrading>(low)->exposure, 0.0f);
    EXPECT_FLOAT_EQ(world().get<render::ColorGrading>(low)->midtones.saturation, 1.0f);
    // Intensity 2 times 0.12 is 0.24, below the cap of 0.5.
    EXPECT_FLOAT_EQ(world().get<render::Bloom>(high)->intensity, 0.24f);
    // A shutter angle of 180 degrees is 180/360 = 0.5 of a turn.
    EXPECT_FLOAT_EQ(world().get<render::MotionBlur>(low)->shutter_angle, 0.5f);
}

// Msaa is the one row with several samples and also the one without ambient occlusion. Taa belongs
// to the lower camera, while Fxaa and Smaa belong to the higher.
INSTANTIATE_TEST_SUITE_P(Graphics, AntiAliasingModes,
                         testing::Values(ModeCase{"Off", AntiAliasing::Off, 1, true, false, false, false},
                                         ModeCase{"Msaa", AntiAliasing::Msaa, 4, false, false, false, false},
                                         ModeCase{"Fxaa", AntiAliasing::Fxaa, 1, true, false, true, false},
                                         ModeCase{"Smaa", AntiAliasing::Smaa, 1, true, false, false, true},
                                         ModeCase{"Taa", AntiAliasing::Taa, 1, true, true, false, false}),
                         support::CaseName{});

// With a single camera the lowest and the highest are the same entity, so the effects that two
// cameras would split all end on it.
TEST_F(GraphicsProfile, ALoneCameraTakesBothGroups) {
    start(FULL_PROFILES, all_on(AntiAliasing::Taa));
    const ecs::Entity only = camera(0);
    frame();
    EXPECT_TRUE(has<render::TemporalAntiAliasing>(only) && has<render::AmbientOcclusion>(only) &&
                has<render::MotionBlur>(only) && has<render::Bloom>(only) && has<render::LensDistortion>(only));
    // A camera that has just received temporal anti-aliasing has no earlier frames to blend with,
    // so the component must arrive with its reset flag set.
    EXPECT_TRUE(world().get<render::TemporalAntiAliasing>(only)->reset);
}

// The profile switches all of its effects on, so the three that are missing here are held back by
// the settings alone.
TEST_F(GraphicsProfile, SettingsGateTheirEffects) {
    settings::Settings s = all_on(AntiAliasing::Fxaa);
    s.motion_blur = s.ambient_occlusion = s.chromatic_aberration = false;
    start(FULL_PROFILES, s);
    const ecs::Entity only = camera(0);
    frame();
    EXPECT_FALSE(has<render::MotionBlur>(only) || has<render::AmbientOcclusion>(only) ||
                 has<render::ChromaticAberration>(only));
    EXPECT_TRUE(has<render::Bloom>(only));
    EXPECT_TRUE(has<render::LensDistortion>(only));  // bloom alone keeps the lens distortion
    // The profile's 20 is a percentage and is halved: 20 * 0.005 = 0.1.
    EXPECT_FLOAT_EQ(world().get<render::LensDistortion>(only)->intensity, 0.1f);
}

// The lens distortion has no setting of its own and needs bloom or chromatic aberration to be on.
// Grading depends on neither: saturation -100 still gives 1 - 100/100 = 0.
TEST_F(GraphicsProfile, NoBloomAndNoAberrationDropTheLensDistortionButNotTheGrading) {
    settings::Settings s = all_on(AntiAliasing::Smaa);
    s.bloom = s.chromatic_aberration = false;
    start(FULL_PROFILES, s);
    const ecs::Entity only = camera(0);
    frame();
    EXPECT_FALSE(has<render::LensDistortion>(only) || has<render::Bloom>(only));
    EXPECT_FLOAT_EQ(world().get<render::ColorGrading>(only)->midtones.saturation, 0.0f);
}

// No profile is called "desert", so DefaultGraphics applies. Its bloom has enabled true but active
// false, and one false flag is enough to drop the effect although the setting allows it.
// Temperature 50 becomes 50/100 = 0.5.
TEST_F(GraphicsProfile, AnInactiveEffectIsOff) {
    start(FULL_PROFILES, all_on(AntiAliasing::Off), "desert");  // DefaultGraphics
    const ecs::Entity only = camera(0);
    frame();
    EXPECT_FALSE(has<render::Bloom>(only));
    EXPECT_FLOAT_EQ(world().get<render::ColorGrading>(only)->temperature, 0.5f);
}

TEST_F(GraphicsProfile, ACameraWithoutPostEffectsIsLeftAloneAndDoesNotRank) {
    start(FULL_PROFILES, all_on(AntiAliasing::Taa));
    // Order -1 lies below the main camera's 0. If the preview were ranked, it would be the lowest
    // and take the temporal anti-aliasing that the main camera must get.
    const ecs::Entity preview = camera(-1, true);
    const ecs::Entity main = camera(0);
    frame();
    EXPECT_FALSE(has<render::Hdr>(preview) || has<render::Msaa>(preview) || has<render::ColorGrading>(preview) ||
                 has<render::TemporalAntiAliasing>(preview));
    EXPECT_TRUE(has<render::TemporalAntiAliasing>(main));
}

// Hdr, the sample count and Smaa come from the settings or are fixed, so they need no profile. The
// other effects stay off even though the settings allow them, and the grading is neutral.
TEST_F(GraphicsProfile, WithoutAProfileTableCamerasGetOnlyTheBasics) {
    start("", all_on(AntiAliasing::Smaa));
    const ecs::Entity only = camera(0);
    frame();
    EXPECT_TRUE(has<render::Hdr>(only) && has<render::Msaa>(only) && has<render::Smaa>(only));
    EXPECT_FALSE(has<render::AmbientOcclusion>(only) || has<render::MotionBlur>(only) || has<render::Bloom>(only) ||
                 has<render::ChromaticAberration>(only) || has<render::LensDistortion>(only));
    EXPECT_FLOAT_EQ(world().get<render::ColorGrading>(only)->exposure, 0.0f);
}

// The repeated "intensity" key makes the whole file unreadable. The camera still gets its basics,
// as it does without a file.
TEST_F(GraphicsProfile, ABrokenProfileTableCountsAsNone) {
    start(R"({"ARENA": {"Bloom": {"intensity": 1, "intensity": 2}}})", all_on(AntiAliasing::Off));
    const ecs::Entity only = camera(0);
    frame();
    EXPECT_TRUE(has<render::Hdr>(only));
    EXPECT_FALSE(has<render::Bloom>(only));
}

// Removing a component is not a trigger. Two further frames run, so a late reapplication would
// show as well.
TEST_F(GraphicsProfile, AnIdleFrameQueuesNothing) {
    start(FULL_PROFILES, all_on(AntiAliasing::Smaa));
    const ecs::Entity only = camera(0);
    frame();
    // Taken away by hand: only a new application would put them back.
    world().remove<render::Hdr>(only);
    world().remove<render::Bloom>(only);
    frame();
    frame();
    EXPECT_FALSE(has<render::Hdr>(only) || has<render::Bloom>(only));
}

TEST_F(GraphicsProfile, ASettingsChangeAppliesInTheSameFrame) {
    start(FULL_PROFILES, all_on(AntiAliasing::Smaa));
    const ecs::Entity only = camera(0);
    frame();
    // This idle frame separates the first application from the change below, so the result cannot
    // come from the first run.
    frame();
    settings::Settings& s = world().resource_mut<settings::Settings>();
    s.anti_aliasing = AntiAliasing::Msaa;
    s.vsync = false;
    frame();
    EXPECT_EQ(world().get<render::Msaa>(only)->samples, 4u);
    // The switch must also remove what the old mode had added: Smaa goes, and so does ambient
    // occlusion, which Msaa excludes.
    EXPECT_FALSE(has<render::Smaa>(only) || has<render::AmbientOcclusion>(only));
    EXPECT_EQ(world().resource<window::PresentMode>(), window::PresentMode::AutoNoVsync);
}

TEST_F(GraphicsProfile, ANewCameraTriggers) {
    start(FULL_PROFILES, all_on(AntiAliasing::Taa));
    const ecs::Entity first = camera(0);
    frame();
    frame();
    // Order 1 outranks the first camera, so the image effects move over, while the first stays the
    // lowest and keeps its temporal anti-aliasing.
    const ecs::Entity second = camera(1);
    frame();
    EXPECT_TRUE(has<render::Hdr>(second));
    EXPECT_TRUE(has<render::Bloom>(second));
    EXPECT_FALSE(has<render::Bloom>(first));  // no longer the highest
    EXPECT_TRUE(has<render::TemporalAntiAliasing>(first));
}

// One camera leaves and another comes between two frames, so comparing camera counts would notice
// nothing. The new entity itself has to be the trigger.
TEST_F(GraphicsProfile, ACameraReplacedWithinAFrameTriggers) {
    start(FULL_PROFILES, all_on(AntiAliasing::Smaa));
    const ecs::Entity old = camera(0);
    frame();
    frame();
    world().despawn(old);
    const ecs::Entity replacement = camera(0);  // the same count as before
    frame();
    EXPECT_TRUE(has<render::Hdr>(replacement));
}

// Nothing is added here. The remaining camera becomes the highest as well as the lowest and must
// take over the bloom.
TEST_F(GraphicsProfile, ALostCameraTriggers) {
    start(FULL_PROFILES, all_on(AntiAliasing::Smaa));
    const ecs::Entity low = camera(0);
    const ecs::Entity high = camera(1);
    frame();
    EXPECT_FALSE(has<render::Bloom>(low));
    world().despawn(high);
    frame();
    EXPECT_TRUE(has<render::Bloom>(low));
}

TEST_F(GraphicsProfile, AnotherMapTriggers) {
    start(FULL_PROFILES, all_on(AntiAliasing::Smaa));
    const ecs::Entity only = camera(0);
    frame();
    EXPECT_TRUE(has<render::Bloom>(only));
    // Settings and cameras stay the same; the new name alone selects DefaultGraphics, whose
    // inactive bloom must be taken off the camera.
    world().resource_mut<scene::CurrentMap>().name = "desert";
    frame();
    EXPECT_FALSE(has<render::Bloom>(only));
}

// The present mode is global and must follow the settings even when there is no camera to work on.
TEST_F(GraphicsProfile, VsyncIsWrittenWithoutCameras) {
    settings::Settings s;
    s.vsync = false;
    start(FULL_PROFILES, s);
    frame();
    EXPECT_EQ(world().resource<window::PresentMode>(), window::PresentMode::AutoNoVsync);
}

}  // namespace
}  // namespace graphics
