// The armory preview: its camera's switch, the drag, the shooting demo and the clip playback,
// headless on small worlds of their own.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/app.hpp"
#include "frontend/armory.hpp"
#include "frontend/armory_preview.hpp"
#include "frontend/armory_preview_options.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"

namespace armory_preview {
namespace {

// ---- the camera's switch -------------------------------------------------------------------------

struct CameraCase {
    std::string name;
    std::vector<bool> armories;  // each armory screen's inherited visibility
    // In four of the five cases this is the opposite of the expected value, so the system has to
    // write the flag to pass.
    bool camera_before;
    bool camera_after;
};

class PreviewCameraSwitch : public ::testing::TestWithParam<CameraCase> {};

TEST_P(PreviewCameraSwitch, IsActiveExactlyWhileAnArmoryShows) {
    auto app = app::App::headless();
    app.add_systems(app::Update, ecs::sys<sync_preview_camera>);
    // Visibility is set directly on each armory, since it is the only thing about the screen that
    // matters here.
    for (const bool shown : GetParam().armories) app.world().spawn(armory::Armory{}, ecs::InheritedVisibility{shown});
    render::Camera camera;
    camera.active = GetParam().camera_before;
    const auto preview = app.world().spawn(PreviewCamera{}, camera);
    // A camera without the PreviewCamera marker, as the lobby has one.
    const auto lobby = app.world().spawn(render::Camera{});
    app.update(1.0 / 60.0);
    EXPECT_EQ(app.world().component<render::Camera>(preview).active, GetParam().camera_after);
    EXPECT_TRUE(app.world().component<render::Camera>(lobby).active) << "only preview cameras switch";
}

// An empty list has to switch the camera off, and with two armories a hidden first one must not
// hide the shown second one from the search.
INSTANTIATE_TEST_SUITE_P(
    ArmoryPreview, PreviewCameraSwitch,
    ::testing::Values(CameraCase{"NoArmoryTurnsItOff", {}, true, false}, CameraCase{"HiddenArmory", {false}, true, false},
                      CameraCase{"ShownArmoryTurnsItOn", {true}, false, true},
                      CameraCase{"OneOfTwoShown", {false, true}, false, true},
                      CameraCase{"StaysOn", {true}, true, true}),
    support::CaseName{});

// The flag is written only when it changes, so a steady armory leaves the camera unmarked.
TEST(ArmoryPreview, TheCameraIsMarkedChangedOnlyWhenItSwitches) {
    auto app = app::App::headless();
    int changes = 0;
    // The chain runs the counter after the switch within the same frame, so it sees a mark made in
    // that frame.
    app.add_systems(app::Update,
                    ecs::chain(ecs::sys<sync_preview_camera>,
                               [&](ecs::Query<ecs::Entity, ecs::Changed<render::Camera>, ecs::With<PreviewCamera>> changed) {
                                   changes += static_cast<int>(changed.count());
                               }));
    const auto screen = app.world().spawn(armory::Armory{}, ecs::InheritedVisibility{true});
    const auto camera = app.world().spawn(PreviewCamera{}, render::Camera{});
    app.update(1.0 / 60.0);
    // The first frame also counts the camera as changed because it was just spawned, so counting
    // starts after it.
    changes = 0;
    app.update(1.0 / 60.0);
    app.update(1.0 / 60.0);
    EXPECT_EQ(changes, 0);
    // Hiding the screen must mark the camera in the very next frame, and once only.
    app.world().get_mut<ecs::InheritedVisibility>(screen)->visible = false;
    app.update(1.0 / 60.0);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(app.world().component<render::Camera>(camera).active);
}

// ---- drag to turn ---------------------------------------------------------------------------------

struct NoWindow : app::WindowFacade {
    // The drag system can call these on a headless app; each call is simply dropped.
    void set_title(std::string_view) override {}
    void set_cursor_visible(bool) override {}
    void set_cursor_grabbed(bool) override {}
};

// Feeds mouse events to the drag system alone, one frame at a time. The camera starts active and
// the character unturned, so the yaw a test reads comes only from its own events.
struct DragApp {
    app::App app = app::App::headless();
    ecs::Entity camera;
    ecs::Entity character;

