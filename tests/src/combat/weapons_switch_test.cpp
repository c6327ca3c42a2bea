// Weapon switching and the view model: the selection rules, the pose, and switch_weapon with
// reload_weapon and drive_view_model_clips on a headless app stepped at a fixed 1/64 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/shot_world.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"

namespace weapons {
namespace {

// Checks which slot a key, the wheel or the soak switch selects, where the held weapon sits on
// screen, and which clip it plays. The selection, pose and clip-name rules are called as plain
// functions; the Switching fixture runs the real systems in a headless app, where a test sets
// input or loadout fields, steps frames and reads the ActiveLoadout and the spawned model back.
// Input has to be set before the step that should see it, because frames() clears it after an
// update. DemoViewModel adds real models, whose loading takes wall-clock time and must be waited
// for before their animations can be checked.
constexpr double STEP = 1.0 / 64.0;

// Takes zero-based slot indices, so 8 stands for the digit 9 key.
SwitchRequest pressing(std::initializer_list<std::size_t> selectors) {
    SwitchRequest request;
    for (const std::size_t k : selectors) request.pressed[k] = true;
    return request;
}
SwitchRequest wheel(float y) { return SwitchRequest{.wheel = y}; }
SwitchRequest soak() { return SwitchRequest{.soak = true}; }

struct TargetCase {
    std::string name;
    SwitchRequest request;
    std::size_t count;
    std::size_t current;
    std::size_t expected;
};

class SwitchTargets : public ::testing::TestWithParam<TargetCase> {};

TEST_P(SwitchTargets, PickTheSlot) {
    const TargetCase& c = GetParam();
    EXPECT_EQ(switch_target(c.request, c.count, c.current), c.expected);
}

// Selectors beyond the slot count are ignored before the highest is taken: with three slots, 1 and
// 5 together give 1. The wheel beats the digits and moves one slot however far it turned, so -2
// from slot 1 of three gives 2, not 0. Wheel up from the last of nine jumps to index 4 instead of
// 7.
INSTANTIATE_TEST_SUITE_P(
    Rules, SwitchTargets,
    ::testing::Values(TargetCase{"Digit9PicksTheNinthOfNine", pressing({8}), 9, 0, 8},
                      TargetCase{"Digit9DoesNothingWithEight", pressing({8}), 8, 2, 2},
                      TargetCase{"Slot5DoesNothingWithThree", pressing({4}), 3, 0, 0},
                      TargetCase{"Slot3PicksTheThirdOfThree", pressing({2}), 3, 0, 2},
                      TargetCase{"TwoSelectorsPickTheHigher", pressing({1, 3}), 9, 0, 3},
                      TargetCase{"APressedSelectorBeyondTheSlotsLosesToALowerOne", pressing({1, 5}), 3, 0, 1},
                      TargetCase{"NothingPressedKeepsTheSlot", SwitchRequest{}, 9, 7, 7},
                      TargetCase{"WheelDownFromTheNinthGoesToTheFirst", wheel(-1.0f), 9, 8, 0},
                      TargetCase{"WheelUpFromTheNinthGoesToTheFifth", wheel(1.0f), 9, 8, 4},
                      TargetCase{"WheelDownCyclesZeroToOne", wheel(-1.0f), 3, 0, 1},
                      TargetCase{"WheelDownCyclesOneToTwo", wheel(-1.0f), 3, 1, 2},
                      TargetCase{"WheelDownWrapsTwoToZero", wheel(-1.0f), 3, 2, 0},
                      TargetCase{"WheelUpWrapsZeroToTheLast", wheel(1.0f), 3, 0, 2},
                      TargetCase{"TheWheelWinsOverADigit", SwitchRequest{.pressed = {true}, .wheel = -2.0f}, 3, 1, 2},
                      TargetCase{"SoakGoesPastTheSixth", soak(), 9, 6, 7},
                      TargetCase{"SoakWrapsAfterTheNinth", soak(), 9, 8, 0}),
    support::CaseName{});

TEST(SoakTick, FiresInTheFrameThatCrossesAMultipleOfTwoAndAHalfSeconds) {
    EXPECT_TRUE(soak_tick(2.51, 0.02));
    EXPECT_TRUE(soak_tick(5.0, 0.02));
    EXPECT_FALSE(soak_tick(2.53, 0.02));
    EXPECT_FALSE(soak_tick(2.4, 0.02));
}

// Numbers outside the categories, here 0 and 7, still give a key, made of the prefix alone.
TEST(SwitchSound, KeysNameTheCategory) {
    EXPECT_EQ(switch_sound_key(1), "player/ChangeWeaponClip_Primary");
    EXPECT_EQ(switch_sound_key(6), "player/ChangeWeaponClip_Heavy");
    EXPECT_EQ(switch_sound_key(7), "player/ChangeWeaponClip_");
    EXPECT_EQ(switch_sound_key(0), "player/ChangeWeaponClip_");
}

void expect_near(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The gun position has +Z forward while the camera looks along -Z, so z changes sign and x and y
// stay.
TEST(ViewModelPose, RestsAtTheGunPositionMirroredAndFacesForward) {
    const ecs::Transform pose = view_model_pose({0.16f, -0.17f, 0.32f}, 0.0f);
    expect_near(pose.translation, {0.16f, -0.17f, -0.32f});
    expect_near(pose.rotation * glm::vec3(0, 0, 1), {0, 0, -1});  // the model's +Z turns to the camera's -Z
    EXPECT_EQ(pose.scale, glm::vec3(1.0f));
}

// The angle swings the position around the camera as well as turning the model: a gun 1 unit ahead
// moves to about (0, -0.643, -0.766), and its barrel points the same way.
TEST(ViewModelPose, RaisedFortyDegreesPointsTheBarrelDown) {
    const ecs::Transform pose = view_model_pose({0.0f, 0.0f, 1.0f}, 40.0f);
    const float a = glm::radians(40.0f);
    expect_near(pose.translation, {0.0f, -std::sin(a), -std::cos(a)});
    expect_near(pose.rotation * glm::vec3(0, 0, 1), {0.0f, -std::sin(a), -std::cos(a)});
}

// Node indices just count up from 1. Choosing a clip needs the names to be present, not a real
// animation graph.
ViewModelAnims anims_with(std::initializer_list<std::string> names) {
    ViewModelAnims anims;
    anim::AnimationNodeIndex node = 1;
    for (const std::string& name : names) anims.nodes.emplace(name, node++);
    return anims;
}
WeaponDef double_shot(bool value) {
    WeaponDef def;
    def.isDoubleShot = value;
    return def;
}

// Without a Shoot clip the barrels alternate even though the double-shot flag is off. Requests
// other than Shoot pass through unchanged.
TEST(ClipRequests, ShootAlternatesTheBarrelsOfAModelWithoutAShootClip) {
    const ViewModelAnims two = anims_with({"Idle", "Shoot1", "Shoot2"});
    EXPECT_EQ(resolve_clip_request("Shoot", two, double_shot(false), false), "Shoot1");
    EXPECT_EQ(resolve_clip_request("Shoot", two, double_shot(false), true), "Shoot2");
    EXPECT_EQ(resolve_clip_request("Reload", two, double_shot(false), true), "Reload");
}

// If Shoot exists, the flag decides. With the flag on and the second barrel due, the choice falls
// back from Shoot2 to Shoot1 and then to Shoot, so a model with fewer clips still gets one it has.
TEST(ClipRequests, ASingleShotWeaponKeepsItsShootClip) {
    const ViewModelAnims all = anims_with({"Shoot", "Shoot1", "Shoot2"});
    EXPECT_EQ(resolve_clip_request("Shoot", all, double_shot(false), true), "Shoot");
    EXPECT_EQ(resolve_clip_request("Shoot", all, double_shot(true), true), "Shoot2");
    EXPECT_EQ(resolve_clip_request("Shoot", anims_with({"Shoot1"}), double_shot(true), true), "Shoot1");
    EXPECT_EQ(resolve_clip_request("Shoot", anims_with({"Shoot"}), double_shot(true), true), "Shoot");
}

// switch_weapon, reload_weapon and drive_view_model_clips in this order, with a player camera;
// models load from `data` (an empty folder: every model spawns an empty root).
class Switching : public ::testing::Test {
protected:
    explicit Switching(std::filesystem::path data = {}) {
        app.add_plugin(assets::AssetsPlugin{data.empty() ? folder.path() : data, 1});
        app.add_plugin(gltf::gltf_plugin);
        support::add_shot_resources(app, false);
        world.insert_resource(window::MouseWheel{});
        const ecs::Transform eye{glm::vec3(0.0f, 1.5f, 0.0f)};
        camera = world.spawn(eye, ecs::GlobalTransform{eye.matrix()}, camera::PlayerCamera{});
        // The chain fixes the order within a frame: a switch is applied before the reload
        // advances, and the clips are driven last, so the model's pose reflects that frame's
        // switch.
        app.add_systems(app::Update, ecs::chain(ecs::sys<switch_weapon>, ecs::sys<reload_weapon>, ecs::sys<drive_view_model_clips>));
    }

    // The clip holds 10 of 30 with 40 in reserve, so a reload can start, and one that completed
    // would show in both numbers.
    static WeaponSlot weapon(std::string id, bool has_loading = false) {
        WeaponSlot slot;
        slot.id = std::move(id);
        slot.def.ammoInClip = 30;
        slot.def.gunPosition = {0.16f, -0.17f, 0.32f};
        slot.clip = 10;
        slot.reserve = 40;
        slot.reload_time = 0.5f;
        slot.has_loading = has_loading;
        slot.loading_time = 0.6f;
        return slot;
    }
    // Replaces the whole resource, so timers, the current slot and a pending clip request start
    // afresh. No model is spawned here; that takes a switch.
    void hold(std::vector<WeaponSlot> slots) {
        ActiveLoadout loadout;
        loadout.slots = std::move(slots);
        world.insert_resource(std::move(loadout));
    }
    ActiveLoadout& loadout() { return world.resource_mut<ActiveLoadout>(); }
    void press(controls::KeyCode key) { window::press(world.resource_mut<window::KeyboardInput>(), controls::window_key(key)); }
    // Clearing the input after the update makes a press or wheel turn count for one frame.
    // Otherwise an earlier digit 3 would go on beating a later digit 1.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            app.update(STEP);
            window::start_frame(world.resource_mut<window::KeyboardInput>());
            world.resource_mut<window::MouseWheel>() = {};
        }
    }
    std::size_t models() { return world.query<const ViewModel&>().count(); }
    // Empty when there is no model or it has no transform. The pose is a copy, so later frames do
    // not change it.
    std::optional<ecs::Transform> model_pose() {
        if (!loadout().view_model) return std::nullopt;
        const ecs::Transform* pose = world.get<ecs::Transform>(*loadout().view_model);
        return pose ? std::optional(*pose) : std::nullopt;
    }

