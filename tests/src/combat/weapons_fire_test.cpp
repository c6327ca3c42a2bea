// fire_weapon and reload_weapon on a headless app, stepped at a fixed 1/64 s, against colliders
// placed in front of the camera.
#include <gtest/gtest.h>

#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "combat/weapons_shots.hpp"
#include "engine/audio/audio.hpp"
#include "match/collision_layers.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/message_inbox.hpp"
#include "support/shot_world.hpp"
#include "support/started_sounds.hpp"

namespace weapons {
namespace {

using controls::InputAction;

// A power of two is exact in binary, as are the rifle's 0.25 s and 0.5 s, so timers reach exactly
// zero and the tests can name the very frame: 0.25 s is 16 steps and 0.5 s is 32.
constexpr double STEP = 1.0 / 64.0;
// The boxes that stand in the line of fire are centred on x 0 and y 1.5 for this reason; moving
// the eye means moving them too.
const glm::vec3 EYE{0.0f, 1.5f, 0.0f};  // the camera looks along -Z

using support::Inbox;

// Runs the weapon systems without a window. A test puts one slot in hand with hold, places
// colliders with box or wall, steps time with frames, and then reads the messages, sounds and
// Impact entities the shot left behind. Autofire is on unless a test turns it off, so a loaded
// weapon shoots in the first frame with no button pressed.
class Firing : public ::testing::Test {
protected:
    Firing() {
        app.add_plugin(physics::PhysicsPlugin{});
        world.init_resource<assets::Assets<assets::Mesh>>();
        world.init_resource<assets::Assets<assets::Material>>();
        support::add_shot_resources(app, true);
        // This is a copy. A test that changes a field has to insert the copy into the world again
        // before the systems see it.
        options = world.resource<WeaponOptions>();
        // The trigger only works while the cursor is grabbed, so the grab is part of the default
        // setup; WithoutTheGrabTheButtonDoesNotFire takes it away.
        world.insert_resource(window::CursorOptions{window::CursorGrabMode::Locked, false});
        // The clips hold no audio. They just provide handles by which played() can tell one sound
        // from another.
        for (const char* key : {"shoot", "reload", "empty"}) sounds[key] = clips.add(assets::AudioClip{});
        head_shot_sound = clips.add(assets::AudioClip{});
        world.insert_resource(sound::SoundLibrary{{{"player/headShotSound", {head_shot_sound}}}});
        const ecs::Transform eye{EYE};
        camera = world.spawn(eye, ecs::GlobalTransform{eye.matrix()}, camera::PlayerCamera{});
        // The order of the chain shows in the expected numbers: a clip filled by reload_weapon can
        // be fired from the next frame on, and a marker is aged by despawn_impacts in the same
        // frame in which fire_weapon made it.
        app.add_systems(app::Update, ecs::chain(ecs::sys<fire_weapon>, ecs::sys<reload_weapon>, ecs::sys<despawn_impacts>));
    }

    // The base weapon that tests alter before handing it to hold. A plain body hit deals 10, shots
    // are 16 frames apart and a reload takes 32 frames.
    WeaponSlot rifle(std::int32_t clip, std::int32_t reserve) const {
        WeaponSlot slot;
        slot.id = "Weapon3";
        slot.def.ammoInClip = 30;
        slot.def.damageByTier = {10};
        slot.sounds = sounds;
        slot.fire_interval = 0.25f;
        slot.reload_time = 0.5f;
        slot.clip = clip;
        slot.reserve = reserve;
        return slot;
    }
    // Replaces the whole ActiveLoadout, so the cooldown, reload timer, muzzle and view model fall
    // back to their defaults. Set those through loadout() after this call, not before.
    void hold(const WeaponSlot& slot) {
        ActiveLoadout loadout;
        loadout.slots = {slot};
        world.insert_resource(std::move(loadout));
    }
    ActiveLoadout& loadout() { return world.resource_mut<ActiveLoadout>(); }
    // Reads the first slot whatever `current` says, and needs a loadout with at least one slot,
    // because front() on an empty vector is undefined.
    const WeaponSlot& slot() { return loadout().slots.front(); }

