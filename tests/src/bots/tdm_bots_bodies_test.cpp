// The bots' bodies: laid down while dead with their colliders off and one angel per death, hooked
// up once their scenes are in, animated from their motion and aim, and named by tags that walls
// hide for enemies.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "bots/tdm_bots_bodies.hpp"
#include "bots/tdm_bots_systems.hpp"
#include "engine/anim/anim.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/engine.hpp"
#include "shell/loading_presets.hpp"
#include "tests/support/arena_collision.hpp"
#include "world/mirrored_skins.hpp"

namespace tdm_bots {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The messages come back in two runs, and a sent one may sit in either, so the count adds both.
template <class T>
std::size_t sent_count(ecs::World& world) {
    const auto [older, newer] = world.resource<ecs::Messages<T>>().since(0);
    return older.size() + newer.size();
}

// ---- dead bodies ---------------------------------------------------------------------------

struct DeadBodies : testing::Test {
    ecs::World world;
    // The system is made once per fixture and kept, so whatever it remembers between runs carries
    // over from one step to the next.
    std::unique_ptr<ecs::System> pose = ecs::make_system(ecs::sys<pose_dead_bots>);
    ecs::Entity bot;
    ecs::Entity part;
    ecs::Entity stray;  // a collider whose owner is no Team Fight bot