    // The order matters: members are destroyed in reverse, so the app goes before the folder it
    // loads from, and world, a reference into app, must come after it.
    support::TempFolder folder;
    app::App app = app::App::headless();
    ecs::World& world = app.world();
    ecs::Entity camera;
};

TEST_F(Switching, ADigitPastTheSlotCountDoesNothing) {
    hold({weapon("A"), weapon("B"), weapon("C")});
    press(controls::KeyCode::Digit5);
    frames(1);
    EXPECT_EQ(loadout().current, 0u);
    EXPECT_FALSE(loadout().view_model);
    EXPECT_EQ(models(), 0u);
}

// The second switch checks the cleanup: one model must remain, not one per switch.
TEST_F(Switching, TwoDigitsAtOncePickTheHigherAndReplaceTheModel) {
    hold({weapon("A"), weapon("B"), weapon("C")});
    press(controls::KeyCode::Digit2);
    press(controls::KeyCode::Digit3);
    frames(1);
    EXPECT_EQ(loadout().current, 2u);
    ASSERT_TRUE(loadout().view_model);
    EXPECT_EQ(world.get<ecs::Name>(*loadout().view_model)->value, "view model C");
    EXPECT_EQ(world.get<ecs::Parent>(*loadout().view_model)->entity, camera);
    EXPECT_EQ(world.get<particles::AssetDir>(*loadout().view_model)->path, "weapons/C");
    press(controls::KeyCode::Digit1);
    frames(1);
    EXPECT_EQ(loadout().current, 0u);
    EXPECT_EQ(models(), 1u);  // the old model went
}

TEST_F(Switching, TheWheelWrapsAround) {
    hold({weapon("A"), weapon("B"), weapon("C")});
    std::vector<std::size_t> seen;
    for (int i = 0; i < 4; ++i) {
        // Set again in each round because frames() resets the wheel.
        world.resource_mut<window::MouseWheel>().y = -1.0f;
        frames(1);
        seen.push_back(loadout().current);
    }
    world.resource_mut<window::MouseWheel>().y = 1.0f;
    frames(1);
    seen.push_back(loadout().current);
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 0, 1, 0}));
}

