// The kill cam and the bot view on a headless app with walls of their own: the glide's middle and
// end, a wall pulling the camera in, a camera on its pivot keeping its rotation, and which bot the
// bot view shows from which side.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bots/tdm_bots_cameras.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"

namespace tdm_bots {
namespace {

// Seven of these steps make 0.35 s, half of the 0.7 s glide; eight more make 0.75 s, just past its
// end.
constexpr double FRAME = 0.05;
const glm::vec3 START{10.0f, 2.0f, 10.0f};  // the camera where the player died
const glm::vec3 KILLER_AT{0.0f, 0.0f, 0.0f};
const glm::vec3 KILLER_PIVOT = KILLER_AT + glm::vec3(0.0f, 1.0f, 0.0f);

// The tolerance holds for each axis alone, so the points may lie up to about 1.7 times as far
// apart.
void expect_near(glm::vec3 actual, glm::vec3 wanted, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, wanted.x, tolerance);
    EXPECT_NEAR(actual.y, wanted.y, tolerance);
    EXPECT_NEAR(actual.z, wanted.z, tolerance);
}

// Holds the world both cameras need but registers neither camera system. KillCamTest adds its own
// in the constructor, the bot view tests add theirs after setting the options, and without one the
// camera would stay at START.
class Cameras : public testing::Test {
protected:
    Cameras() {
        app.add_plugin(physics::PhysicsPlugin{});
        world.insert_resource(player::PlayerState{});
        world.insert_resource(TdmScores{});
        const ecs::Transform eye{START};
        camera = world.spawn(eye, ecs::GlobalTransform{eye.matrix()}, camera::PlayerCamera{});
        player = world.spawn(ecs::Transform{START - glm::vec3(0.0f, 1.0f, 0.0f)}, player::Player{});
    }
    ecs::Entity bot(glm::vec3 at, float yaw, float health = player::FULL_HEALTH) {
        PlayerBot brain;
        brain.yaw = yaw;
        BotVitals vitals;
        vitals.health = health;
        return world.spawn(ecs::Transform{at}, std::move(brain), vitals);
    }
    // A wall whose face toward -z lies at z = face.
    void wall(float face) {
        // The box is 0.5 deep to each side of its centre, so moving the centre back by 0.5 puts
        // the near face at the given z: wall(3.0f) is centred at 3.5 and fills z from 3 to 4.
        const ecs::Transform place{glm::vec3(0.0f, 0.0f, face + 0.5f)};
        world.spawn(place, ecs::GlobalTransform{place.matrix()}, physics::Collider{physics::Box{glm::vec3(20.0f, 20.0f, 0.5f)}});
    }
    // A death takes both values: zero health and the bot to look at. The glide is timed from the
    // first frame after this call.
    void killed_by(ecs::Entity killer) {
        world.resource_mut<player::PlayerState>().health = 0.0f;
        world.resource_mut<TdmScores>().last_attacker = killer;
    }
    void frames(int count, double delta = FRAME) {
        for (int i = 0; i < count; ++i) app.update(delta);
    }
    const ecs::Transform& view() { return world.component<ecs::Transform>(camera); }