    // A static box of half size `half` at `at`, optionally a hit collider of `owner`.
    ecs::Entity box(glm::vec3 at, glm::vec3 half, std::optional<ecs::Entity> owner = std::nullopt, bool head = false) {
        const ecs::Transform place{at};
        // The global matrix is made from the same transform at spawn, so the two agree before the
        // first frame runs.
        const auto entity = world.spawn(place, ecs::GlobalTransform{place.matrix()}, physics::Collider{physics::Box{half}});
        // With an owner the box becomes a hit collider that sends damage to that entity; without
        // one it counts as plain world geometry and takes markers.
        if (owner) {
            world.insert(entity, physics::CollisionLayers{collision::HIT_COLLIDER, collision::ALL});
            world.insert(entity, bots::BotPart{*owner});
        }
        if (head) world.insert(entity, bots::BotHead{});
        return entity;
    }
    // The given z is the centre and the half depth is 0.5, so wall(-5) has its front face at -4.5.
    // It is 40 wide and high, which leaves room for scattered pellets.
    ecs::Entity wall(float z) { return box({0, 1.5f, z}, {20, 20, 0.5f}); }

    void fire_button(bool down) {
        auto& buttons = world.resource_mut<window::MouseButtonInput>();
        // Clears the edges of the previous frame first, so that this press or release is the only
        // new one the next update sees.
        window::start_frame(buttons);
        const window::MouseButton left{window::MouseButtonKind::Left};
        down ? window::press(buttons, left) : window::release(buttons, left);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            app.update(STEP);
            // Input edges are dropped after each update, as a real frame loop would do. A press
            // set by a test is therefore new in the first of the `count` frames and merely held in
            // the rest.
            window::start_frame(world.resource_mut<window::MouseButtonInput>());
            window::start_frame(world.resource_mut<window::KeyboardInput>());
        }
    }
    // The clips of the sounds started since the last call.
    std::vector<sound::Clip> played() { return support::take_started_sounds(world); }
    std::size_t markers() { return world.query<const Impact&>().count(); }