    DeadBodies() {
        world.insert_resource(ecs::Messages<death_fx::SpawnAngel>{});
        PlayerBot state;
        state.yaw = 0.5f;
        bot = world.spawn(ecs::Transform{}, state, BotVitals{});
        part = world.spawn(bots::BotPart{bot});
        // The stray starts with its collider switched off, which lets a test see the system switch
        // it on again.
        stray = world.spawn(bots::BotPart{world.spawn()}, physics::ColliderDisabled{});
    }
    // Components are added and removed through queued commands, so a test sees the change only
    // after they are applied.
    void step() {
        pose->run(world, "system");
        world.apply_commands();
    }
    // The respawn timer runs down from BOT_RESPAWN_TIME, so the time since death is that constant
    // less the timer. Setting the timer to match puts the bot at any moment of its death without
    // simulating the time before it.
    void die(float seconds_ago) {
        auto vitals = world.get_mut<BotVitals>(bot);
        vitals->health = 0.0f;
        vitals->respawn_timer = BOT_RESPAWN_TIME - seconds_ago;
        vitals->death_pos = {1.0f, 2.0f, 3.0f};
        vitals->death_tilt = 0.2f;
    }
    // The component's presence alone means that the collider is off; it holds no flag to read.
    bool disabled(ecs::Entity entity) { return world.get<physics::ColliderDisabled>(entity) != nullptr; }
};

TEST_F(DeadBodies, CollidersAreOffOnlyWhileTheBotIsDead) {
    step();
    EXPECT_FALSE(disabled(part));
    // The stray's owner is not a dead Team Fight bot, so nothing keeps its collider off and the
    // marker it was spawned with goes.
    EXPECT_FALSE(disabled(stray));
    die(0.0f);
    step();
    EXPECT_TRUE(disabled(part));
    // A second step while the bot is still dead must leave the collider off, not toggle it back.
    step();
    EXPECT_TRUE(disabled(part));
    // Health alone decides between dead and alive here: the respawn timer is left as it was, and
    // the collider still comes back.
    world.get_mut<BotVitals>(bot)->health = 9.0f;
    step();
    EXPECT_FALSE(disabled(part));
}

TEST_F(DeadBodies, EachDeathSendsOneAngelAtTheDeathPlace) {
    die(0.0f);
    // Five steps within one death must send a single angel, so the system has to tell a new death
    // from one it has already answered.
    for (int i = 0; i < 5; ++i) step();
    ASSERT_EQ(sent_count<death_fx::SpawnAngel>(world), 1u);
    const auto [older, newer] = world.resource<ecs::Messages<death_fx::SpawnAngel>>().since(0);
    const death_fx::SpawnAngel angel = older.empty() ? newer.front() : older.front();
    EXPECT_EQ(angel.position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(angel.yaw, 0.5f);
    // The step with health restored separates the two deaths. Without it the second die() would
    // look like the first one going on, and no second angel would be due.
    world.get_mut<BotVitals>(bot)->health = 9.0f;
    step();
    die(0.0f);
    step();
    step();
    EXPECT_EQ(sent_count<death_fx::SpawnAngel>(world), 2u);
}

// 86 (t / 0.45)^2 degrees over, then flat at 86; 0.12 m up while falling, 0.7 m down from 1.4 s to 3 s.
TEST_F(DeadBodies, TheBodyIsLaidDownOverTime) {
    struct Sample {
        float t;
        float degrees;
        float height;
    };
    // At 0.2 s the share is (0.2 / 0.45)^2 = 0.198, which gives 17.0 degrees and 2.4 cm of lift.
    // The sinking is linear: 2.2 s is halfway from 1.4 s to 3 s, so half of the 0.7 m is gone.
    // Heights start from the 2.0 of death_pos.
    const Sample samples[] = {
        {0.0f, 0.0f, 2.0f},
        {0.2f, 86.0f * (0.2f / 0.45f) * (0.2f / 0.45f), 2.0f + 0.12f * (0.2f / 0.45f) * (0.2f / 0.45f)},
        {0.45f, 86.0f, 2.12f},
        {1.4f, 86.0f, 2.12f},
        {2.2f, 86.0f, 2.12f - 0.35f},
        {3.0f, 86.0f, 2.0f - 0.58f},
    };
    for (const Sample& s : samples) {
        die(s.t);
        step();
        const ecs::Transform& body = world.component<ecs::Transform>(bot);
        const glm::vec3 up = body.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
        // The angle lies between the body's up axis and the world's. Rounding can push up.y
        // slightly past 1, where acos gives no number, hence the clamp.
        const float over = std::acos(std::clamp(up.y, -1.0f, 1.0f)) * 180.0f / PI;
        EXPECT_NEAR(over, s.degrees, 0.3f) << s.t;  // the sideways roll adds a little
        EXPECT_NEAR(body.translation.y, s.height, 1e-4f) << s.t;
        EXPECT_NEAR(body.translation.x, 1.0f, 1e-5f) << s.t;
    }
}

// ---- hook-up -------------------------------------------------------------------------------

TEST(BotMaterial, SkinGlowAndMasksByMeshName) {
    // The handles carry fresh ids and no image data. That is enough here, because the checks only
    // ask which of the two textures a material ended up with.
    const assets::Handle<assets::Image> skin(std::make_shared<assets::StrongRef>(assets::next_asset_id(), nullptr));
    const assets::Handle<assets::Image> own_texture(std::make_shared<assets::StrongRef>(assets::next_asset_id(), nullptr));
    assets::Material source;
    source.base_color = {0.5f, 0.4f, 0.3f, 1.0f};
    source.base_color_texture = assets::TextureSlot{own_texture};

    // A body mesh takes the skin in place of its own texture. The base colour goes to white, or
    // the source's 0.5, 0.4, 0.3 would tint the skin, and the glow is drawn through the same skin.
    const auto skinned = bot_material(source, "PLAYER_Body.0", false, skin, std::nullopt, 0.2f);
    ASSERT_TRUE(skinned);
    EXPECT_EQ(skinned->base_color_texture.image, skin);
    EXPECT_EQ(skinned->base_color, glm::vec4(1.0f));
    EXPECT_EQ(skinned->emissive, glm::vec3(0.2f));
    EXPECT_EQ(skinned->emissive_texture.image, skin);

    // "Body.0" lacks the PLAYER_ prefix, so it is no body part: it keeps its own texture but still
    // gets the glow.
    const auto gun = bot_material(source, "Body.0", false, skin, std::nullopt, 0.5f);
    ASSERT_TRUE(gun);
    EXPECT_EQ(gun->base_color_texture.image, own_texture);
    EXPECT_EQ(gun->emissive, glm::vec3(0.5f));

    assets::Material unlit = source;
    unlit.unlit = true;
    // An unlit source yields no new material, so a caller has to handle the empty result. With the
    // flag set, as for the arms mesh below, the result is a lit material instead.
    EXPECT_FALSE(bot_material(unlit, "PLAYER_Head", false, skin, std::nullopt, 0.2f));
    const auto lit_arms = bot_material(unlit, "Arms_Mesh.0", true, skin, std::nullopt, 0.2f);
    ASSERT_TRUE(lit_arms);
    EXPECT_FALSE(lit_arms->unlit);

    // The "on" mask shows the skin unlit and sets the glow to zero, whatever strength is passed
    // in.
    const auto masked = bot_material(source, "PLAYER_Legs.0", false, skin, std::string("on"), 0.2f);
    ASSERT_TRUE(masked);
    EXPECT_TRUE(masked->unlit);
    EXPECT_EQ(masked->base_color_texture.image, skin);
    EXPECT_EQ(masked->emissive, glm::vec3(0.0f));

    struct Part {
        const char* name;
        glm::vec4 colour;
    };
    // The part is recognised with or without a number after the dot, as "PLAYER_Body" and
    // "PLAYER_Legs.1" show. A name cut short, such as "PLAYER_Hea", matches no part and gets the
    // same magenta as a mesh that is no body part.
    const Part parts[] = {{"Arms_Mesh.0", {1, 0, 0, 1}},   {"PLAYER_Head.0", {0, 1, 0, 1}}, {"PLAYER_Body", {0, 0, 1, 1}},
                          {"PLAYER_Legs.1", {1, 1, 0, 1}}, {"PLAYER_Hea", {1, 0, 1, 1}},    {"Body.0", {1, 0, 1, 1}}};
    for (const Part& p : parts) {
        const auto flat = bot_material(source, p.name, false, skin, std::string("parts"), 0.2f);
        ASSERT_TRUE(flat) << p.name;
        EXPECT_TRUE(flat->unlit) << p.name;
        EXPECT_FALSE(flat->base_color_texture) << p.name;
        EXPECT_EQ(flat->base_color, p.colour) << p.name;
    }
}

// A bot whose body scene and weapon scene were built by hand, as the instancer would.
struct HookUp : testing::Test {
    ecs::World world;
    std::unique_ptr<ecs::System> hook = ecs::make_system(ecs::sys<apply_bot_skins>);
    ecs::Entity bot;
    ecs::Entity weapon;
    ecs::Entity body_node;
    ecs::Entity root_bone;
    ecs::Entity own_arms;

    // Spawns a named node under a parent, since the hook-up finds its way through the scene by
    // names and parent links.
    ecs::Entity node(std::string name, ecs::Entity parent, glm::vec3 at = glm::vec3(0.0f)) {
        const ecs::Entity entity = world.spawn(ecs::Name{std::move(name)}, ecs::Transform{at});
        ecs::set_parent(world, entity, parent);
        return entity;
    }
    HookUp() {
        world.insert_resource(TdmBotOptions{});
        world.insert_resource(assets::Assets<assets::Material>{});
        // The weapon starts 5 m away and without a parent, so a test can tell whether the hook-up
        // has attached it and cleared its offset.
        weapon = world.spawn(ecs::Transform::from_xyz(5, 0, 0));
        PlayerBot state;
        state.weapon_model = weapon;
        bot = world.spawn(ecs::Transform{}, state, animator::Animator{});
        // The tree is the bot, the Character scene, the body node, the root bone and the pelvis.
        // The bot's own arms mesh hangs beside the body node, outside the bones.
        const ecs::Entity scene = node("Character", bot);
        body_node = node("Royale_Player_body", scene);
        root_bone = node("royale_player_root_bone", body_node, {0.0f, 1.0f, 0.0f});
        node("rp_pelvis_bone", root_bone, {0.0f, 0.1f, 0.0f});
        own_arms = node("rp_arms_mesh", scene);
    }
    void frame() {
        hook->run(world, "system");
        world.apply_commands();
    }
};

// The hook-up is all or nothing: as long as the weapon has no arms, no bone is bound, the weapon
// stays loose and the bot is not marked, so a later frame can still try.
TEST_F(HookUp, AWeaponWithoutArmsIsNeverHookedUp) {
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(world.get<Hooked>(bot), nullptr);
    EXPECT_TRUE(world.component<animator::Animator>(bot).bones.empty());
    EXPECT_EQ(world.get<ecs::Parent>(weapon), nullptr);
}

TEST_F(HookUp, TheBodyIsBoundTheWeaponHeldAndTheOwnArmsHidden) {
    // The inner call runs first and puts Arms under the weapon; the mesh then goes under Arms.
    // With these nodes present a single frame completes the hook-up.
    node("Arms_Mesh", node("Arms", weapon));
    frame();
    ASSERT_NE(world.get<Hooked>(bot), nullptr);
    const animator::Animator& animator = world.component<animator::Animator>(bot);
    // Bones are keyed by their path from the root bone down, not from the scene, so Character and
    // Royale_Player_body appear in no key and the map holds two entries.
    ASSERT_TRUE(animator.bones.contains("royale_player_root_bone/rp_pelvis_bone"));
    ASSERT_TRUE(animator.bones.contains("royale_player_root_bone"));
    EXPECT_EQ(animator.bones.size(), 2u);
    // The rest pose is keyed by the entity's bits, not by the path, and records where the bone
    // stood when it was bound.
    EXPECT_EQ(animator.rest_pose.at(root_bone.bits()).translation, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(world.component<ecs::Parent>(weapon).entity, bot);
    EXPECT_EQ(world.component<ecs::Transform>(weapon).translation, glm::vec3(0.0f));
    EXPECT_EQ(world.component<ecs::Visibility>(own_arms), ecs::Visibility::Hidden);
}

// ---- name tags -----------------------------------------------------------------------------

TagCamera camera_at(glm::vec3 eye) {
    TagCamera camera;
    camera.projection.fov_y = PI / 2.0f;  // tan(half) = 1
    camera.transform = glm::translate(glm::mat4(1.0f), eye);
    return camera;
}

// 0.32 x 720 = 230.4 over 2 d, d at least 0.1, held to 10..30.
TEST(NameTagSize, ShrinksWithDistanceWithinItsBounds) {
    const TagCamera camera = camera_at(glm::vec3(0.0f));
    // Sizes are rounded to whole numbers: 5 m gives 23.04 and so 23, 10 m gives 11.52 and so 12.
    // At 59 m the formula gives 1.95, which is lifted to 10, and at 0.05 m the distance counts as
    // 0.1 and the size stops at 30.
    const std::pair<float, float> cases[] = {{0.05f, 30.0f}, {0.1f, 30.0f}, {5.0f, 23.0f}, {10.0f, 12.0f}, {11.52f, 10.0f}, {59.0f, 10.0f}};
    for (const auto& [distance, size] : cases) EXPECT_FLOAT_EQ(name_tag_size(camera, distance), size) << distance;
    TagCamera tall = camera;
    // The size follows the viewport's height: 0.32 x 1080 = 345.6 over 20 is 17.28, so 17 where
    // the 720 high view gives 12.
    tall.viewport = {1920.0f, 1080.0f};
    EXPECT_FLOAT_EQ(name_tag_size(tall, 10.0f), std::round(0.32f * 1080.0f / 20.0f));
}

TEST(NameTagSpot, HiddenWhenDeadFarBehindOrBlockedForEnemies) {
    // The eye stands at the height of the tags' anchor, so the anchor of a bot straight ahead on
    // the ground falls on the middle of the 1280 x 720 view, at 640, 360.
    const TagCamera camera = camera_at(glm::vec3(0.0f, TAG_ANCHOR_HEIGHT, 0.0f));
    int rays = 0;
    // The callback answers whether the line of sight is clear, so false stands for a wall. It also
    // counts its calls for the check at the end.
    const auto blocked = [&rays](glm::vec3, glm::vec3) {
        ++rays;
        return false;
    };
    const auto clear = [](glm::vec3, glm::vec3) { return true; };
    const auto ahead = name_tag_spot(camera, {0.0f, 0.0f, -10.0f}, true, Team::Red, clear);
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->anchor.x, 640.0f, 0.01f);
    EXPECT_NEAR(ahead->anchor.y, 360.0f, 0.01f);
    EXPECT_FLOAT_EQ(ahead->size, 12.0f);
    EXPECT_FALSE(name_tag_spot(camera, {0.0f, 0.0f, -10.0f}, false, Team::Blue, clear));
    EXPECT_FALSE(name_tag_spot(camera, {0.0f, 0.0f, 10.0f}, true, Team::Blue, clear));
    // The limit of 60 m is itself out of range: at 60 the tag is gone, at 59.9 it shows.
    EXPECT_FALSE(name_tag_spot(camera, {0.0f, 0.0f, -60.0f}, true, Team::Blue, clear));
    EXPECT_TRUE(name_tag_spot(camera, {0.0f, 0.0f, -59.9f}, true, Team::Blue, clear));
    EXPECT_FALSE(name_tag_spot(camera, {0.0f, 0.0f, -10.0f}, true, Team::Red, blocked));
    EXPECT_TRUE(name_tag_spot(camera, {0.0f, 0.0f, -10.0f}, true, Team::Blue, blocked));
    EXPECT_EQ(rays, 1);  // Blue tags never ask
}

TEST(NameTagSpot, NineBotsCostAtMostFiveRays) {
    const TagCamera camera = camera_at(glm::vec3(0.0f, 2.0f, 0.0f));
    int rays = 0;
    const auto counted = [&rays](glm::vec3, glm::vec3) {
        ++rays;
        return true;
    };
    // The bots stand from -4 to 4 m across at 8 m ahead, all in view and in range, so only the
    // team decides about a ray: four Blue bots cost none and five Red ones cost one each.
    for (int i = 0; i < 9; ++i)
        name_tag_spot(camera, {static_cast<float>(i) - 4.0f, 0.0f, -8.0f}, true, i < 4 ? Team::Blue : Team::Red, counted);
    EXPECT_EQ(rays, 5);
}

// A wall between the player's camera and two bots: the Red bot's tag goes, the Blue one's stays;
// a Red bot beside the wall keeps its tag. The view model's camera looks elsewhere and counts not.
TEST(NameTags, AWallHidesAnEnemysTagAndTheViewModelCameraDoesNotCount) {
    app::App app = app::App::headless();
    app.add_plugin(physics::PhysicsPlugin{});
    app.add_systems(app::Update, ecs::sys<update_name_tags>);
    auto& world = app.world();
    world.spawn(ecs::Transform::from_xyz(0, 2, -5), physics::Collider{physics::Box{glm::vec3(5.0f, 5.0f, 0.2f)}});
    const glm::mat4 eye = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 2.0f, 0.0f));
    // PlayerCamera marks the camera that counts. The second camera has a projection and a place
    // but lacks that component.
    world.spawn(camera::PlayerCamera{}, render::PerspectiveProjection{PI / 2.0f}, ecs::Transform::from_xyz(0, 2, 0), ecs::GlobalTransform{eye});
    world.spawn(render::PerspectiveProjection{PI / 2.0f}, ecs::Transform::from_xyz(0, 50, 0), ecs::GlobalTransform{});
    // Returns the tag's entity, not the bot's, because the checks read the tag. Tags start hidden,
    // so a visible one proves that the system has switched it on.
    const auto bot_at = [&](glm::vec3 at, Team team) {
        BotVitals vitals;
        vitals.team = team;
        const ecs::Entity bot = world.spawn(ecs::Transform{at}, ecs::GlobalTransform{glm::translate(glm::mat4(1.0f), at)}, vitals);
        return world.spawn(NameTag{bot}, ui::Node{}, ui::Text{"Rex", arena::demo_export() / "fonts" / "RussoOne-Regular.ttf", 14.0f},
                           ecs::Visibility::Hidden);
    };
    const ecs::Entity red_behind = bot_at({0.0f, 0.0f, -10.0f}, Team::Red);
    const ecs::Entity blue_behind = bot_at({0.5f, 0.0f, -10.0f}, Team::Blue);
    // The line from the eye to this bot passes the wall's depth, z = -5, at x = 10, well beyond
    // the wall's 5, so it is clear.
    const ecs::Entity red_beside = bot_at({20.0f, 0.0f, -10.0f}, Team::Red);
    app.update(1.0 / 64.0);
    app.update(1.0 / 64.0);
    EXPECT_EQ(world.component<ecs::Visibility>(red_behind), ecs::Visibility::Hidden);
    EXPECT_EQ(world.component<ecs::Visibility>(blue_behind), ecs::Visibility::Inherited);
    EXPECT_EQ(world.component<ecs::Visibility>(red_beside), ecs::Visibility::Inherited);
    const ui::Node& node = world.component<ui::Node>(blue_behind);
    const float size = world.component<ui::Text>(blue_behind).size;
    EXPECT_GE(size, TAG_MIN_SIZE);
    EXPECT_LE(size, TAG_MAX_SIZE);
    EXPECT_GT(node.width.value, 0.0f);
    // The label's bottom centre on the anchor, as the player's camera sees it.
    const auto anchor = render::world_to_viewport(render::PerspectiveProjection{PI / 2.0f}, eye, FALLBACK_VIEWPORT,
                                                  {0.5f, TAG_ANCHOR_HEIGHT, -10.0f});
    ASSERT_TRUE(anchor);
    EXPECT_NEAR(node.left.value + node.width.value * 0.5f, anchor->x, 0.01f);
    EXPECT_NEAR(node.top.value + node.height.value, anchor->y, 0.01f);
}