    // The app must be declared before the world, since members are initialised in this order and
    // the reference is taken from the app.
    app::App app = app::App::headless();
    ecs::World& world = app.world();
    ecs::Entity camera;
    ecs::Entity player;
};

class KillCamTest : public Cameras {
protected:
    // The camera moves after the frame's transform propagation, so the global transform has to be
    // written along with the local one for the new pose to show in the same frame.
    KillCamTest() { app.add_systems(app::PostUpdate, ecs::configure(ecs::sys<kill_cam>).after(ecs::TransformPropagate{})); }
};

TEST_F(KillCamTest, HalfwayAtHalfTheGlideAndFiveMetresFromTheKillerAtItsEnd) {
    killed_by(bot(KILLER_AT, 0.0f));
    // The direction is a unit vector rising at 15 degrees, so at five metres the camera ends about
    // 1.29 m above the pivot.
    const glm::vec3 target = KILLER_PIVOT + kill_cam_direction(0.0f) * KILL_CAM_DISTANCE;
    frames(7);  // 0.35 s
    expect_near(view().translation, (START + target) * 0.5f);
    frames(8);  // past 0.7 s
    expect_near(view().translation, target);
    EXPECT_NEAR(glm::distance(view().translation, KILLER_PIVOT), KILL_CAM_DISTANCE, 1e-4f);
    // Drawn as placed: the global transform is the new pose.
    EXPECT_EQ(world.component<ecs::GlobalTransform>(camera).matrix, view().matrix());
    // It looks at the killer, 2 degrees above it.
    const glm::vec3 forward = view().rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    // The clamp keeps a dot product rounded to just over 1 from turning acos into NaN. The angle
    // has no sign, so comparing the heights afterwards is what tells above from below.
    const glm::vec3 toward = glm::normalize(KILLER_PIVOT - view().translation);
    EXPECT_NEAR(std::acos(std::clamp(glm::dot(forward, toward), -1.0f, 1.0f)), glm::radians(2.0f), 1e-3f);
    EXPECT_GT(forward.y, toward.y);
}

TEST_F(KillCamTest, AWallBetweenTheKillerAndTheCameraPullsItIn) {
    const glm::vec3 direction = kill_cam_direction(0.0f);
    // The wall lies on the +z side, so a direction pointing the other way would never meet it and
    // the distance below would mean nothing.
    ASSERT_GT(direction.z, 0.5f);  // the camera stands toward +z of a killer facing +z
    wall(3.0f);
    killed_by(bot(KILLER_AT, 0.0f));
    frames(20);
    // From z = 0 the line gains direction.z per metre, so it meets the face after 3 / direction.z
    // metres. The gap is then taken off along that line, not square to the wall.
    const float hit = (3.0f - KILLER_PIVOT.z) / direction.z;
    EXPECT_NEAR(glm::distance(view().translation, KILLER_PIVOT), hit - KILL_CAM_WALL_GAP, 1e-3f);
}

TEST_F(KillCamTest, AWallRightBehindTheKillerLeavesTheCameraAtItsNearest) {
    // With direction.z above 0.5 the line meets this wall in under a metre, so the lower limit
    // decides the distance, not the wall.
    wall(0.5f);
    killed_by(bot(KILLER_AT, 0.0f));
    frames(20);
    EXPECT_NEAR(glm::distance(view().translation, KILLER_PIVOT), KILL_CAM_MIN_DISTANCE, 1e-3f);
}

TEST_F(KillCamTest, ACameraStandingOnItsPivotKeepsItsRotation) {
    // No player and no killer: the pivot is the camera's own spot, and no time passes.
    world.despawn(player);
    const glm::quat turned = glm::angleAxis(0.7f, glm::vec3(0.0f, 1.0f, 0.0f));
    world.get_mut<ecs::Transform>(camera)->rotation = turned;
    // Health is set directly, not through killed_by, so that no attacker is recorded. On its pivot
    // the camera has a look direction of zero length, which can't be normalised; the exact
    // comparison below demands an untouched rotation.
    world.resource_mut<player::PlayerState>().health = 0.0f;
    frames(1, 0.0);
    expect_near(view().translation, START);
    EXPECT_EQ(view().rotation, turned);
}

TEST_F(KillCamTest, FollowsALivingKillerAndStaysWhereADeadOneFell) {
    const ecs::Entity killer = bot(KILLER_AT, 0.0f);
    killed_by(killer);
    frames(20);
    const glm::vec3 moved{4.0f, 0.0f, -6.0f};
    // One second has passed and the glide is over, so a single frame must carry the camera the
    // whole way to the new place.
    world.get_mut<ecs::Transform>(killer)->translation = moved;
    frames(1);
    expect_near(view().translation, moved + glm::vec3(0.0f, 1.0f, 0.0f) + kill_cam_direction(0.0f) * KILL_CAM_DISTANCE);
    world.get_mut<BotVitals>(killer)->health = 0.0f;
    // The body is moved after its death and before the next frame; a camera still reading its
    // transform would jump back to the origin.
    world.get_mut<ecs::Transform>(killer)->translation = KILLER_AT;
    frames(1);
    expect_near(view().translation, moved + glm::vec3(0.0f, 1.0f, 0.0f) + kill_cam_direction(0.0f) * KILL_CAM_DISTANCE);
}

TEST(KillCamBlend, EasesInAndOut) {
    EXPECT_EQ(kill_cam_blend(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(kill_cam_blend(0.35f), 0.5f);
    EXPECT_EQ(kill_cam_blend(0.7f), 1.0f);
    EXPECT_EQ(kill_cam_blend(3.0f), 1.0f);
    EXPECT_NEAR(glm::length(kill_cam_direction(1.3f)), 1.0f, 1e-6f);
    EXPECT_NEAR(kill_cam_direction(1.3f).y, std::sin(glm::radians(15.0f)), 1e-6f);
}

struct ViewText {
    std::string text;
    BotView view;
};

TEST(BotViewText, ReadsTheIndexAndTheAngle) {
    // Index and angle fall back to 0 separately: "x,180" keeps its angle and "1,abc" its index. A
    // sign is accepted but a negative or oversized index is not, a space after the number spoils
    // it, and a third field is ignored.
    const ViewText cases[] = {
        {"0", {0, 0.0f}},      {"3", {3, 0.0f}},        {"+2", {2, 0.0f}},      {"", {0, 0.0f}},
        {"+", {0, 0.0f}},      {"-1", {0, 0.0f}},       {"x", {0, 0.0f}},       {"99999999999", {0, 0.0f}},
        {"2,90", {2, 90.0f}},  {"2,90,7", {2, 90.0f}},  {"x,180", {0, 180.0f}}, {"1,", {1, 0.0f}},
        {"1,abc", {1, 0.0f}},  {"1,nan", {1, 0.0f}},    {"1,-45.5", {1, -45.5f}}, {"1 ,90", {0, 90.0f}},
    };
    for (const ViewText& c : cases) EXPECT_EQ(parse_bot_view(c.text), c.view) << '"' << c.text << '"';
}

// Which of four bots lives, the variable, and the bot (by spawn order) it shows with its angle;
// none: the camera stays where it was.
struct BotViewCase {
    std::string name;
    std::vector<bool> living;
    std::string value;
    // Indexes all the spawned bots, dead ones included, whereas the number in value counts only
    // the living.
    std::optional<std::size_t> shown;
    float degrees = 0.0f;
};

// Cameras is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BotViewTest : public Cameras, public testing::WithParamInterface<BotViewCase> {};

TEST_P(BotViewTest, ShowsTheChosenLivingBotOrNothing) {
    const BotViewCase& c = GetParam();
    TdmBotOptions options;
    options.bot_view = c.value;
    world.insert_resource(options);
    app.add_systems(app::PostUpdate, ecs::configure(ecs::sys<bot_view_camera>).after(ecs::TransformPropagate{}));
    std::vector<ecs::Entity> bots;
    // Each bot gets its own place and heading, so showing the wrong one fails on position as well
    // as on angle.
    for (std::size_t i = 0; i < c.living.size(); ++i)
        bots.push_back(bot(glm::vec3(6.0f * static_cast<float>(i), 0.0f, -20.0f), 0.5f * static_cast<float>(i),
                           c.living[i] ? player::FULL_HEALTH : 0.0f));
    frames(1);
    if (!c.shown) {
        expect_near(view().translation, START);
        return;
    }
    const glm::vec3 pivot = world.component<ecs::Transform>(bots[*c.shown]).translation + glm::vec3(0.0f, 1.0f, 0.0f);
    // The angle is added to the bot's own yaw: 0 looks at its face, 180 at its back. For bot 1 at
    // yaw 0.5 and 180 degrees, side is about (-0.48, 0, -0.88).
    const float yaw = world.component<PlayerBot>(bots[*c.shown]).yaw + glm::radians(c.degrees);
    const glm::vec3 side{std::sin(yaw), 0.0f, std::cos(yaw)};
    expect_near(view().translation, pivot + side * BOT_VIEW_DISTANCE + glm::vec3(0.0f, BOT_VIEW_RISE, 0.0f));
    const glm::vec3 forward = view().rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    expect_near(forward, glm::normalize(pivot - view().translation));
    EXPECT_EQ(world.component<ecs::GlobalTransform>(camera).matrix, view().matrix());
}

// With bots 1 and 3 alive, "1" means the second living one, bot 3. A number past the living
// neither wraps round nor falls back to a dead bot.
INSTANTIATE_TEST_SUITE_P(
    Cases, BotViewTest,
    testing::Values(BotViewCase{"FirstLiving", {true, true, true, true}, "0", 0},
                    BotViewCase{"FourthLiving", {true, true, true, true}, "3", 3},
                    BotViewCase{"DeadOnesAreNotCounted", {false, true, false, true}, "1", 3},
                    BotViewCase{"PastTheLivingShowsNothing", {true, true, true, true}, "4", std::nullopt},
                    BotViewCase{"PastTheLivingWhileLaterOnesAreDead", {true, true, false, false}, "2", std::nullopt},
                    BotViewCase{"NoNumberIsTheFirst", {true, true}, "", 0},
                    BotViewCase{"FromItsSide", {true, true, true}, "2,90", 2, 90.0f},
                    BotViewCase{"FromBehind", {true, true}, "1,180", 1, 180.0f}),
    support::CaseName{});

TEST_F(Cameras, TheBotViewIsPulledInFrontOfAWall) {
    TdmBotOptions options;
    options.bot_view = "0";
    world.insert_resource(options);
    app.add_systems(app::PostUpdate, ecs::configure(ecs::sys<bot_view_camera>).after(ecs::TransformPropagate{}));
    wall(2.0f);
    bot(KILLER_AT, 0.0f);  // facing the wall, so the camera in front of it meets the wall
    // One frame is enough, as the bot view takes its place at once without a glide.
    frames(1);
    const glm::vec3 offset{0.0f, BOT_VIEW_RISE, BOT_VIEW_DISTANCE};
    // The line to the camera slopes upward, so it runs a little more than 2 m before reaching the
    // wall 2 m ahead.
    const float hit = 2.0f / glm::normalize(offset).z;
    EXPECT_NEAR(glm::distance(view().translation, KILLER_PIVOT), hit - BOT_VIEW_WALL_GAP, 1e-3f);
}

}  // namespace
}  // namespace tdm_bots