    app::App app = app::App::headless();
    // A reference into `app`, so `app` has to stay declared above it: members are initialised in
    // the order of declaration.
    ecs::World& world = app.world();
    WeaponOptions options;
    assets::Assets<assets::AudioClip> clips;
    std::map<std::string, sound::Clip> sounds;
    sound::Clip head_shot_sound;
    ecs::Entity camera;
    // Each inbox hands over what was sent since its last take, so a test that takes after the
    // first shot sees only later shots the next time. An ammo shot sends one kick, which makes
    // this the usual shot counter.
    Inbox<feel::ShotKick> kicks;
    Inbox<feel::HitMark> hit_marks;
    Inbox<feel::ShotImpact> impacts;
    Inbox<particles::Burst> bursts;
    Inbox<beams::SpawnBeam> beams;
    Inbox<projectiles::SpawnProjectile> rockets;
    Inbox<bots::BotDamage> damage;
};

TEST_F(Firing, AClipOfOneFiresOnceThenReloadsItselfAndFiresAgain) {
    hold(rifle(1, 10));
    frames(1);
    EXPECT_EQ(kicks.take(world).size(), 1u);
    EXPECT_EQ(played(), std::vector<sound::Clip>{sounds["shoot"]});
    EXPECT_EQ(slot().clip, 0);
    EXPECT_EQ(loadout().clip_request, std::optional<std::string_view>("Shoot"));
    // Still the full interval at the end of the frame of the shot: the countdown begins with the
    // following frame.
    EXPECT_FLOAT_EQ(loadout().cooldown, 0.25f);
    EXPECT_FLOAT_EQ(loadout().shot_pulse, 1.0f);
    // The cooldown runs out on the 16th frame after the shot; that frame starts the reload.
    frames(15);
    EXPECT_TRUE(played().empty());
    frames(1);
    EXPECT_EQ(played(), std::vector<sound::Clip>{sounds["reload"]});
    EXPECT_EQ(loadout().clip_request, std::optional<std::string_view>("Reload"));
    // Nothing fires while the reload runs; it ends 31 frames later (its first frame counts) with
    // the reserve in the clip.
    frames(30);
    EXPECT_TRUE(kicks.take(world).empty());
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(slot().clip, 0);
    frames(1);
    EXPECT_EQ(slot().clip, 10);
    EXPECT_EQ(slot().reserve, 0);
    // The clip was filled after fire_weapon had already run in the frame before, so the shot needs
    // one frame more.
    frames(1);
    EXPECT_EQ(kicks.take(world).size(), 1u);
    EXPECT_EQ(slot().clip, 9);
}

// A shot before the model's scene is in the world would leave from the fallback muzzle.
TEST_F(Firing, TheTriggerWaitsForTheModelToBeInTheWorld) {
    hold(rifle(5, 10));
    const ecs::Entity model = world.spawn(gltf::SceneRoot{});
    loadout().view_model = model;
    frames(3);
    EXPECT_EQ(slot().clip, 5);
    EXPECT_TRUE(kicks.take(world).empty());
    // Only now does the model count as present, and the shot that was held back leaves in the very
    // next frame.
    world.insert(model, gltf::SceneSpawned{});
    frames(1);
    EXPECT_EQ(slot().clip, 4);
}

TEST_F(Firing, AnEmptyWeaponClicksOnlyOnThePress) {
    options.autofire = false;
    world.insert_resource(options);
    hold(rifle(0, 0));
    fire_button(true);
    frames(1);
    EXPECT_EQ(played(), std::vector<sound::Clip>{sounds["empty"]});
    frames(5);  // still held
    EXPECT_TRUE(played().empty());
    // The release is what makes the second press a new edge. The second click comes 7 frames after
    // the first, less than the 16 of a fire interval, so the empty sound does not have to wait out
    // a full interval.
    fire_button(false);
    frames(1);
    fire_button(true);
    frames(1);
    EXPECT_EQ(played(), std::vector<sound::Clip>{sounds["empty"]});
    EXPECT_TRUE(kicks.take(world).empty());
}

// Autofire stands in for a held trigger but not for a press, and the empty sound needs a press.
TEST_F(Firing, AutofireWithAnEmptyWeaponAndNoKeyIsSilent) {
    hold(rifle(0, 0));
    frames(10);
    EXPECT_TRUE(played().empty());
}

TEST_F(Firing, NothingFiresDuringAReloadNotEvenTheEmptySound) {
    hold(rifle(0, 0));
    loadout().reload_timer = 0.5f;
    options.autofire = false;
    world.insert_resource(options);
    fire_button(true);
    frames(1);
    EXPECT_TRUE(played().empty());
    // The button is still down from above, so the trigger is pulled in all 10 frames. They cover
    // about 0.16 s of the 0.5 s reload, which is why the clip stays at 5.
    hold(rifle(5, 10));
    loadout().reload_timer = 0.5f;
    frames(10);
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(kicks.take(world).empty());
    EXPECT_EQ(slot().clip, 5);
}

TEST_F(Firing, WithoutTheGrabTheButtonDoesNotFire) {
    options.autofire = false;
    world.insert_resource(options);
    world.insert_resource(window::CursorOptions{});
    hold(rifle(5, 10));
    fire_button(true);
    frames(3);
    EXPECT_TRUE(kicks.take(world).empty());
    world.insert_resource(window::CursorOptions{window::CursorGrabMode::Locked, false});
    // No new press is made here: for a loaded weapon a button that is held when the grab arrives
    // is enough.
    frames(1);
    EXPECT_EQ(kicks.take(world).size(), 1u);
}

TEST_F(Firing, ADeadPlayerFiresNothingAndNoTimerMoves) {
    hold(rifle(5, 10));
    loadout().cooldown = 0.1f;
    world.resource_mut<player::PlayerState>().health = 0.0f;
    // At 1/64 s a step, 0.1 s would be used up in the 7th frame, so 20 frames would show both a
    // moved timer and a shot.
    frames(20);
    EXPECT_FLOAT_EQ(loadout().cooldown, 0.1f);
    EXPECT_TRUE(kicks.take(world).empty());
}

TEST_F(Firing, ACurrentIndexPastTheListFiresAndReloadsNothing) {
    hold(rifle(5, 10));
    loadout().current = 1;
    // The key is pressed so that reload_weapon has a reason to look up the current slot too; the
    // single slot has index 0, so index 1 is just past the end.
    world.resource_mut<window::KeyboardInput>().just_pressed.push_back(window::KeyCode::KeyR);
    frames(5);
    EXPECT_TRUE(kicks.take(world).empty());
    EXPECT_TRUE(played().empty());
    EXPECT_EQ(loadout().reload_timer, 0.0f);
}

TEST_F(Firing, NoCameraOrTwoCamerasSkipTheSystem) {
    hold(rifle(5, 10));
    world.despawn(camera);
    frames(2);
    EXPECT_TRUE(kicks.take(world).empty());
    // Two cameras are as ambiguous as none: the shot needs exactly one to take its ray from.
    for (int i = 0; i < 2; ++i) world.spawn(ecs::GlobalTransform{}, camera::PlayerCamera{});
    frames(2);
    EXPECT_TRUE(kicks.take(world).empty());
}

// The `_after` values are read 41 frames after the key press, when a 32-frame reload is over.
struct ReloadKeyCase {
    std::string_view name;
    bool melee;
    std::int32_t clip, reserve;
    bool starts;
    std::int32_t clip_after, reserve_after;
};

// A reload moves the smaller of the clip's free room and the reserve. With a clip size of 30, 5
// rounds and 50 in reserve, 25 move and 25 remain; with 10 in reserve all 10 move and the clip
// ends at 15.
const ReloadKeyCase reload_key_cases[] = {
    {"AHalfClipFillsFromTheReserve", false, 5, 50, true, 30, 25},
    {"ASmallReserveGoesWhole", false, 5, 10, true, 15, 0},
    {"AFullClipDoesNothing", false, 30, 50, false, 30, 50},
    {"AnEmptyReserveDoesNothing", false, 5, 0, false, 5, 0},
    {"MeleeDoesNothing", true, 0, 50, false, 0, 50},
};

class ReloadKey : public Firing, public ::testing::WithParamInterface<ReloadKeyCase> {};

TEST_P(ReloadKey, StartsAReloadWhenThereIsSomethingToLoad) {
    const ReloadKeyCase& c = GetParam();
    // Without autofire no shot changes the clip and no empty clip starts a reload by itself, so
    // the key is the only cause left.
    options.autofire = false;
    world.insert_resource(options);
    WeaponSlot slot = rifle(c.clip, c.reserve);
    slot.def.isMelee = c.melee;
    hold(slot);
    world.resource_mut<window::KeyboardInput>().just_pressed.push_back(window::KeyCode::KeyR);
    frames(1);
    EXPECT_EQ(played(), c.starts ? std::vector<sound::Clip>{sounds["reload"]} : std::vector<sound::Clip>{});
    EXPECT_EQ(loadout().reload_timer > 0.0f, c.starts);
    frames(40);
    // `this->` is needed because the local `slot` hides the fixture's method.
    EXPECT_EQ(this->slot().clip, c.clip_after);
    EXPECT_EQ(this->slot().reserve, c.reserve_after);
}

INSTANTIATE_TEST_SUITE_P(Slots, ReloadKey, ::testing::ValuesIn(reload_key_cases), support::CaseName{});

// The free room would be 2147483647 + 2147483647, beyond the 32-bit range. Held at 2147483647 it
// equals the reserve, so the clip goes from -2147483647 to 0 and the reserve to 0.
TEST_F(Firing, AReloadOfAClipSizeThatWouldOverflowIsClamped) {
    WeaponSlot slot = rifle(-2147483647, 2147483647);
    slot.def.ammoInClip = 2147483647;
    hold(slot);
    // Half a step is left, so the running reload ends within the first frame.
    loadout().reload_timer = STEP / 2;
    options.autofire = false;
    world.insert_resource(options);
    frames(1);
    EXPECT_EQ(this->slot().clip, 0);
    EXPECT_EQ(this->slot().reserve, 0);
}

TEST_F(Firing, AShotgunSparksForThreePelletsAndMarksTheWallForEach) {
    WeaponSlot shotgun = rifle(8, 0);
    shotgun.def.isShotGun = true;
    shotgun.def.countShots = 8;
    hold(shotgun);
    wall(-5.0f);
    frames(1);
    // Sparks are limited to three of the eight pellets, while each pellet leaves its marker.
    EXPECT_EQ(impacts.take(world).size(), 3u);
    EXPECT_EQ(markers(), 8u);
    const auto kick = kicks.take(world);
    ASSERT_EQ(kick.size(), 1u);
    EXPECT_FLOAT_EQ(kick[0].degrees, 2.2f);
    EXPECT_FLOAT_EQ(slot().spread, 0.0f);  // no upKoofFire
    for (auto [transform, impact] : world.query<const ecs::Transform&, const Impact&>()) {
        // The wall's face is at -4.5 and the marker sits 0.01 in front of it.
        EXPECT_NEAR(transform.translation.z, -4.49f, 1e-3f);
        EXPECT_FLOAT_EQ(impact.seconds_left, 8.0f - STEP);  // aged once in the frame of the shot
    }
}

TEST_F(Firing, WithoutTheShotgunFlagACountFiresOneRay) {
    WeaponSlot slot = rifle(8, 0);
    slot.def.countShots = 8;
    hold(slot);
    wall(-5.0f);
    frames(1);
    EXPECT_EQ(markers(), 1u);
}

// Eight seconds are 512 steps, counting the frame of the shot: after 511 there is 1/64 s left, and
// the 512th removes the marker. One round and no reserve keep autofire from adding younger
// markers.
TEST_F(Firing, MarkersGoAfterEightSeconds) {
    hold(rifle(1, 0));
    wall(-5.0f);
    frames(1);
    EXPECT_EQ(markers(), 1u);
    frames(510);
    EXPECT_EQ(markers(), 1u);
    frames(1);
    EXPECT_EQ(markers(), 0u);
}

TEST_F(Firing, AHeadHitMultipliesMarksAndSlows) {
    WeaponSlot slot = rifle(5, 0);
    // Equal ends give the range no width, so the damage can be checked as one number: 10 x 1.1 x 2
    // = 22.
    slot.def.damageRange = {10, 10};
    slot.def.isSlowdown = true;
    slot.def.slowdownCoeff = 0.5f;
    slot.def.slowdownTime = 2.0f;
    slot.head_multiplier = 2.0f;
    hold(slot);
    const auto zombie = world.spawn(bots::BotMarker{});
    box({0, 1.5f, -4}, glm::vec3(0.3f), zombie, true);
    support::LogCapture log(spdlog::level::debug);
    spdlog::set_level(spdlog::level::debug);
    frames(1);
    // The level is global to spdlog and outlives the test, so it is put back before an assertion
    // can end the test early.
    spdlog::set_level(spdlog::level::info);
    const auto sent = damage.take(world);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, zombie);
    EXPECT_FLOAT_EQ(sent[0].amount, 10.0f * 1.1f * 2.0f);
    ASSERT_TRUE(sent[0].slow);
    EXPECT_FLOAT_EQ(sent[0].slow->speed_factor, 0.5f);
    const auto marks = hit_marks.take(world);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].kind, feel::HitKind::Head);
    const auto sounds_played = played();
    // Searched for rather than compared as a whole list, since the shot itself makes a sound as
    // well.
    EXPECT_NE(std::find(sounds_played.begin(), sounds_played.end(), head_shot_sound), sounds_played.end());
    EXPECT_EQ(markers(), 0u);
    EXPECT_TRUE(impacts.take(world).empty());
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), "debug headshot: Weapon3 x2"), log.lines().end()) << log.text();
}