// ---- body animation ------------------------------------------------------------------------

struct Body {
    // These four parts are what drive_body_parameters reads and writes, so the tests call it
    // directly without a world.
    BodyAnim anim;
    animator::Animator animator;
    PlayerBot bot;
    BotVitals vitals;
    // The clock begins again from start with each call, while the animation state carries on from
    // the call before.
    void frames(int count, float dt = 1.0f / 60.0f, bool hits = false, double start = 0.0) {
        for (int i = 0; i < count; ++i) drive_body_parameters(anim, animator, bot, vitals, dt, start + dt * (i + 1), hits);
    }
    // Throws if the parameter was never written, so a missing one fails the test instead of
    // reading as 0.
    float param(const char* name) const { return animator.params.at(name); }
};

TEST(BodyParameters, MotionRelativeToTheYawDrivesTheDirection) {
    const float yaw = 0.6f;
    // At yaw 0 forward is +z and right is -x, which is where the minus in the right vector comes
    // from.
    const glm::vec3 forward{std::sin(yaw), 0.0f, std::cos(yaw)};
    const glm::vec3 right{-std::cos(yaw), 0.0f, std::sin(yaw)};
    const std::pair<glm::vec3, glm::vec2> cases[] = {
        {forward, {0.0f, 1.0f}}, {right, {1.0f, 0.0f}}, {-forward, {0.0f, -1.0f}}, {-right, {-1.0f, 0.0f}}};
    for (const auto& [along, expected] : cases) {
        Body body;
        body.bot.yaw = yaw;
        // The last yaw must match the current one, or the first frame would count as a turn from 0
        // to 0.6 and the rotation speed would not be 0.
        body.anim.last_yaw = yaw;
        body.bot.velocity = along * 5.0f;
        body.frames(15);
        EXPECT_NEAR(glm::length(body.anim.move_dir), 1.0f, 1e-5f);  // 4 units a second: there in 0.25 s
        EXPECT_NEAR(body.anim.move_dir.x, expected.x, 1e-5f);
        EXPECT_NEAR(body.anim.move_dir.y, expected.y, 1e-5f);
        EXPECT_FLOAT_EQ(body.param("MovingSpeed"), 5.0f);
        EXPECT_FLOAT_EQ(body.param("MovingDirectionX"), body.anim.move_dir.x);
        EXPECT_FLOAT_EQ(body.param("RotationSpeed"), 0.0f);
    }
    // At 0.6 m/s the body counts as standing, so the direction falls back to zero at 4 units a
    // second: 1 - 4 x 0.1 = 0.6 after one frame. That this equals the velocity is chance.
    Body standing;
    standing.anim.move_dir = {1.0f, 0.0f};
    standing.bot.velocity = {0.6f, 0.0f, 0.0f};  // below a tenth of 7 m/s
    standing.frames(1, 0.1f);
    EXPECT_NEAR(standing.anim.move_dir.x, 0.6f, 1e-5f);
}