TEST_F(Switching, TheModelComesUpFromFortyDegreesInAFifthOfASecond) {
    hold({weapon("A"), weapon("B")});
    press(controls::KeyCode::Digit2);
    frames(1);
    // The raise already advances in the frame of the switch: 200 * 1/64 = 3.125 degrees, leaving
    // 36.875. The cooldown of 0.2 s is the full 40 degrees at 200 per second.
    EXPECT_FLOAT_EQ(loadout().raise_angle, 40.0f - 200.0f * STEP);
    EXPECT_FLOAT_EQ(loadout().cooldown, 0.2f);
    const auto raised = model_pose();
    ASSERT_TRUE(raised);
    EXPECT_EQ(*raised, view_model_pose(loadout().slots[1].def.gunPosition, loadout().raise_angle));
    // Twelve frames in total take 37.5 degrees and leave 2.5. The thirteenth would overshoot by
    // 0.625, so the angle has to stop at exactly 0.
    frames(11);
    EXPECT_GT(loadout().raise_angle, 0.0f);
    frames(1);  // 13 frames of 1/64 s take 40 degrees at 200 per second
    EXPECT_EQ(loadout().raise_angle, 0.0f);
    EXPECT_EQ(*model_pose(), view_model_pose(loadout().slots[1].def.gunPosition, 0.0f));
}