TEST_F(Firing, ABodyHitIsNoHeadHit) {
    hold(rifle(5, 0));
    const auto zombie = world.spawn(bots::BotMarker{});
    box({0, 1.5f, -4}, glm::vec3(0.3f), zombie);
    frames(1);
    const auto sent = damage.take(world);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FLOAT_EQ(sent[0].amount, 10.0f);
    EXPECT_FALSE(sent[0].slow);
    EXPECT_TRUE(hit_marks.take(world).empty());
}

// The first owner's head is behind its body on the ray, yet its single message carries the head
// multiplier: 10 x 3 = 30. The second has no head part and gets 10, although the wall and two
// boxes are in the way.
TEST_F(Firing, ARailShotDamagesEachOwnerOnceThroughAWall) {
    WeaponSlot rail = rifle(5, 0);
    rail.id = "Weapon11";
    rail.def.railgun = true;
    rail.shot = ShotKind::Rail;
    rail.head_multiplier = 3.0f;
    hold(rail);
    const auto first = world.spawn(bots::BotMarker{});
    const auto second = world.spawn(bots::BotMarker{});
    box({0, 1.5f, -4}, glm::vec3(0.3f), first);
    box({0, 1.5f, -5}, glm::vec3(0.3f), first, true);
    wall(-8.0f);
    box({0, 1.5f, -12}, glm::vec3(0.3f), second);
    box({0, 1.5f, -13}, glm::vec3(0.3f), second);
    frames(1);
    const auto sent = damage.take(world);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].target, first);
    EXPECT_FLOAT_EQ(sent[0].amount, 30.0f);
    EXPECT_EQ(sent[1].target, second);
    EXPECT_FLOAT_EQ(sent[1].amount, 10.0f);
    const auto beam = beams.take(world);
    ASSERT_EQ(beam.size(), 1u);
    EXPECT_EQ(beam[0].ray, "Weapon11");
    EXPECT_FALSE(beam[0].life || beam[0].follow);
    EXPECT_NEAR(glm::distance(beam[0].from, EYE + DEFAULT_MUZZLE), 0.0f, 1e-5f);
    // The beam is drawn to its full 150 and does not end at the wall.
    EXPECT_NEAR(glm::distance(beam[0].to, EYE + glm::vec3(0, 0, -150)), 0.0f, 1e-3f);
    EXPECT_EQ(markers(), 0u);
    EXPECT_TRUE(hit_marks.take(world).empty());
}