TEST(BodyParameters, TurningDrivesTheTurnValueAndTheRotationSpeed) {
    struct Case {
        float degrees_per_second;
        float turn_target;
        float rotation_speed;
    };
    // The turn value is the rate over 180 with its sign reversed: 180 degrees a second gives -1,
    // and -90 gives 0.5. The rotation speed has no sign and is already 2 at 60 degrees a second,
    // while 10 gives 0.5.
    const Case cases[] = {{180.0f, -1.0f, 2.0f}, {-90.0f, 0.5f, 2.0f}, {10.0f, -10.0f / 180.0f, 0.5f}, {60.0f, -60.0f / 180.0f, 2.0f}};
    for (const Case& c : cases) {
        Body body;
        const float dt = 1.0f / 60.0f;
        // The turn value does not jump to its target, so the yaw goes on at a steady rate for a
        // second before the result is compared.
        for (int i = 0; i < 60; ++i) {
            body.bot.yaw = c.degrees_per_second * PI / 180.0f * dt * static_cast<float>(i + 1);
            body.frames(1, dt);
        }
        EXPECT_NEAR(body.anim.turn, c.turn_target, 1e-3f) << c.degrees_per_second;
        EXPECT_NEAR(body.param("RotationSpeed"), c.rotation_speed, 1e-3f) << c.degrees_per_second;
        EXPECT_FLOAT_EQ(body.param("MovingRotationX"), body.anim.turn);
    }
    Body wrapped;  // from just below pi to just above -pi is a small turn
    wrapped.anim.last_yaw = PI - 0.01f;
    wrapped.bot.yaw = -PI + 0.01f;
    // A frame of one second makes the rate equal the yaw difference: 0.02 rad is 1.15 degrees a
    // second, so the value is -0.0064. Without wrapping, the difference would be almost a full
    // turn the other way.
    wrapped.frames(1, 1.0f);
    EXPECT_NEAR(wrapped.anim.turn, -0.02f * 180.0f / PI / 180.0f, 1e-4f);
}