// The cooldown comes from loading_time, 0.6 s, instead of the 0.2 s of the raise, and the angle is
// 0 from the first frame.
TEST_F(Switching, AWeaponWithALoadingClipPlaysItInsteadOfTheRaise) {
    hold({weapon("A"), weapon("B", true)});
    press(controls::KeyCode::Digit2);
    app.update(STEP);
    EXPECT_EQ(loadout().raise_angle, 0.0f);
    EXPECT_FLOAT_EQ(loadout().cooldown, 0.6f);
    // The model has no animation player yet: the request waits for it.
    EXPECT_EQ(loadout().clip_request, std::optional<std::string_view>("Loading"));
}

TEST_F(Switching, ASwitchDuringAReloadCancelsItAndKeepsTheClip) {
    hold({weapon("A"), weapon("B")});
    press(controls::KeyCode::KeyR);
    frames(1);
    ASSERT_GT(loadout().reload_timer, 0.0f);
    press(controls::KeyCode::Digit2);
    frames(1);
    EXPECT_EQ(loadout().reload_timer, 0.0f);
    // One second, twice the reload time of 0.5 s, so a reload that had survived the switch would
    // have moved rounds by now.
    frames(64);
    EXPECT_EQ(loadout().slots[0].clip, 10);
    EXPECT_EQ(loadout().slots[0].reserve, 40);
}

TEST_F(Switching, AModelWithoutAnimationsRecoilsAndDipsByItself) {
    hold({weapon("A"), weapon("B")});
    press(controls::KeyCode::Digit2);
    // Lets the raise run out, so the pose differs from the base only by the recoil and the dip.
    frames(13);
    loadout().shot_pulse = 1.0f;
    loadout().reload_timer = 0.3f;
    app.update(STEP);
    const ecs::Transform base = view_model_pose(loadout().slots[1].def.gunPosition, 0.0f);
    const auto pose = model_pose();
    ASSERT_TRUE(pose);
    // The offset combines both effects: down 0.15 and back 0.06, +Z being towards the viewer. The
    // turn of 0.08 radians is measured relative to the base rotation.
    expect_near(pose->translation, base.translation + glm::vec3(0.0f, -0.15f, 0.06f));
    EXPECT_NEAR(glm::angle(glm::inverse(base.rotation) * pose->rotation), 0.08f, 1e-4f);
}