TEST_F(Firing, AFreezeShotIntoTheSkyDrawsA120MetreBeamAndStillFiresItsPellet) {
    WeaponSlot freezer = rifle(5, 0);
    freezer.def.freezer = true;
    freezer.shot = ShotKind::FreezeBeam;
    hold(freezer);
    loadout().muzzle = glm::vec3(0.1f, -0.1f, -0.5f);
    frames(1);
    const auto beam = beams.take(world);
    ASSERT_EQ(beam.size(), 1u);
    ASSERT_TRUE(beam[0].follow && beam[0].life);
    // 0.4 s, longer than the 0.25 s between shots, so the beams of continuous fire overlap.
    EXPECT_FLOAT_EQ(*beam[0].life, 1.6f * 0.25f);
    EXPECT_FLOAT_EQ(beam[0].follow->length, 120.0f);
    EXPECT_EQ(beam[0].follow->offset, glm::vec3(0.1f, -0.1f, -0.5f));
    EXPECT_NEAR(glm::distance(beam[0].to, EYE + glm::vec3(0, 0, -120)), 0.0f, 1e-3f);
    const auto zombie = world.spawn(bots::BotMarker{});
    box({0, 1.5f, -6}, glm::vec3(0.3f), zombie);
    // Sixteen frames bring exactly the second shot. The first one hit nothing, so one damage
    // message is expected from both, and the new beam ends at the box's front face, 6 - 0.3 = 5.7
    // from the eye.
    frames(16);
    EXPECT_EQ(damage.take(world).size(), 1u);
    const auto second = beams.take(world);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NEAR(second[0].follow->length, 5.7f, 1e-4f);
}