TEST(BodyParameters, AJumpTriggersOnceAndTheAirStateFollowsItsDelay) {
    Body body;
    body.bot.grounded = true;
    // One frame on the ground comes first, because a jump is recognised by the change from
    // grounded to airborne.
    body.frames(1);
    EXPECT_FLOAT_EQ(body.param("IsGrounded"), 1.0f);
    body.bot.grounded = false;
    body.bot.velocity.y = 4.0f;
    body.frames(1);
    EXPECT_TRUE(body.animator.triggers.contains("Jump"));
    // Cleared by hand, so that a trigger found later must have been set anew. The upward speed
    // stays at 4 in the frames that follow, and that alone must not set it again.
    body.animator.triggers.clear();
    // The air state needs more than 0.35 s: at exactly 0.35 State stays 0, and at 0.36 it becomes
    // 3.
    body.bot.air_time = 0.35f;
    body.frames(5);
    EXPECT_FALSE(body.animator.triggers.contains("Jump"));
    EXPECT_FLOAT_EQ(body.param("State"), 0.0f);
    body.bot.air_time = 0.36f;
    body.frames(1);
    EXPECT_FLOAT_EQ(body.param("State"), 3.0f);
    EXPECT_FLOAT_EQ(body.param("IsGrounded"), 0.0f);

    Body ledge;  // walking off an edge is no jump
    ledge.bot.grounded = true;
    ledge.frames(1);
    ledge.bot.grounded = false;
    // An upward speed of 1 on leaving the ground is too little for a jump, while the 4 above is
    // enough.
    ledge.bot.velocity.y = 1.0f;
    ledge.frames(1);
    EXPECT_FALSE(ledge.animator.triggers.contains("Jump"));
}