TEST_F(Switching, ARequestWaitsForAModelAndIsDroppedWithoutAWeapon) {
    hold({weapon("A")});
    loadout().clip_request = "Shoot";
    frames(1);
    EXPECT_EQ(loadout().clip_request, std::optional<std::string_view>("Shoot"));
    // Index 3 lies past the single slot, so no weapon is held and the request must go instead of
    // waiting for a later one.
    loadout().current = 3;
    frames(1);
    EXPECT_FALSE(loadout().clip_request);
}

// The demo's rifle and double-barrelled shotgun with their clips.
class DemoViewModel : public Switching {
protected:
    DemoViewModel() : Switching(demo()) {
        world.insert_resource(build_loadout(demo(), "Weapon3,Weapon2", loadout::load_loadout(), world.resource<assets::AssetServer>()));
        app.add_systems(app::Startup, ecs::sys<spawn_player_view>);
        // Animations advance after the clips are chosen, so a clip requested in a frame starts in
        // that same frame.
        app.add_systems(app::Update, ecs::configure(ecs::sys<anim::advance_animations>).after(ecs::sys<drive_view_model_clips>));
    }
    static std::filesystem::path demo() { return std::filesystem::path(QUILL_BINARY_DIR) / "demo-export"; }

    // Steps until the current model has its animation player; false when it never came.
    bool until_animated() {
        // The sleep gives the loader real time, which stepping the app's clock does not. The loop
        // gives up after 500 tries, at least 5 seconds, so a model that fails to load ends the
        // test rather than hanging it.
        for (int i = 0; i < 500; ++i) {
            frames(1);
            if (anims() && anims()->player) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    const ViewModelAnims* anims() {
        return loadout().view_model ? world.get<ViewModelAnims>(*loadout().view_model) : nullptr;
    }
    // Call only once until_animated() has returned true: neither the model nor its player is
    // checked here.
    const anim::AnimationPlayer& player() { return *world.get<anim::AnimationPlayer>(*anims()->player); }
    // Null when the clip is not active. The name must be one of the model's clips, since the
    // lookup is dereferenced unchecked.
    const anim::ActiveAnimation* playing(std::string_view clip) { return player().animation(anims()->nodes.find(clip)->second); }

    support::UserFolder user;
    support::LogCapture log;
};

TEST_F(DemoViewModel, TheRifleLoopsIdleAndPlaysItsShotAndReloadOnce) {
    ASSERT_TRUE(until_animated()) << log.text();
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "info view model animations ready: [\"Idle\", \"Reload\", \"Shoot\", \"Walk\"]"), 1)
        << log.text();
    const auto view_camera = world.query<ecs::Entity, const ViewModelCamera&>().single();
    ASSERT_TRUE(view_camera);
    EXPECT_EQ(world.get<ecs::Parent>(std::get<0>(*view_camera))->entity, camera);
    ASSERT_TRUE(playing("Idle"));
    EXPECT_EQ(playing("Idle")->repeat, anim::RepeatAnimation::forever());

    loadout().clip_request = "Shoot";
    frames(1);
    EXPECT_FALSE(loadout().clip_request);
    ASSERT_TRUE(playing("Shoot"));
    EXPECT_FALSE(playing("Idle"));
    EXPECT_EQ(playing("Shoot")->repeat, anim::RepeatAnimation::never());
    // Ten frames are about 0.156 s, enough for the shot to end and Idle to return without a new
    // request.
    frames(10);  // the shot clip lasts 0.1 s
    ASSERT_TRUE(playing("Idle"));

    loadout().clip_request = "Reload";
    frames(1);
    ASSERT_TRUE(playing("Reload"));
    // At 1.25 the clip takes 1 / 1.25 = 0.8 of its own length.
    EXPECT_FLOAT_EQ(playing("Reload")->speed, 1.25f);  // the rifle reloads faster than its clip
}

}  // namespace
}  // namespace weapons