TEST_F(Firing, ARocketFliesFromTheMuzzleTowardTheAimPoint) {
    WeaponSlot launcher = rifle(5, 0);
    launcher.def.bazooka = true;
    RocketDef rocket;
    rocket.startForce = 900;
    rocket.model = "rockets/Rocket_1/rocket.gltf";
    launcher.rocket = rocket;
    launcher.shot = ShotKind::Rocket;
    hold(launcher);
    wall(-20.0f);
    frames(1);
    const auto sent = rockets.take(world);
    ASSERT_EQ(sent.size(), 1u);
    const glm::vec3 start = EYE + DEFAULT_ROCKET_MUZZLE;
    EXPECT_NEAR(glm::distance(sent[0].start, start), 0.0f, 1e-5f);
    // The rocket starts beside the line of sight but aims at the point the camera's ray hits, the
    // wall's face at -19.5, so its direction is not simply -Z.
    EXPECT_NEAR(glm::distance(sent[0].dir, glm::normalize(EYE + glm::vec3(0, 0, -19.5f) - start)), 0.0f, 1e-5f);
    // A tenth of startForce: 900 gives 90.
    EXPECT_FLOAT_EQ(sent[0].speed, 90.0f);
    EXPECT_FLOAT_EQ(kicks.take(world).at(0).degrees, 2.8f);
    EXPECT_EQ(markers(), 0u);
    EXPECT_TRUE(damage.take(world).empty());
}