// Which of the three reactions is set depends on the bot's random state, so the tests count them
// together.
std::size_t damage_triggers(const animator::Animator& animator) {
    std::size_t count = 0;
    for (const char* name : {"TakeDamage", "TakeDamage2", "TakeDamage3"}) count += animator.triggers.count(name);
    return count;
}

TEST(BodyParameters, EachRiseOfTheFlinchSetsOneDamageTrigger) {
    Body body;
    body.vitals.rng = 12345;
    body.vitals.flinch_timer = FLINCH_TIME;
    body.frames(1);
    EXPECT_EQ(damage_triggers(body.animator), 1u);
    // The pick advances the bot's own random state, so the next reaction draws from a new value.
    EXPECT_NE(body.vitals.rng, 12345u);
    body.animator.triggers.clear();
    // The timer now only falls. Reacting to the timer being above zero, and not to its rise, would
    // set a trigger in frame after frame.
    for (int i = 0; i < 10; ++i) {
        body.vitals.flinch_timer -= 0.02f;
        body.frames(1);
    }
    EXPECT_EQ(damage_triggers(body.animator), 0u);

    // Simulated hits at 60 frames a second: a rise every half second, each answered once.
    Body hit;
    hit.vitals.rng = 99;
    std::size_t reactions = 0;
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) {
        // The timer is counted down here because drive_body_parameters raises it for a simulated
        // hit but leaves running it down to its caller.
        hit.vitals.flinch_timer = std::max(hit.vitals.flinch_timer - dt, 0.0f);
        // The times run from 0.001 to about 0.984 s and so touch two half-second periods, hence
        // two reactions. The extra 0.001 puts frame 30 at 0.501, clear of the boundary where
        // rounding could decide.
        drive_body_parameters(hit.anim, hit.animator, hit.bot, hit.vitals, dt, 0.001 + dt * i, true);
        reactions += damage_triggers(hit.animator);
        hit.animator.triggers.clear();
    }
    EXPECT_EQ(reactions, 2u);
}

