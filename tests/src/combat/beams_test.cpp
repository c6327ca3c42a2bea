// Beams: the ray file, the strip's widths, the life rule and the beam systems on a headless app.
#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "beam_app.hpp"
#include "combat/beams_options.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/env_guard.hpp"
#include "support/log_capture.hpp"

namespace beams::testing {
namespace {

using ::testing::ElementsAre;

// Three rays for three behaviours: "rail" has no curve, "freeze" has a life of zero and a middle
// key of 9 that must not affect its strip, and "wide" keeps its full width from a single key.
constexpr std::string_view RAYS = R"({
  "rail": {"life": 0.5, "width": 0.5},
  "freeze": {"life": 0, "freezer_life": 3, "width": 2, "width_curve": [[0, 1], [0.5, 9], [1, 0]], "texture": "freeze.png"},
  "wide": {"life": 1, "width": 1, "width_curve": [[0, 1]]}
})";

constexpr float EPS = 1e-5f;

// ---- The file ----------------------------------------------------------------------------------

struct FileCase {
    std::string_view name;
    std::string_view text;
    std::optional<std::map<std::string, RayDef>> expected;  // none: the file is bad
};

// The other fields keep their defaults, so a comparison also proves that parsing left them alone.
RayDef ray_with(float life, float width) {
    RayDef ray;
    ray.life = life;
    ray.width = width;
    return ray;
}

// An empty map means a good file without rays, while nullopt means the whole file is refused. In
// the array form the values follow the field order life, freezer_life, width, so [2, null, 0.5]
// gives life 2 and width 0.5. A repeated ray name is accepted and the last record replaces the
// first completely, but a repeated key inside one record is an error. Null passes for the optional
// fields and fails for width.
const FileCase file_cases[] = {
    {"every_key", R"({"r": {"life": 1.5, "freezer_life": 2, "width": 0.3, "width_curve": [[0, 1], [1, 2]], "texture": "a.png"}})",
     std::map<std::string, RayDef>{{"r", RayDef{1.5f, 2.0f, 0.3f, {{0.0f, 1.0f}, {1.0f, 2.0f}}, "a.png"}}}},
    {"no_keys", R"({"r": {}})", std::map<std::string, RayDef>{{"r", RayDef{}}}},
    {"nulls_are_absent", R"({"r": {"freezer_life": null, "texture": null}})", std::map<std::string, RayDef>{{"r", RayDef{}}}},
    {"unknown_keys_skipped", R"({"r": {"colour": [1, 0, 0], "width": 2}})", std::map<std::string, RayDef>{{"r", ray_with(0, 2)}}},
    {"array_form", R"({"r": [2, null, 0.5]})", std::map<std::string, RayDef>{{"r", ray_with(2, 0.5f)}}},
    {"repeated_ray_keeps_the_last", R"({"r": {"life": 1}, "r": {"width": 3}})", std::map<std::string, RayDef>{{"r", ray_with(0, 3)}}},
    {"empty", "{}", std::map<std::string, RayDef>{}},
    {"repeated_key_in_a_record", R"({"r": {"life": 1, "life": 2}})", std::nullopt},
    {"pair_of_three", R"({"r": {"width_curve": [[0, 1, 2]]}})", std::nullopt},
    {"life_as_text", R"({"r": {"life": "1"}})", std::nullopt},
    {"width_as_null", R"({"r": {"width": null}})", std::nullopt},
    {"not_an_object", "[]", std::nullopt},
    {"trailing_text", R"({"r": {}} x)", std::nullopt},
};

class RayFile : public ::testing::TestWithParam<FileCase> {};