    DragApp() {
        app.add_plugin(window::InputPlugin{});
        // In this window the region that starts a drag runs from 750 to 950 across and from 50 to
        // 275 down, so 850, 150 lies inside and 300, 150 outside.
        app.insert_resource(window::WindowSize{1000, 500});
        app.insert_resource(app::Windows{{std::make_shared<NoWindow>()}});
        app.add_systems(app::Update, ecs::sys<rotate_preview_by_drag>);
        camera = app.world().spawn(PreviewCamera{}, render::Camera{});
        character = app.world().spawn(PreviewChar{}, ecs::Transform{});
    }
    void frame(std::vector<window::InputEvent> events) {
        // Replaces what is pending, so a frame sees just the events given for it.
        app.world().resource_mut<window::PendingInput>().events = std::move(events);
        app.update(1.0 / 60.0);
    }
    void press_at(float x, float y) {
        // The cursor event comes first so that the press is judged at the new position.
        frame({window::CursorEvent{x, y, true}, window::ButtonEvent{window::MouseButton{}, true}});
    }
    // Only relative motion is sent and the cursor stays put, because the turn follows the motion
    // and not the position.
    void move(float dx) { frame({window::MotionEvent{dx, 0.0f}}); }
    void release() { frame({window::ButtonEvent{window::MouseButton{}, false}}); }
    float yaw() {
        const glm::quat q = app.world().component<ecs::Transform>(character).rotation;
        // Right for rotations about Y alone, and only up to a full turn either way: 7 radians
        // would read as 7 - 4π, about -5.57. Longer drags are checked with side() instead.
        return 2.0f * std::atan2(q.y, q.w);
    }
    // Where the character's +X points now.
    glm::vec3 side() { return app.world().component<ecs::Transform>(character).rotation * glm::vec3(1.0f, 0.0f, 0.0f); }
};

struct RegionCase {
    std::string name;
    float x, y;  // fractions of the window
    bool starts;
};

class DragRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(DragRegion, StartsOnlyStrictlyInsideTheUpperPicture) {
    const glm::vec2 size{1000.0f, 500.0f};
    // The fractions become window units here: 0.85 and 0.3 turn into 850 and 150.
    const window::CursorPosition cursor{GetParam().x * size.x, GetParam().y * size.y, true};
    EXPECT_EQ(starts_drag(cursor, size), GetParam().starts);
}

// Each edge case puts one coordinate exactly on a limit and keeps the other inside, so a
// comparison that included the limit would fail just that case.
INSTANTIATE_TEST_SUITE_P(ArmoryPreview, DragRegion,
                         ::testing::Values(RegionCase{"Inside", 0.85f, 0.3f, true}, RegionCase{"LeftEdge", 0.75f, 0.3f, false},
                                           RegionCase{"RightEdge", 0.95f, 0.3f, false}, RegionCase{"TopEdge", 0.85f, 0.1f, false},
                                           RegionCase{"BottomEdge", 0.85f, 0.55f, false},
                                           RegionCase{"OnTheGrid", 0.3f, 0.3f, false},
                                           RegionCase{"LowerPicture", 0.85f, 0.7f, false}),
                         support::CaseName{});

TEST(ArmoryPreview, ADragInsideTurnsOneRadianPerHundredUnitsWithoutLimit) {
    DragApp drag;
    drag.press_at(850.0f, 150.0f);
    // 100 units at a hundredth of a radian each make 1 radian.
    drag.move(100.0f);
    EXPECT_NEAR(drag.yaw(), 1.0f, 1e-5f);
    for (int i = 0; i < 6; ++i) drag.move(100.0f);
    // Seven radians, past a full turn: +X turned counter-clockwise seen from above.
    const glm::vec3 side = drag.side();
    // A turn by an angle a about Y takes +X to (cos a, 0, -sin a). A turn stopped at a half or
    // full circle would point elsewhere.
    EXPECT_NEAR(side.x, std::cos(7.0f), 1e-4f);
    EXPECT_NEAR(side.z, -std::sin(7.0f), 1e-4f);
}

TEST(ArmoryPreview, APressOutsideThePictureNeverTurns) {
    DragApp drag;
    drag.press_at(300.0f, 150.0f);
    drag.move(100.0f);
    // The cursor now enters the picture with the button still down. Only the position at the press
    // decides, so this must not begin a drag.
    drag.frame({window::CursorEvent{850.0f, 150.0f, true}, window::MotionEvent{100.0f, 0.0f}});
    EXPECT_EQ(drag.app.world().component<ecs::Transform>(drag.character).rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Without the release the next press would not be a new one.
    drag.release();
    drag.press_at(850.0f, 150.0f);
    drag.move(-50.0f);
    EXPECT_NEAR(drag.yaw(), -0.5f, 1e-5f) << "a new press inside starts a drag";
}

TEST(ArmoryPreview, AHiddenArmoryEndsTheDragAndDiscardsTheMotion) {
    DragApp drag;
    drag.press_at(850.0f, 150.0f);
    // The drag system takes an inactive preview camera for a hidden armory. Nothing in this app
    // switches the camera, so the test does it by hand.
    drag.app.world().get_mut<render::Camera>(drag.camera)->active = false;
    // This motion must be dropped, not saved up and applied once the camera is active again.
    drag.move(100.0f);
    drag.app.world().get_mut<render::Camera>(drag.camera)->active = true;
    drag.move(100.0f);
    EXPECT_EQ(drag.yaw(), 0.0f) << "the button is still held, but the drag ended";
}

// ---- the shooting demo -----------------------------------------------------------------------------

Profile clip_of(float length) { return Profile{length, 10.0f, {}}; }

// A frame of the demo: its state after the step and whether it shot.
struct DemoApp {
    // Runs the shooting system on one weapon. The counting lambda keeps a pointer to this object,
    // so it has to stay where it was constructed.
    app::App app = app::App::headless();
    ecs::Entity weapon;
    int bursts = 0;

    explicit DemoApp(HeldWeapon held, bool hold_shoot = true) {
        app.add_plugin(window::InputPlugin{});
        PreviewOptions options;
        options.hold_shoot = hold_shoot;
        app.insert_resource(options).insert_resource(PreviewShoot{});
        app.add_message<particles::Burst>();
        // A full magazine, whatever the caller set. This must come before the weapon is moved into
        // the world.
        held.ammo = held.clip_size;
        weapon = app.world().spawn(std::move(held));
        // Counts the bursts, each of which must name the weapon.
        app.add_systems(app::Update, ecs::chain(ecs::sys<preview_shoot>, [this](ecs::MessageReader<particles::Burst> read) {
                            // The reader runs after preview_shoot in the same frame, so a shot's
                            // burst is counted in the frame that fired it.
                            for (const particles::Burst& burst : read.read()) {
                                EXPECT_EQ(burst.target, weapon);
                                ++bursts;
                            }
                        }));
    }
    const HeldWeapon& held() { return app.world().component<HeldWeapon>(weapon); }
    void frame(double dt) { app.update(dt); }
};

TEST(ArmoryPreview, HoldShootFiresAlternatingShotsWithABurstEachAndReloadsByTheThirds) {
    HeldWeapon held;
    held.clip_size = 3;  // reloads after 1 shot in the first two magazines, then after 3
    // The two numbered shoot clips are what makes the shots alternate.
    held.clips = {{"Idle", clip_of(1.0f)}, {"Shoot1", clip_of(0.2f)}, {"Shoot2", clip_of(0.2f)}, {"Reload", clip_of(0.5f)}};
    DemoApp demo(std::move(held));
    std::vector<std::string> events;  // "Shoot1", "Shoot2" or "reload", in order
    PreviewDemoState last = demo.held().state;
    // The run ends at nine events, with 400 frames of 0.05 s as a limit so that a stuck demo fails
    // instead of hanging.
    for (int frame = 0; frame < 400 && events.size() < 9; ++frame) {
        const int before = demo.bursts;
        demo.frame(0.05);
        const PreviewDemoState now = demo.held().state;
        // Holding has to renew the request in each frame, reloads included.
        EXPECT_TRUE(demo.app.world().resource<PreviewShoot>().shoot);
        // The timer is exactly 0 only in the frame that fires, which tells a new shot from one
        // still playing.
        if (now.tag == DemoTag::Shooting && now.timer == 0.0f) events.push_back(std::string(shot_clip_name(now.clip)));
        // A reload lasts several frames, so only the step into it counts.
        if (now.tag == DemoTag::Reloading && last.tag != DemoTag::Reloading) events.push_back("reload");
        // One burst in a frame that fires and none in any other.
        EXPECT_EQ(demo.bursts - before, now.tag == DemoTag::Shooting && now.timer == 0.0f ? 1 : 0) << "frame " << frame;
        last = now;
    }
    // Shots alternate across reloads, without starting over at Shoot1: six shots go 1, 2, 1, 2, 1,
    // 2, with reloads after the first, the second and the fifth.
    const std::vector<std::string> expected{"Shoot1", "reload", "Shoot2", "reload", "Shoot1",
                                            "Shoot2", "Shoot1", "reload", "Shoot2"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(demo.bursts, 6);
    EXPECT_EQ(demo.held().reloads, 3);
}

struct StepCase {
    std::string name;
    std::vector<std::string> clips;  // names, each 0.2 s long
    // With 0 the cases below shoot without a reload between.
    std::int32_t clip_size;
    std::vector<DemoTag> tags;  // the state after each 0.04 s frame while shooting
};

class DemoSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(DemoSteps, FollowTheStateMachine) {
    HeldWeapon held;
    held.clip_size = GetParam().clip_size;
    held.ammo = held.clip_size;
    for (const std::string& name : GetParam().clips) held.clips[name] = clip_of(0.2f);
    std::vector<DemoTag> tags;
    for (std::size_t i = 0; i < GetParam().tags.size(); ++i) {
        // The state machine is stepped directly, without an app, so each tag belongs to exactly
        // one step of 0.04 s.
        step_demo(held, true, 0.04f);
        tags.push_back(held.state.tag);
    }
    EXPECT_EQ(tags, GetParam().tags);
}

using T = DemoTag;
// The blend case: one step after the click is 0.04 s, short of 0.05, and the second passes it. The
// magazine case: a 0.3 s reload shows as eight Reloading tags, since 7 steps after its start make
// 0.28 s and the next one ends it. Shooting means that a shot is due, not that it was fired, so a
// reload can follow it directly.
INSTANTIATE_TEST_SUITE_P(
    ArmoryPreview, DemoSteps,
    ::testing::Values(
        // Idle, a 0.05 s blend (two frames), then the first shot.
        StepCase{"BlendsIntoTheFirstShot", {"Idle", "Shoot"}, 0, {T::Starting, T::Starting, T::Shooting}},
        // Without an "Idle" clip the first shot is due on the next frame.
        StepCase{"NoIdleSkipsTheBlend", {"Shoot"}, 0, {T::Shooting, T::Shooting}},
        // A magazine of 1 reloads twice before its first shot (0.3 s each at the least).
        StepCase{"AMagazineOfOneReloadsFirst", {}, 1,
                 {T::Shooting, T::Reloading, T::Reloading, T::Reloading, T::Reloading, T::Reloading, T::Reloading, T::Reloading,
                  T::Reloading, T::Shooting, T::Reloading}}),
    support::CaseName{});

TEST(ArmoryPreview, AShortClickReturnsWithoutAShot) {
    HeldWeapon held;
    held.clips = {{"Idle", clip_of(1.0f)}, {"Shoot", clip_of(0.2f)}};
    step_demo(held, true, 0.02f);   // the click: Starting
    step_demo(held, false, 0.02f);  // released within the blend
    EXPECT_EQ(held.state.tag, DemoTag::Starting);
    // 0.02 + 0.04 s passes the 0.05 s blend. Reaching the end only makes the shot due, so this
    // step still reports nothing.
    EXPECT_EQ(step_demo(held, false, 0.04f), DemoEvent::None);  // the blend ends: the next shot is due
    // The due shot looks at the request again, finds it released and turns back instead of firing.
    EXPECT_EQ(step_demo(held, false, 0.01f), DemoEvent::None);
    EXPECT_EQ(held.state.tag, DemoTag::Returning);
    // One step of 0.31 s is enough to finish the way back to Idle.
    step_demo(held, false, 0.31f);
    EXPECT_EQ(held.state.tag, DemoTag::Idle);
    EXPECT_EQ(held.ammo, 0);
}

TEST(ArmoryPreview, WithoutTheButtonOrHoldShootTheRequestClears) {
    DemoApp demo(HeldWeapon{}, false);
    // The request is set by hand with no button down and hold_shoot off, so a single frame must
    // clear it.
    demo.app.world().resource_mut<PreviewShoot>().shoot = true;
    demo.frame(0.02);
    EXPECT_FALSE(demo.app.world().resource<PreviewShoot>().shoot);
}

// ---- clip sampling ------------------------------------------------------------------------------------

// A weapon whose clip "C" has one track bound to an entity of a world of its own.
struct SampledWeapon {
    // Declared before node, whose initializer spawns in it.
    ecs::World world;
    ecs::Entity node = world.spawn();
    HeldWeapon held;

    SampledWeapon(float length, float fps, Track track) {
        held.clips["C"] = Profile{length, fps, {std::move(track)}};
        // Each binding pairs an entity with the index of its track in the clip, here the only one.
        held.bindings["C"] = {{node, 0}};
    }
    PosePart at(float time, bool looping) const {
        const Pose pose = sample_preview_clip(held, "C", time, looping);
        // EXPECT and the empty part on the next line are used because ASSERT cannot leave a
        // function that returns a value.
        EXPECT_EQ(pose.size(), 1u);
        return pose.empty() ? PosePart{} : pose.front();
    }
};

struct SampleCase {
    std::string name;
    // May differ from the time the keys span; the keys themselves are spaced by the frame rate.
    float length;
    float time;
    bool looping;
    float x;  // the translation's x, keys 0, 1, 2 at 0, 0.5, 1 s
};

class ClipSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ClipSampling, WrapsHoldsAndInterpolates) {
    // At 2 keys a second, time 0.25 falls halfway between keys 0 and 1, giving x 0.5.
    SampledWeapon weapon(GetParam().length, 2.0f, Track{"n", {}, {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(2.0f, 0.0f, 0.0f)}, {}});
    const PosePart part = weapon.at(GetParam().time, GetParam().looping);
    ASSERT_TRUE(part.translation);
    EXPECT_NEAR(part.translation->x, GetParam().x, 1e-5f);
    // An empty optional and not an identity rotation, which would overwrite the node's own.
    EXPECT_FALSE(part.rotation) << "no rotation keys: the node keeps its own";
    EXPECT_FALSE(part.scale);
}

// Looping, 2.5 s in a 1 s clip leaves 0.5 s, which is key 1. At 4 s of a 5 s clip the key index
// would be 8, so the last key, 2, is held. A length of 0 needs its own path, because a remainder
// by 0 is not a number.
INSTANTIATE_TEST_SUITE_P(ArmoryPreview, ClipSampling,
                         ::testing::Values(SampleCase{"BetweenKeys", 1.0f, 0.25f, false, 0.5f},
                                           SampleCase{"LoopingWrapsByTheRemainder", 1.0f, 2.5f, true, 1.0f},
                                           SampleCase{"PastTheEndHoldsTheLastKey", 1.0f, 7.0f, false, 2.0f},
                                           SampleCase{"BeyondTheKeysHoldsTheLastOne", 5.0f, 4.0f, false, 2.0f},
                                           SampleCase{"BeforeTheStartIsTheFirstKey", 1.0f, -3.0f, false, 0.0f},
                                           SampleCase{"NoLengthSamplesTimeZero", 0.0f, 0.75f, true, 0.0f},
                                           SampleCase{"NegativeLengthSamplesTimeZero", -1.0f, 0.75f, false, 0.0f}),
                         support::CaseName{});

TEST(ArmoryPreview, RotationKeysOfOppositeSignTakeTheShorterArc) {
    const glm::quat q = glm::angleAxis(0.4f, glm::vec3(0.0f, 1.0f, 0.0f));
    // The dot product of these keys is -1. A plain mix would cancel to a zero quaternion halfway,
    // so one key has to be negated first.
    SampledWeapon weapon(1.0f, 1.0f, Track{"n", {q, -q}, {}, {}});
    const glm::quat half = *weapon.at(0.5f, false).rotation;
    // The absolute value accepts either sign, as both stand for the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(half, q)), 1.0f, 1e-5f) << "q and -q are one pose: no flip through the middle";
    const glm::quat a = glm::angleAxis(0.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat b = glm::angleAxis(1.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    // The second key is the 1 radian turn with its sign reversed; followed as written, the path
    // would go the other way around.
    SampledWeapon turning(1.0f, 1.0f, Track{"n", {a, -b}, {}, {}});
    const glm::quat mid = *turning.at(0.5f, false).rotation;
    // Twice the arccosine of |w| is the angle of the rotation. The minimum keeps rounding from
    // pushing the arccosine's argument above 1.
    EXPECT_NEAR(2.0f * std::acos(std::min(1.0f, std::abs(mid.w))), 0.5f, 1e-4f) << "halfway along the 1 rad arc, not the long way";
}

TEST(ArmoryPreview, ATrackWithRotationKeysOnlyLeavesTheRestOfTheNode) {
    ecs::World world;
    const ecs::Entity node = world.spawn(ecs::Transform{glm::vec3(1.0f, 2.0f, 3.0f), glm::quat(1, 0, 0, 0), glm::vec3(2.0f)});
    HeldWeapon held;
    held.clips[std::string(PROFILE_CLIP)] = Profile{1.0f, 1.0f, {Track{"n", {glm::angleAxis(0.3f, glm::vec3(1, 0, 0))}, {}, {}}}};
    held.bindings[std::string(PROFILE_CLIP)] = {{node, 0}};
    // The weapon is in its initial state and has just this clip, so the demo's pose is taken from
    // it.
    const Pose pose = demo_pose(held);
    ASSERT_EQ(pose.size(), 1u);
    EXPECT_TRUE(pose.front().rotation);
    // Parts without keys stay empty, so the node's translation and its scale of 2 are not replaced
    // by defaults.
    EXPECT_FALSE(pose.front().translation);
    EXPECT_FALSE(pose.front().scale);
}

TEST(ArmoryPreview, BlendingMovesSharedNodesAndGivesTheOthersWhole) {
    ecs::World world;
    const ecs::Entity shared = world.spawn();
    const ecs::Entity only_other = world.spawn();
    // The shared node appears twice on purpose, to show which part counts when a pose names a node
    // more than once.
    const Pose base{{shared, std::nullopt, glm::vec3(0.0f), std::nullopt}, {shared, std::nullopt, glm::vec3(2.0f), std::nullopt}};
    const Pose other{{shared, std::nullopt, glm::vec3(4.0f), std::nullopt}, {only_other, std::nullopt, glm::vec3(8.0f), std::nullopt}};
    const Pose blended = blend_poses(base, other, 0.25f);
    // The two base parts for the shared node merge into one, and the node found only in the other
    // pose is added.
    ASSERT_EQ(blended.size(), 2u);
    // 2 + (4 - 2) * 0.25 = 2.5; starting from the earlier part, 0, would give 1.
    EXPECT_EQ(blended[0].translation, glm::vec3(2.5f)) << "the later base part won, then a quarter toward 4";
    // A node the base lacks has nothing to blend from, so it gets 8 and not a quarter of it.
    EXPECT_EQ(blended[1].translation, glm::vec3(8.0f));
}

// ---- track paths ---------------------------------------------------------------------------------

struct PathCase {
    std::string name;
    std::string top;   // the inner node's child
    std::string path;  // resolved to the "Mag" node when found
    bool found;
};

class TrackPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(TrackPaths, ResolveBelowTheInnerNode) {
    auto app = app::App::headless();
    ecs::World& world = app.world();
    const ecs::Entity inner = world.spawn(ecs::Name{"Gun_inner"});
    const ecs::Entity top = world.spawn(ecs::Name{GetParam().top});
    const ecs::Entity gun = world.spawn(ecs::Name{"Gun"});
    const ecs::Entity mag = world.spawn(ecs::Name{"Mag"});
    // This builds the chain Gun_inner, top, Gun, Mag. The search starts at the inner node, whose
    // own name is in none of the paths.
    ecs::set_parent(world, top, inner);
    ecs::set_parent(world, gun, top);
    ecs::set_parent(world, mag, gun);
    std::optional<ecs::Entity> found;
    app.add_systems(app::Update, [&](Names names, ChildLinks children) {
        // The lookup takes system parameters, so it has to run inside a system; its result comes
        // out through the captured optional.
        found = resolve_track_path(inner, GetParam().path, names, children);
    });
    // A single frame without time passing runs the lookup once.
    app.update(0.0);
    EXPECT_EQ(found.has_value(), GetParam().found);
    // The extra test of found keeps a failed lookup from being dereferenced after the check above
    // has reported it.
    if (GetParam().found && found) {
        EXPECT_EQ(*found, mag);
    }
}

// Leading segments are forgiving: the top may have another name, and "Base" may be missing from
// the tree. The rest must match level by level, so "Barrel" fails, and the empty segment in
// "Root//Mag" is compared with "Gun" instead of being skipped.
INSTANTIATE_TEST_SUITE_P(ArmoryPreview, TrackPaths,
                         ::testing::Values(PathCase{"AsciiCaseIgnored", "root", "Root/Gun/Mag", true},
                                           PathCase{"TopUnderAnotherName", "Body", "Root/Gun/Mag", true},
                                           PathCase{"MissingLeadingLevels", "Root", "Base/Root/Gun/Mag", true},
                                           PathCase{"NoSuchNode", "Root", "Root/Gun/Barrel", false},
                                           PathCase{"AnEmptySegmentCounts", "Root", "Root//Mag", false}),
                         support::CaseName{});

}  // namespace
}  // namespace armory_preview