TEST(BendAngle, TheSpineTakesThirtyFivePercentInThreeAndTheHeadTheRestWithinItsLimits) {
    // 35 percent of 1.2 is 0.42, shared by three spine bones at 0.14 each; the head takes the
    // other 0.78.
    EXPECT_NEAR(bend_angle("rp_spine_01", 1.2f), 0.14f, 1e-6f);
    EXPECT_NEAR(bend_angle("rp_spine_03", 1.2f), 0.14f, 1e-6f);
    EXPECT_NEAR(bend_angle("rp_head_bone", 1.2f), 0.78f, 1e-6f);
    EXPECT_NEAR(bend_angle("rp_spine_02", -1.2f), -0.14f, 1e-6f);
    // 65 percent of -1.2 would be -0.78, but the head bends this way no further than 25 degrees,
    // or 0.436 rad. The other way it stops at 45 degrees: 2.0 asks for 1.3 and gets 0.785.
    EXPECT_NEAR(bend_angle("rp_head_bone", -1.2f), -0.43633232f, 1e-6f);
    EXPECT_NEAR(bend_angle("rp_head_bone", 2.0f), 0.78539816f, 1e-6f);
    EXPECT_EQ(bend_angle("rp_spine_00", 1.2f), 0.0f);
    EXPECT_EQ(bend_angle("rp_pelvis_bone", 1.2f), 0.0f);
}

// A bound body with the chain in a straight line: the aim bends it, the arms follow, and without a
// target the bend goes away again.
TEST(AnimateBotBodies, TheAimBendsSpineAndHeadAndTheArmsFollow) {
    ecs::World world;
    world.insert_resource(TdmBotOptions{});
    world.insert_resource(app::GameTime{1.0 / 60.0, 1.0, false});
    auto library = std::make_shared<animator::AnimLibrary>();
    // The library holds no clips, so the rotations checked below come from the aim alone.
    world.insert_resource(TdmConfig{{}, {}, {}, library, DEFAULT_TUNING});
    animator::Animator animator;
    std::string path;
    std::vector<ecs::Entity> chain;
    for (const char* name :
         {"royale_player_root_bone", "rp_pelvis_bone", "rp_spine_00", "rp_spine_01", "rp_spine_02", "rp_spine_03", "rp_head_bone"}) {
        // Each bone's key is the path of the names down to it. The entities are not parented to
        // one another, so the system must find them through the animator's map.
        path += (path.empty() ? "" : "/") + std::string(name);
        const glm::vec3 up{0.0f, chain.empty() ? 0.0f : 0.2f, 0.0f};
        chain.push_back(world.spawn(ecs::Transform{up}));
        animator.bones[path] = chain.back().bits();
        // The rest pose has no rotation, so a bone's final rotation is the bend itself and can be
        // read off directly.
        animator.rest_pose[chain.back().bits()] = animator::BonePose{glm::quat(1, 0, 0, 0), up};
    }
    const ecs::Entity arms = world.spawn(ecs::Transform{});
    PlayerBot bot;
    bot.target = ThePlayer{};
    bot.aim_pitch = 2.0f;
    bot.weapon_model = arms;
    const ecs::Entity body = world.spawn(bot, BotVitals{}, BodyAnim{}, std::move(animator));
    auto animate = ecs::make_system(ecs::sys<animate_bot_bodies>);
    for (int i = 0; i < 30; ++i) animate->run(world, "system");  // 0.5 s at 3 rad/s: the pitch is held at 1.2
    EXPECT_NEAR(world.component<BodyAnim>(body).spine_pitch, 1.2f, 1e-5f);
    const auto pitch_of = [&](ecs::Entity e) {
        const glm::quat q = world.component<ecs::Transform>(e).rotation;
        return 2.0f * std::atan2(q.x, q.w);  // a turn about x only
    };
    // A positive aim pitch turns the bones by a negative angle about x. The three spine bones and
    // the head add up to 3 x 0.14 + 0.78 = 1.2, the full pitch that the arms take in one turn.
    for (std::size_t i : {3u, 4u, 5u}) EXPECT_NEAR(pitch_of(chain[i]), -0.14f, 1e-5f) << i;
    EXPECT_NEAR(pitch_of(chain[6]), -0.78f, 1e-5f);
    EXPECT_NEAR(pitch_of(chain[2]), 0.0f, 1e-6f);
    EXPECT_NEAR(pitch_of(arms), -1.2f, 1e-5f);

    // Only the target goes; aim_pitch still says 2.0. The bend must therefore depend on having a
    // target, and at 3 rad/s the 1.2 is undone in 0.4 s, within the 30 frames.
    world.get_mut<PlayerBot>(body)->target.reset();
    for (int i = 0; i < 30; ++i) animate->run(world, "system");
    EXPECT_NEAR(world.component<BodyAnim>(body).spine_pitch, 0.0f, 1e-6f);
    EXPECT_NEAR(pitch_of(chain[6]), 0.0f, 1e-6f);
    EXPECT_NEAR(pitch_of(arms), 0.0f, 1e-6f);
}