struct MeleeCase {
    std::string_view name;
    bool round;
    float radius;
    float target_z;
    bool hits;
};

// A plain weapon reaches 3 and ignores the radius. A round one reaches the larger of 3 and its
// radius, so radius 2 still hits at 2.9 and radius 5 hits at 4.9 but not at 5.5.
const MeleeCase melee_cases[] = {
    {"PlainReaches3", false, 5.0f, -2.9f, true},
    {"PlainStopsAt3", false, 5.0f, -3.5f, false},
    {"RoundBelow3StillReaches3", true, 2.0f, -2.9f, true},
    {"RoundReachesItsRadius", true, 5.0f, -4.9f, true},
    {"RoundStopsAtItsRadius", true, 5.0f, -5.5f, false},
};

class Melee : public Firing, public ::testing::WithParamInterface<MeleeCase> {};

TEST_P(Melee, ReachesByKindWithoutAmmoOrKick) {
    // An empty clip and reserve must not matter to a melee weapon: it swings, sounds and hits, and
    // the clip stays at 0.
    WeaponSlot knife = rifle(0, 0);
    knife.def.isMelee = true;
    knife.def.isRoundMelee = GetParam().round;
    knife.def.radiusRoundMelee = GetParam().radius;
    hold(knife);
    const auto zombie = world.spawn(bots::BotMarker{});
    box({0, 1.5f, GetParam().target_z - 0.2f}, {0.3f, 0.3f, 0.2f}, zombie);  // front face at target_z
    frames(1);
    EXPECT_EQ(damage.take(world).size(), GetParam().hits ? 1u : 0u);
    EXPECT_TRUE(kicks.take(world).empty());
    EXPECT_EQ(played(), std::vector<sound::Clip>{sounds["shoot"]});
    EXPECT_EQ(slot().clip, 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Melee, ::testing::ValuesIn(melee_cases), support::CaseName{});

TEST_F(Firing, AModelBurstsOnEveryShotAndATwoBarrelModelAlternates) {
    WeaponSlot shotgun = rifle(5, 0);
    // It is the pair Shoot1 and Shoot2 that makes the model two-barrelled; isShotGun is not set
    // here.
    shotgun.clips = {"Idle", "Shoot1", "Shoot2"};
    hold(shotgun);
    // There is no SceneRoot on this entity, so the trigger does not wait for a scene and fires at
    // once.
    const auto model = world.spawn(ecs::Transform{});
    loadout().view_model = model;
    frames(1);
    EXPECT_EQ(bursts.take(world).size(), 1u);
    EXPECT_EQ(world.component<particles::Barrel>(model).index, 1u);
    EXPECT_TRUE(loadout().alt_barrel);
    frames(16);
    EXPECT_EQ(world.component<particles::Barrel>(model).index, 0u);
    EXPECT_FALSE(loadout().alt_barrel);
}

TEST_F(Firing, TheShotTraceNamesWhatEachPelletHitAndTheNearestHitCollider) {
    options.trace_shots = true;
    world.insert_resource(options);
    hold(rifle(5, 0));
    const auto zombie = world.spawn(bots::BotMarker{});
    // The reported 0.50 is the distance from the line of fire to the box's centre; its nearest
    // side is only 0.3 away.
    box({0.5f, 1.5f, -20}, glm::vec3(0.2f), zombie);  // beside the line of fire
    support::LogCapture log(spdlog::level::debug);
    spdlog::set_level(spdlog::level::debug);
    frames(1);
    wall(-10.0f);
    frames(16);
    spdlog::set_level(spdlog::level::info);
    const auto lines = log.lines();
    const auto traced = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("debug shot "); });
    EXPECT_EQ(traced, 2);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "debug shot Weapon3: nothing near 0.50"), lines.end()) << log.text();
    // The wall stops the shot at about 10, before the box at 20, so no hit collider is counted and
    // the distance keeps its starting value, the largest float.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "debug shot Weapon3: world near 340282346638528859811704183484516925440.00"),
              lines.end())
        << log.text();
}

}  // namespace
}  // namespace weapons