// The optional is compared as a whole, so one assertion covers both the refused files and the
// exact contents of the good ones.
TEST_P(RayFile, ReadsAsTheRayTable) {
    support::TempFolder data;
    data.write(RAYS_FILE, GetParam().text);
    EXPECT_EQ(read_rays(data.path()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rays, RayFile, ::testing::ValuesIn(file_cases), support::CaseName{});

TEST(RayFile, TheDemoExportHasTheRailAndFreezeRaysWithTheirTextures) {
    // Needs the demo export to be present in the build directory before the test runs.
    const std::filesystem::path demo = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
    const auto rays = read_rays(demo);
    ASSERT_TRUE(rays);
    EXPECT_EQ(rays->size(), 2u);
    for (const auto& [key, ray] : *rays) {
        ASSERT_TRUE(ray.texture) << key;
        // Texture names are relative to the rays folder, not to the root of the export.
        EXPECT_TRUE(std::filesystem::is_regular_file(demo / RAYS_FOLDER / *ray.texture)) << key;
        EXPECT_GT(ray.life, 0.0f) << key;
    }
}

// A missing file gives the same nullopt as a malformed one, so a caller cannot tell the two apart
// from the result.
TEST(RayFile, AMissingFileReadsAsNone) {
    support::TempFolder data;
    EXPECT_EQ(read_rays(data.path()), std::nullopt);
}

// ---- Widths --------------------------------------------------------------------------------------

struct WidthCase {
    std::string_view name;
    float width;
    std::vector<std::array<float, 2>> curve;
    StripWidths expected;
};

// The width is raised to a floor of 0.01 before the factor is applied, so the result itself can be
// smaller: -3 becomes 0.01, and the default factor of 0.05 gives 0.0005. With a curve, the first
// and last values are the factors at the two ends: width 1.5 with the single key 4 gives 6 at
// both.
const WidthCase width_cases[] = {
    {"no_curve_is_a_twentieth", 0.5f, {}, {0.025f, 0.025f}},
    {"only_the_first_and_last_keys_count", 2.0f, {{0.0f, 1.0f}, {0.5f, 9.0f}, {1.0f, 0.0f}}, {2.0f, 0.0f}},
    {"before_the_first_key_takes_its_value", 1.0f, {{0.5f, 1.0f}, {1.0f, 3.0f}}, {1.0f, 3.0f}},
    {"one_key_at_both_ends", 1.5f, {{0.3f, 4.0f}}, {6.0f, 6.0f}},
    {"keys_at_one_time_step_at_it", 1.0f, {{0.5f, 2.0f}, {0.5f, 6.0f}}, {2.0f, 6.0f}},
    {"below_the_floor_counts_as_it", 0.001f, {{0.0f, 1.0f}, {1.0f, 2.0f}}, {0.01f, 0.02f}},
    {"negative_counts_as_the_floor", -3.0f, {}, {0.0005f, 0.0005f}},
};

class StripWidth : public ::testing::TestWithParam<WidthCase> {};

// The start and end are checked separately, because a curve with two different end values makes a
// tapering strip.
TEST_P(StripWidth, FollowsTheWidthAndItsCurve) {
    RayDef ray;
    ray.width = GetParam().width;
    ray.width_curve = GetParam().curve;
    const StripWidths widths = strip_widths(ray);
    EXPECT_NEAR(widths.start, GetParam().expected.start, EPS);
    EXPECT_NEAR(widths.end, GetParam().expected.end, EPS);
}

INSTANTIATE_TEST_SUITE_P(Widths, StripWidth, ::testing::ValuesIn(width_cases), support::CaseName{});

// Halfway between the keys at 0.5 and 1.0 the factor is 1 + 0.5 * (3 - 1) = 2. A time past the
// last key holds the last value instead of extrapolating, so 2.0 still gives 3.
TEST(WidthCurve, RunsStraightBetweenTheFirstAndLastKeys) {
    const std::vector<std::array<float, 2>> curve{{0.5f, 1.0f}, {1.0f, 3.0f}};
    EXPECT_FLOAT_EQ(width_factor(curve, 0.75f), 2.0f);
    EXPECT_FLOAT_EQ(width_factor(curve, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(width_factor(curve, 2.0f), 3.0f);
}

// ---- Life ----------------------------------------------------------------------------------------

struct LifeCase {
    std::string_view name;
    std::optional<float> launch;
    std::optional<float> message;
    float ray;
    float expected;
};

// The order is launch option, then message, then ray, and the floor is applied to whichever was
// chosen. A bad value is not skipped in favour of the next source: a message of -1 or NaN ends at
// MIN_LIFE although the ray offers 3. NaN needs its own case because ordinary comparisons with it
// are false.
const LifeCase life_cases[] = {
    {"the_ray_alone", std::nullopt, std::nullopt, 0.5f, 0.5f},
    {"zero_gives_the_floor", std::nullopt, std::nullopt, 0.0f, MIN_LIFE},
    {"the_message_replaces_the_ray", std::nullopt, 1.2f, 0.5f, 1.2f},
    {"the_launch_option_replaces_both", 2.0f, 1.2f, 0.5f, 2.0f},
    {"a_short_launch_option_gets_the_floor", 0.01f, 1.2f, 0.5f, MIN_LIFE},
    {"negative_gives_the_floor", std::nullopt, -1.0f, 3.0f, MIN_LIFE},
    {"nan_gives_the_floor", std::nullopt, std::nanf(""), 3.0f, MIN_LIFE},
};

class BeamLife : public ::testing::TestWithParam<LifeCase> {};

TEST_P(BeamLife, TakesTheFirstGivenAndAtLeastTheFloor) {
    EXPECT_FLOAT_EQ(beam_life(GetParam().launch, GetParam().message, GetParam().ray), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lives, BeamLife, ::testing::ValuesIn(life_cases), support::CaseName{});

// ---- The systems ---------------------------------------------------------------------------------

SpawnBeam rail(glm::vec3 from = {0, 0, -1}, glm::vec3 to = {0, 0, -31}) {
    // The two empty optionals are the message's life and its camera follow, so the beam takes its
    // life from the ray file and stays between the given ends.
    return SpawnBeam{"rail", std::nullopt, std::nullopt, from, to};
}

class Beams : public ::testing::Test {
protected:
    // The first step runs the startup system, so the ray table is loaded before a test sends its
    // first message.
    explicit Beams(std::string_view rays = RAYS) : app(rays) { app.step(); }
    // A function that returns a value cannot use ASSERT, so a wrong count is recorded with EXPECT
    // and an empty list yields a default entity instead of reading front() of nothing.
    ecs::Entity only_beam() {
        const auto all = app.beams();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? ecs::Entity{} : all.front();
    }
    BeamApp app;
};

TEST_F(Beams, ABeamHasItsNameStripAndAdditiveMaterial) {
    app.send(rail());
    app.step();
    const ecs::Entity beam = only_beam();
    EXPECT_EQ(app.world().get<ecs::Name>(beam)->value, "beam rail");
    const assets::Mesh* strip = app.mesh(beam);
    ASSERT_NE(strip, nullptr);
    // The rail has no curve, so its width is 0.5 * 0.05 = 0.025, or 0.0125 to either side. The
    // mesh runs from z 0 to 1 whatever the beam's length, which is put into the transform's scale.
    EXPECT_THAT(strip->positions, ElementsAre(glm::vec3(-0.0125f, 0, 0), glm::vec3(0.0125f, 0, 0), glm::vec3(-0.0125f, 0, 1),
                                              glm::vec3(0.0125f, 0, 1)));
    const assets::Material* material = app.material(beam);
    ASSERT_NE(material, nullptr);
    // The beam is faded in the frame that spawns it, so after one step of 0.1 s out of 0.5 s the
    // alpha is 0.8 rather than 1.
    EXPECT_EQ(material->base_color, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f - static_cast<float>(FRAME) / 0.5f));
    EXPECT_FALSE(material->base_color_texture);
    EXPECT_TRUE(material->unlit);
    EXPECT_TRUE(material->double_sided);
    EXPECT_EQ(material->alpha_mode, assets::AlphaMode::Add);
    EXPECT_EQ(app.world().get<assets::MeshMaterial3d>(beam)->handle, app.beam(beam).material);
}

TEST_F(Beams, ATexturedRayLoadsItsImageFromTheRaysFolder) {
    // The message gives a life of 1 s because the ray's own life is zero: at the floor the beam
    // would be gone before this 0.1 s step ended.
    app.send(SpawnBeam{"freeze", 1.0f, std::nullopt, {0, 0, 0}, {0, 0, -5}});
    app.step();
    const ecs::Entity beam = only_beam();
    const assets::Material* material = app.material(beam);
    ASSERT_NE(material, nullptr);
    ASSERT_TRUE(material->base_color_texture);
    // Loading the same path again gives an equal handle, which shows the path the beam used
    // without needing the image to have been decoded.
    const auto same = app.world().resource<assets::AssetServer>().load<assets::Image>("rays/freeze.png");
    EXPECT_EQ(material->base_color_texture.image, same);
    // The tapering strip: 2 m at the start, nothing at the end.
    EXPECT_THAT(app.mesh(beam)->positions, ElementsAre(glm::vec3(-1, 0, 0), glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, 1)));
}

// The strip depends on the ray alone and can be shared, but alpha depends on a beam's age, so two
// beams with one material would fade together.
TEST_F(Beams, OneRayKeySharesOneStripAndEveryBeamHasItsOwnMaterial) {
    app.send(rail());
    app.send(rail());
    app.send(SpawnBeam{"wide", std::nullopt, std::nullopt, {0, 0, 0}, {0, 0, -5}});
    app.step();
    std::vector<ecs::Entity> rails, wides;
    // Beams are sorted by name, so the first checks do not depend on the order in which the query
    // lists them.
    for (const ecs::Entity beam : app.beams()) (app.world().get<ecs::Name>(beam)->value == "beam rail" ? rails : wides).push_back(beam);
    ASSERT_EQ(rails.size(), 2u);
    ASSERT_EQ(wides.size(), 1u);
    auto strip = [&](ecs::Entity e) { return app.world().get<assets::Mesh3d>(e)->handle; };
    EXPECT_EQ(strip(rails[0]), strip(rails[1]));
    EXPECT_NE(strip(rails[0]), strip(wides[0]));
    EXPECT_NE(app.beam(rails[0]).material, app.beam(rails[1]).material);
    // A rail sent in a later frame must find the strip made earlier, so the sharing reaches beyond
    // one batch of messages.
    app.send(rail());
    app.step();
    EXPECT_EQ(strip(app.beams().back()), strip(rails[0]));
}

TEST_F(Beams, AnUnknownRaySpawnsNothing) {
    // Counted before the message, so a material created for a ray that is then not found would
    // show up as a difference.
    const std::size_t materials = app.material_count();
    app.send(SpawnBeam{"Weapon404", 1.0f, std::nullopt, {0, 0, 0}, {0, 0, -5}});
    app.step();
    EXPECT_TRUE(app.beams().empty());
    EXPECT_EQ(app.material_count(), materials);
}

TEST_F(Beams, ASpawnLogsItsRayAndEndsAtDebugLevel) {
    // The capture has to exist before the step, since the line is written when the message is
    // handled, not when it is sent.
    support::LogCapture log(spdlog::level::debug);
    app.send(rail({1, 2, 3}, {4, 5.5f, 6}));
    app.step();
    EXPECT_THAT(log.lines(), ::testing::Contains("debug beam rail [1, 2, 3] -> [4, 5.5, 6]"));
}

TEST_F(Beams, AlphaFallsLinearlyWithAgeUntilTheBeamGoes) {
    app.send(SpawnBeam{"rail", 1.0f, std::nullopt, {0, 0, -1}, {0, 0, -11}});
    // Steps of 0.125 s are exact in binary, so the ages add up without rounding. After seven
    // frames the age is 0.875 and the alpha 0.125; the eighth brings the age to the full life of
    // 1, and a beam whose age equals its life is removed.
    for (int frame = 1; frame < 8; ++frame) {
        app.step(0.125);
        const ecs::Entity beam = only_beam();
        EXPECT_FLOAT_EQ(app.beam(beam).age, 0.125f * frame);
        EXPECT_FLOAT_EQ(app.material(beam)->base_color.a, 1.0f - 0.125f * frame);
    }
    app.step(0.125);
    EXPECT_TRUE(app.beams().empty());
}

TEST_F(Beams, ALifeOfZeroLastsTheFloor) {
    app.send(SpawnBeam{"freeze", std::nullopt, std::nullopt, {0, 0, 0}, {0, 0, -5}});
    // The steps are much shorter than FRAME so that the floor can be seen: at 0.01 and 0.04 s the
    // beam is still there, and at 0.055 s it is gone.
    app.step(0.01);
    EXPECT_FLOAT_EQ(app.beam(only_beam()).life, MIN_LIFE);
    app.step(0.03);
    EXPECT_EQ(app.beams().size(), 1u);
    app.step(0.015);
    EXPECT_TRUE(app.beams().empty());
}

TEST_F(Beams, TheLaunchOptionGivesEveryBeamItsLife) {
    // The variable must be set before read_options runs, because the options are read once into a
    // resource and the systems use that copy.
    const support::EnvGuard life("TRWK_BEAM_LIFE", "2");
    app.world().insert_resource(launch::read_options(launch_option_rows()));
    app.send(SpawnBeam{"rail", 0.3f, std::nullopt, {0, 0, 0}, {0, 0, -5}});
    app.send(rail());
    app.step();
    // One beam brings 0.3 from its message and the other 0.5 from the ray file, so the 2 s
    // replaces both sources.
    for (const ecs::Entity beam : app.beams()) EXPECT_FLOAT_EQ(app.beam(beam).life, 2.0f);
    EXPECT_EQ(app.beams().size(), 2u);
}

// Text that does not parse counts as no option at all, so the message's 0.3 applies rather than
// zero or the floor.
TEST_F(Beams, ALaunchOptionThatIsNoNumberIsIgnored) {
    const support::EnvGuard life("TRWK_BEAM_LIFE", "long");
    app.world().insert_resource(launch::read_options(launch_option_rows()));
    app.send(SpawnBeam{"rail", 0.3f, std::nullopt, {0, 0, 0}, {0, 0, -5}});
    app.step();
    EXPECT_FLOAT_EQ(app.beam(only_beam()).life, 0.3f);
}

// Gives the world direction of one of the beam's local axes. Scale is left out, so the result
// stays a unit vector for the dot products.
glm::vec3 axis(const ecs::Transform& pose, glm::vec3 local) { return pose.rotation * local; }

TEST_F(Beams, ALongBeamIsScaledToItsLengthAndFacesTheCameraFromEverySide) {
    const glm::vec3 from{0, 1, -1}, to{0, 1, -31};
    app.send(SpawnBeam{"rail", 10.0f, std::nullopt, from, to});
    // The eyes stand near the start, off to one side, beyond the far end and above. The life of 10
    // s keeps the same beam alive through the four steps, so its pose must be worked out again
    // whenever the camera moves.
    for (const glm::vec3 eye : {glm::vec3(0, 1.7f, 0), glm::vec3(8, 1.7f, -15), glm::vec3(-6, 0, -40), glm::vec3(0, 20, -16)}) {
        app.move_camera(eye, {0, 1, -16});
        app.step();
        const ecs::Transform& pose = app.pose(only_beam());
        EXPECT_EQ(pose.translation, from);
        EXPECT_NEAR(pose.scale.z, 30.0f, EPS);
        // X and Y stay at 1 because the width is already in the mesh; scaling them as well would
        // apply it twice.
        EXPECT_EQ(glm::vec2(pose.scale), glm::vec2(1.0f));
        // +Z runs along the beam; the strip's width (X) is across the line of sight, so its face (Y) is seen.
        const glm::vec3 sight = glm::normalize(eye - from);
        EXPECT_NEAR(glm::dot(axis(pose, {0, 0, 1}), glm::vec3(0, 0, -1)), 1.0f, EPS);
        EXPECT_NEAR(glm::dot(axis(pose, {1, 0, 0}), sight), 0.0f, EPS);
        // Removes the part of the line of sight that runs along the beam; what remains is the
        // direction the face should point. Either sign is accepted because the material is double
        // sided.
        const glm::vec3 across = sight - glm::dot(sight, glm::vec3(0, 0, -1)) * glm::vec3(0, 0, -1);
        EXPECT_NEAR(std::abs(glm::dot(axis(pose, {0, 1, 0}), glm::normalize(across))), 1.0f, EPS);
    }
}

// The eye at z 5 lies on the beam's own line, so the line of sight and the beam are parallel and
// their cross product is zero. Normalising that would give NaN; the pose must fall back to the X
// axis for the width.
TEST_F(Beams, ABeamSeenAlongItsLineStillGetsAnAxisAcross) {
    const auto pose = beam_pose({0, 0, -1}, {0, 0, -11}, {0, 0, 5});
    ASSERT_TRUE(pose);
    EXPECT_NEAR(glm::dot(axis(*pose, {1, 0, 0}), glm::vec3(1, 0, 0)), 1.0f, EPS);
    EXPECT_NEAR(pose->scale.z, 10.0f, EPS);
}

// With no length there is no direction to turn the strip to, so pose and alpha stay as they were
// at the spawn. The age still counts: the beam is there at 0.1, 0.2 and 0.3 s and gone at 0.4 s,
// past its life of 0.35 s.
TEST_F(Beams, ABeamWhoseEndsCoincideKeepsItsSpawnPoseAndFullAlphaUntilItGoes) {
    app.send(SpawnBeam{"rail", 0.35f, std::nullopt, {2, 3, 4}, {2, 3, 4}});
    for (int frame = 0; frame < 3; ++frame) {
        app.step();
        const ecs::Entity beam = only_beam();
        EXPECT_EQ(app.pose(beam), (ecs::Transform{glm::vec3(2, 3, 4)}));
        EXPECT_EQ(app.material(beam)->base_color.a, 1.0f);
    }
    app.step();
    EXPECT_TRUE(app.beams().empty());
}

// Spawning does not need a camera, so the beam appears at its start with the default rotation and
// scale. Ageing waits for exactly one camera: two steps with none, then one with two, leave the
// age at 0.
TEST_F(Beams, WithoutExactlyOnePlayerCameraBeamsNeitherAgeNorMove) {
    app.send(rail());
    app.world().despawn(app.camera());
    app.step();
    app.step();
    const ecs::Entity beam = only_beam();
    EXPECT_EQ(app.beam(beam).age, 0.0f);
    EXPECT_EQ(app.pose(beam), (ecs::Transform{glm::vec3(0, 0, -1)}));
    EXPECT_EQ(app.material(beam)->base_color.a, 1.0f);
    app.world().spawn(camera::PlayerCamera{}, ecs::Transform{}, ecs::GlobalTransform{});
    app.world().spawn(camera::PlayerCamera{}, ecs::Transform{}, ecs::GlobalTransform{});
    app.step();
    EXPECT_EQ(app.beam(beam).age, 0.0f);
}

TEST_F(Beams, AFollowingBeamTracksTheMovedCamera) {
    // The offset is in camera space, followed by the reach along the view. The ends given in the
    // message are replaced: from an eye at (0, 1.7, 0) the start is (0.25, 1.5, -0.5) and the end
    // lies 20 m ahead at (0, 1.7, -20).
    const BeamFollow follow{{0.25f, -0.2f, -0.5f}, 20.0f};
    app.move_camera({0, 1.7f, 0}, {0, 1.7f, -10});
    app.send(SpawnBeam{"rail", 5.0f, follow, {0, 0, 0}, {0, 0, -1}});
    app.step();
    const ecs::Entity beam = only_beam();
    auto expect_near = [](glm::vec3 actual, glm::vec3 expected) {
        EXPECT_LT(glm::length(actual - expected), 1e-4f) << actual.x << " " << actual.y << " " << actual.z;
    };
    expect_near(app.beam(beam).from, {0.25f, 1.5f, -0.5f});
    expect_near(app.beam(beam).to, {0, 1.7f, -20});
    // Turned to look along +X from elsewhere: the muzzle offset turns with the camera.
    app.move_camera({5, 1.7f, 3}, {15, 1.7f, 3});
    app.step();
    // Looking along +X, the camera's right is +Z. The offset therefore adds 0.5 to x and 0.25 to z
    // and takes 0.2 from y, which turns (5, 1.7, 3) into (5.5, 1.5, 3.25).
    expect_near(app.beam(beam).from, {5.5f, 1.5f, 3.25f});
    expect_near(app.beam(beam).to, {25, 1.7f, 3});
    expect_near(app.pose(beam).translation, {5.5f, 1.5f, 3.25f});
    EXPECT_NEAR(app.pose(beam).scale.z, glm::length(glm::vec3(25, 1.7f, 3) - glm::vec3(5.5f, 1.5f, 3.25f)), 1e-3f);
}

TEST_F(Beams, AHundredBeamsLeaveTheMaterialStoreAsItWas) {
    // A first rail is spawned and left to expire, so the shared strip is already in the mesh store
    // when the sizes are taken. Without it the mesh count would grow by one later.
    app.send(rail());
    app.step();  // the rail's strip is made once
    app.step(0.25);
    app.step(0.25);
    ASSERT_TRUE(app.beams().empty());
    const std::size_t materials = app.material_count();
    const std::size_t meshes = app.world().resource<assets::Assets<assets::Mesh>>().size();
    for (int i = 0; i < 100; ++i) app.send(rail({0, 0, static_cast<float>(-i)}, {0, 0, static_cast<float>(-i - 10)}));
    app.step();
    EXPECT_EQ(app.beams().size(), 100u);
    // One material per living beam, all of which must be released when the beams go. The ages run
    // 0.1, 0.35 and 0.6 s, so the second quarter-second step passes the 0.5 s life.
    EXPECT_EQ(app.material_count(), materials + 100);
    app.step(0.25);
    app.step(0.25);
    EXPECT_TRUE(app.beams().empty());
    EXPECT_EQ(app.material_count(), materials);
    EXPECT_EQ(app.world().resource<assets::Assets<assets::Mesh>>().size(), meshes);
}

class NoRays : public Beams {
protected:
    // The text stops in the middle of a record, so the file exists but cannot be parsed.
    NoRays() : Beams("{\"rail\": ") {}
};

TEST_F(NoRays, ABadFileGivesNoBeamsAtAll) {
    // The resource is still inserted, with an empty table, so a message sent later is handled as
    // an unknown ray.
    EXPECT_TRUE(app.world().resource<Rays>().defs.empty());
    app.send(rail());
    app.step();
    EXPECT_TRUE(app.beams().empty());
}

}  // namespace
}  // namespace beams::testing