// The demo's body and weapon as a match loads them: the hook-up binds the spine chain, every
// track of anims.json finds its bone, the controller runs, and the mirrored arms get their fix.
TEST(DemoBody, HooksUpAnimatesAndHasItsMirroredArmsFixed) {
    const auto demo = arena::demo_export();
    ASSERT_TRUE(std::filesystem::exists(demo / BODY_SCENE)) << "no demo export at " << demo;
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin(demo, 2));
    app.add_plugin(anim::anim_plugin);
    app.add_plugin(gltf::gltf_plugin);
    auto& world = app.world();
    world.insert_resource(TdmBotOptions{});
    const auto library = animator::load_anim_library(demo);
    ASSERT_NE(library, nullptr);
    world.insert_resource(TdmConfig{{}, {}, {}, library, DEFAULT_TUNING});
    // The hook-up is chained before the animation, so the bones bound in a frame are there for the
    // animation that follows it.
    app.add_systems(app::Update, ecs::chain(ecs::sys<apply_bot_skins>, ecs::sys<animate_bot_bodies>));
    // The winding fix is ordered after transform propagation, so it works with the global
    // transforms of the same frame.
    app.add_systems(app::PostUpdate, ecs::configure(ecs::sys<mirrored_skins::fix_mirrored_skins>).after(ecs::TransformPropagate{}));
    const auto& server = world.resource<assets::AssetServer>();
    // The weapon is spawned on its own, without a parent; becoming the bot's child is part of what
    // the hook-up has to do.
    const ecs::Entity weapon = world.spawn(
        ecs::Transform{}, ecs::Visibility::Inherited,
        gltf::SceneRoot{server.load_with_settings<gltf::Gltf>("weapons/Weapon3/weapon.gltf", loading_presets::skinned_gltf_settings), 0});
    PlayerBot state;
    state.weapon_model = weapon;
    state.velocity = {0.0f, 0.0f, 5.0f};
    state.grounded = true;
    const ecs::Entity bot = world.spawn(
        ecs::Transform{}, ecs::Visibility::Inherited, state, BotVitals{}, BodyAnim{}, animator::Animator{},
        gltf::SceneRoot{server.load_with_settings<gltf::Gltf>(std::string(BODY_SCENE), loading_presets::skinned_gltf_settings), 0});
    // Waiting for the asset server before each frame removes the loading speed from the result.
    // The limit of 200 frames ends the loop if the hook-up never happens, and the check after it
    // then fails.
    for (int i = 0; i < 200 && !world.get<Hooked>(bot); ++i) {
        server.wait_idle();
        app.update(1.0 / 60.0);
    }
    ASSERT_NE(world.get<Hooked>(bot), nullptr);
    // Another half second lets the controller run on the bound body. The state set above, grounded
    // and moving at 5 m/s, is what should bring it to Locomotion.
    for (int i = 0; i < 30; ++i) app.update(1.0 / 60.0);

    const animator::Animator& animator = world.component<animator::Animator>(bot);
    EXPECT_TRUE(animator.bones.contains("royale_player_root_bone/rp_pelvis_bone/rp_spine_00/rp_spine_01/rp_spine_02/rp_spine_03/rp_head_bone"));
    // A track whose path matches no bone would have nothing to move, so each path in the library
    // must be a key in the bone map.
    for (const auto& [name, clip] : library->clips)
        for (const animator::Track& track : clip.tracks) EXPECT_TRUE(animator.bones.contains(track.path)) << name << ": " << track.path;
    EXPECT_EQ(animator::current_state_name(animator, *library).value_or("-"), "Locomotion");
    EXPECT_EQ(world.component<ecs::Parent>(weapon).entity, bot);

    std::size_t fixed = 0;
    // Only the weapon's parts are searched. Each part with a Winding must have left its unflipped
    // mesh, and the mirrored ones among them are counted.
    for (const ecs::Entity part : ecs::descendants_bfs(world, weapon))
        if (const auto* winding = world.get<mirrored_skins::Winding>(part)) {
            fixed += winding->mirrored ? 1 : 0;
            EXPECT_NE(world.component<assets::Mesh3d>(part).handle, winding->unflipped);
        }
    EXPECT_EQ(fixed, 2u);  // the sleeve and the hand
}

}  // namespace
}  // namespace tdm_bots
