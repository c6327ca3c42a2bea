/*
 * Follows a map's collider records from JSON to physics entities. The early tests check the pure
 * steps: splitting the world matrix, building a shape and bounding its reach. The SpawnTest cases
 * write a whole colliders.json, spawn from it and compare both the entities and the exact log
 * lines, since skipped records show up in the log. The last test covers the counter that tells
 * when collision is ready.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "shell/engine.hpp"
#include "world/map_collision.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace map_collision_test {

using map::ColliderDef;

// Flattens column by column, the order decompose_world_matrix reads: element 4 * c + r is row r of
// column c, so the translation sits at 12 to 14.
std::array<float, 16> columns(glm::mat4 m) {
    std::array<float, 16> out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[static_cast<std::size_t>(c * 4 + r)] = m[c][r];
    return out;
}

struct DecompositionCase {
    const char* what;
    glm::mat4 matrix;
    glm::vec3 scale;
};

// A rotation cannot mirror, so a negative determinant has to end up in the scale, and it goes on
// x. Mirroring y by -5 therefore comes back as (-1, 5, 1) with an extra half turn about z in the
// rotation. The signs differ from the input, but the rebuilt matrix must still equal it.
TEST(WorldMatrix, DecomposesIntoTranslationProperRotationAndSignedScale) {
    const glm::mat4 turn = glm::mat4_cast(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    const DecompositionCase cases[] = {
        {"identity", glm::mat4(1.0f), {1, 1, 1}},
        {"translation", moved, {1, 1, 1}},
        {"turned and stretched", moved * turn * glm::scale(glm::mat4(1.0f), glm::vec3(2, 3, 4)), {2, 3, 4}},
        {"mirrored in x", glm::scale(glm::mat4(1.0f), glm::vec3(-2, 1, 1)), {-2, 1, 1}},
        {"mirrored in y: x takes the sign", turn * glm::scale(glm::mat4(1.0f), glm::vec3(1, -5, 1)), {-1, 5, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto transform = map::decompose_world_matrix(columns(c.matrix));
        ASSERT_TRUE(transform) << transform.error();
        EXPECT_NEAR(glm::length(transform->scale - c.scale), 0.0f, 1e-5f);
        // The rotation must be a unit quaternion, which shows that no scale or mirroring has
        // leaked into it.
        EXPECT_NEAR(glm::length(transform->rotation), 1.0f, 1e-5f);
        const glm::mat4 rebuilt = transform->matrix();
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(glm::length(rebuilt[col] - c.matrix[col]), 0.0f, 1e-5f);
    }
}

TEST(WorldMatrix, ColumnLengthsCountAllFourNumbers) {
    glm::mat4 m(1.0f);
    // The fourth number belongs to the bottom row, which is 0 in an ordinary transform. It still
    // counts: the square root of 3 * 3 + 4 * 4 is 5, where the first three alone would give 3.
    m[1] = glm::vec4(0, 3, 0, 4);
    auto transform = map::decompose_world_matrix(columns(m));
    ASSERT_TRUE(transform);
    EXPECT_FLOAT_EQ(transform->scale.y, 5.0f);
}

TEST(WorldMatrix, RefusesNumbersThatAreNotFiniteAndCollapsedAxes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Elements 0 and 5 lie on the diagonal and 14 is the z translation, so both the axes and the
    // position are covered.
    for (const std::size_t at : {0u, 5u, 14u}) {
        for (const float bad : {nan, inf}) {
            auto numbers = columns(glm::mat4(1.0f));
            numbers[at] = bad;
            EXPECT_FALSE(map::decompose_world_matrix(numbers));
        }
    }
    // A zero scale on y leaves that column without a direction, so no rotation can be recovered
    // from it.
    EXPECT_FALSE(map::decompose_world_matrix(columns(glm::scale(glm::mat4(1.0f), glm::vec3(1, 0, 1)))));
}

// Size, radius, height, centre and direction stay unset, so a test sees the defaults unless it
// fills one in.
ColliderDef def_of(const char* kind) {
    ColliderDef def;
    def.name = "c";
    def.kind = kind;
    def.world = columns(glm::mat4(1.0f));
    return def;
}

// The result has two layers: the outer one holds a shape or an error, the inner one is empty when
// the kind has no primitive shape. Hence the star and arrow in these lines.
TEST(ColliderShape, KindsGiveTheirShapesAndDefaults) {
    auto box = def_of("box");
    EXPECT_EQ(std::get<physics::Box>((*map::collider_shape(box))->shape).half_extents, glm::vec3(0.5f));
    // Signs are dropped and each side is halved, so (-2, 1, 3) becomes (1, 0.5, 1.5).
    box.size = glm::vec3(-2, 1, 3);
    EXPECT_EQ(std::get<physics::Box>((*map::collider_shape(box))->shape).half_extents, glm::vec3(1, 0.5f, 1.5f));

    auto sphere = def_of("sphere");
    EXPECT_EQ(std::get<physics::Sphere>((*map::collider_shape(sphere))->shape).radius, 0.5f);
    sphere.radius = -2.0f;
    EXPECT_EQ(std::get<physics::Sphere>((*map::collider_shape(sphere))->shape).radius, 2.0f);

    auto capsule = def_of("capsule");
    const auto plain = std::get<physics::Capsule>((*map::collider_shape(capsule))->shape);
    EXPECT_EQ(plain.radius, 0.5f);
    EXPECT_EQ(plain.half_segment, 0.5f);  // height 2 less both caps
    // A height of 0.8 is less than the two caps' 1.0, so the straight part is held at 0 and does
    // not go negative.
    capsule.height = 0.8f;
    EXPECT_EQ(std::get<physics::Capsule>((*map::collider_shape(capsule))->shape).half_segment, 0.0f);

    // A mesh is not an error: the call succeeds with an empty optional, and the record can be
    // passed over quietly.
    EXPECT_FALSE(*map::collider_shape(def_of("mesh")));
}

TEST(ColliderShape, CapsuleDirectionTurnsItsAxis) {
    struct Case {
        std::optional<std::uint32_t> direction;
        glm::vec3 axis;
    };
    // 0 is x and 2 is z; y serves for 1, for unknown numbers such as 7 and for a missing
    // direction.
    const Case cases[] = {{0u, {1, 0, 0}}, {2u, {0, 0, 1}}, {1u, {0, 1, 0}}, {7u, {0, 1, 0}}, {std::nullopt, {0, 1, 0}}};
    for (const auto& c : cases) {
        auto capsule = def_of("capsule");
        capsule.direction = c.direction;
        const glm::vec3 axis = (*map::collider_shape(capsule))->rotation * glm::vec3(0, 1, 0);
        // A capsule looks the same from both ends, so the axis may point either way and is
        // compared without its sign. The 99 in the message marks a missing direction.
        EXPECT_NEAR(glm::length(glm::abs(axis) - c.axis), 0.0f, 1e-6f) << c.direction.value_or(99);
    }
}

TEST(ColliderShape, ACapsuleOfAtMostTwiceItsRadiusKeepsOnlyItsCaps) {
    struct Case {
        std::optional<float> radius;
        float height;
        float half_segment;
    };
    // The straight half is half the height less the radius, never below 0: height 3 with radius
    // -0.5 gives 1.5 - 0.5 = 1, and height 2.5 with the default radius gives 0.75. A finite height
    // of zero or less is accepted and leaves a ball.
    const Case cases[] = {{0.5f, 0.8f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.5f, -1.0f, 0.0f},
                          {-0.5f, 3.0f, 1.0f}, {std::nullopt, 2.5f, 0.75f}, {0.25f, -0.0f, 0.0f}};
    for (const auto& c : cases) {
        auto capsule = def_of("capsule");
        capsule.radius = c.radius;
        capsule.height = c.height;
        auto shape = map::collider_shape(capsule);
        ASSERT_TRUE(shape) << c.height << ": " << shape.error();
        const auto made = std::get<physics::Capsule>((*shape)->shape);
        EXPECT_EQ(made.half_segment, c.half_segment) << c.height;
        EXPECT_EQ(made.radius, std::abs(c.radius.value_or(0.5f))) << c.height;
    }
}

// A radius of 0, with either sign, and any infinite or NaN size are refused outright. Clamping
// covers finite heights alone, so minus infinity is an error although -1 is not.
TEST(ColliderShape, UnusableSizesAreRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto zero = def_of("sphere");
    zero.radius = 0.0f;
    auto zero_capsule = def_of("capsule");
    zero_capsule.radius = -0.0f;
    auto endless = def_of("capsule");
    endless.radius = inf;
    auto endless_height = def_of("capsule");
    endless_height.height = -inf;
    auto unknown_height = def_of("capsule");
    unknown_height.height = nan;
    auto huge_box = def_of("box");
    huge_box.size = glm::vec3(1, inf, 1);
    for (const auto& def : {zero, zero_capsule, endless, endless_height, unknown_height, huge_box})
        EXPECT_FALSE(map::collider_shape(def)) << def.kind;
}

// Reach is a bound, not an exact distance: the length of the translation plus the largest absolute
// scale times the centre's distance and the shape's own radius. The box gives 100 + 3 * (2 + 5) =
// 121, with the 3 taken from the mirrored y axis. For the capsule it is half the straight part
// plus the radius, 2 + 0.5.
TEST(ColliderShape, ReachBoundsTheShapeFromTheOrigin) {
    auto box = def_of("box");
    box.size = glm::vec3(6, 0, 8);  // half diagonal 5
    box.center = glm::vec3(0, 2, 0);
    const ecs::Transform placed{glm::vec3(0, 0, 100), glm::quat(1, 0, 0, 0), glm::vec3(1, -3, 2)};
    EXPECT_FLOAT_EQ(map::collider_reach(box, placed, **map::collider_shape(box)), 100.0f + 3.0f * (2.0f + 5.0f));
    auto capsule = def_of("capsule");
    capsule.height = 5.0f;  // radius 0.5, straight part 4
    EXPECT_FLOAT_EQ(map::collider_reach(capsule, ecs::Transform{}, **map::collider_shape(capsule)), 2.5f);
}

constexpr std::string_view IDENTITY = "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]";

// Names and kinds go in unescaped, so they must not contain quotes. Any extra text has to begin
// with a comma, because it follows directly after the world matrix; the doubled braces are fmt's
// way to print one.
std::string record(std::string_view name, std::string_view kind, bool trigger, std::string_view extra = "") {
    return fmt::format(R"({{"name": "{}", "kind": "{}", "trigger": {}, "world": {}{}}})", name, kind, trigger, IDENTITY, extra);
}

struct SpawnTest : ::testing::Test {
    support::TempFolder data;
    // Captured from trace upwards so that the info, warning and error lines are all kept for
    // comparison.
    support::LogCapture log{spdlog::level::trace};
    ecs::World world;

    // Spawning just queues commands, and nothing is in the world until apply_commands has run. A
    // second call overwrites the file but keeps the entities already there.
    void spawn(std::string_view text) {
        data.write("colliders.json", text);
        ecs::Commands commands(world, "test");
        map::spawn_primitive_colliders(commands, data.path() / "colliders.json");
        world.apply_commands();
    }
    // The shape child of the collider entity named name.
    ecs::Entity shape_of(std::string_view name) {
        // A collider is a named entity with its shape as first child, so the search is by the
        // parent's name. The first match is taken, which means names in a test should be unique.
        for (auto [entity, entity_name] : world.query<ecs::Entity, const ecs::Name&>())
            if (entity_name.value == name) return world.component<ecs::Children>(entity).entities.at(0);
        // This marks the test as failed but does not stop it, so an entity still has to be
        // returned.
        ADD_FAILURE() << "no collider " << name;
        return {};
    }
    // Compares whole lines including the level in front, so a change of wording or severity fails
    // the test.
    bool logged(std::string_view line) const {
        for (const auto& l : log.lines())
            if (l == line) return true;
        return false;
    }
};

TEST_F(SpawnTest, SurfacesAndTriggersGoOnTheShapeEntity) {
    // A name with DeadColl makes a solid collider deadly but leaves a trigger without a surface,
    // since the trigger keeps its name to be recognised by. The Trampoline tag gives a surface to
    // solids and triggers alike and wins over the name, as the Jumper record shows. The mesh
    // record is in neither count.
    spawn("[" + record("Wall", "box", false) + "," + record("pit_DeadColl", "box", false) + "," +
          record("DeadCollZone", "box", true) + "," + record("Jumper DEADCOLL", "box", false, R"(, "tag": "Trampoline")") + "," +
          record("Lift", "sphere", true, R"(, "tag": "Trampoline")") + "," + record("Mesh", "mesh", false) + "]");
    EXPECT_TRUE(logged("info colliders: 3 solid shapes, 2 triggers"));
    EXPECT_FALSE(world.has<map::Surface>(shape_of("Wall")));
    EXPECT_EQ(world.component<map::Surface>(shape_of("pit_DeadColl")).kind, map::Surface::DEADLY);
    const auto dead_trigger = shape_of("DeadCollZone");
    EXPECT_FALSE(world.has<map::Surface>(dead_trigger));
    EXPECT_EQ(world.component<map::Trigger>(dead_trigger).name, "DeadCollZone");
    EXPECT_TRUE(world.has<physics::Sensor>(dead_trigger));
    EXPECT_EQ(world.component<physics::CollisionLayers>(dead_trigger), (physics::CollisionLayers{2, 0xFFFFFFFF}));
    EXPECT_EQ(world.component<map::Surface>(shape_of("Jumper DEADCOLL")).kind, map::Surface::TRAMPOLINE);
    EXPECT_FALSE(world.has<physics::Sensor>(shape_of("Jumper DEADCOLL")));
    const auto lift = shape_of("Lift");
    EXPECT_EQ(world.component<map::Surface>(lift).kind, map::Surface::TRAMPOLINE);
    EXPECT_TRUE(world.has<map::Trigger>(lift));
    EXPECT_FALSE(world.has<physics::CollisionLayers>(shape_of("Wall")));  // the default: first layer
}

TEST_F(SpawnTest, TheShapeEntityCarriesCentreAndCapsuleRotation) {
    spawn("[" + record("Pole", "capsule", false, R"(, "center": [1, 2, 3], "direction": 0)") + "]");
    const auto& transform = world.component<ecs::Transform>(shape_of("Pole"));
    EXPECT_EQ(transform.translation, glm::vec3(1, 2, 3));
    // glm takes w first, so this is a quarter turn about z, which lays the capsule's y axis along
    // x for direction 0.
    EXPECT_EQ(transform.rotation, glm::quat(0.70710677f, 0, 0, 0.70710677f));
    EXPECT_EQ(transform.scale, glm::vec3(1));
}

TEST_F(SpawnTest, UnusableRecordsAreSkippedWithAnErrorLine) {
    spawn("[" + record("Ball", "sphere", false, R"(, "radius": 0)") + "," + record("Low", "capsule", false, R"(, "height": -1)") +
          "," + R"({"name": "Flat", "kind": "box", "trigger": false, "world": [1,0,0,0, 0,0,0,0, 0,0,1,0, 0,0,0,1]})" + "," +
          record("Ok", "sphere", false, R"(, "radius": -0.25)") + "]");
    const auto path = (data.path() / "colliders.json").string();
    EXPECT_TRUE(logged("error " + path + ": collider \"Ball\" skipped: radius 0 is not usable"));
    EXPECT_TRUE(logged("error " + path + ": collider \"Flat\" skipped: world matrix has a collapsed axis"));
    // One bad record does not stop the others: Low and Ok remain out of the four.
    EXPECT_TRUE(logged("info colliders: 2 solid shapes, 0 triggers"));
    EXPECT_EQ(std::get<physics::Sphere>(world.component<physics::Collider>(shape_of("Ok")).shape).radius, 0.25f);
    // A negative height is a capsule of its two caps, not an error.
    EXPECT_EQ(std::get<physics::Capsule>(world.component<physics::Collider>(shape_of("Low")).shape).half_segment, 0.0f);
}

std::string boxes(int count, std::string_view name) {
    std::string text;
    // Odd numbers become triggers, so a run starting at 0 splits evenly between solids and
    // triggers when the count is even.
    for (int i = 0; i < count; ++i) text += (text.empty() ? "" : ",") + record(fmt::format("{} {}", name, i), "box", i % 2 == 1);
    return text;
}

TEST_F(SpawnTest, AFileGetsAtMostTheColliderLimitWithOneWarning) {
    // The mesh record comes first to show that it takes no place: the full limit of boxes must
    // still be spawned after it. Two boxes go over the limit so that a warning repeated for each
    // of them would be noticed.
    spawn("[" + record("Mesh", "mesh", false) + "," + boxes(map::MAX_COLLIDERS + 2, "Box") + "]");
    const auto path = (data.path() / "colliders.json").string();
    EXPECT_TRUE(logged(fmt::format("warning {}: more than {} colliders; the rest are skipped", path, map::MAX_COLLIDERS)));
    // Holds because the boxes alternate and the limit is even; with an odd limit the halves would
    // not add up to it.
    EXPECT_TRUE(logged(fmt::format("info colliders: {} solid shapes, {} triggers", map::MAX_COLLIDERS / 2, map::MAX_COLLIDERS / 2)));
    EXPECT_EQ(world.query<const physics::Collider&>().count(), static_cast<std::size_t>(map::MAX_COLLIDERS));
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("more than") != std::string::npos; }), 1);
}

TEST_F(SpawnTest, CollidersReachingTooFarAreSkippedWithOneWarning) {
    const std::string far_world = "[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,200000,0,1]";
    // Huge fails on its half size of 5e8 and Far on its position 200000 m up. Wide stays, because
    // its half size of 99500 m counts and not the full 199000.
    spawn("[" + record("Huge", "box", false, R"(, "size": [1e9, 1, 1])") + "," +
          R"({"name": "Far", "kind": "sphere", "trigger": true, "world": )" + far_world + "}," +
          record("Wide", "box", false, R"(, "size": [199000, 1, 1])") + "," +
          R"({"name": "Stretched", "kind": "sphere", "trigger": false, "center": [0, 0, 1], "world": [2e5,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]},)" +
          record("Ok", "box", false, R"(, "center": [0, 0, 1])") + "]");
    const auto path = (data.path() / "colliders.json").string();
    // All the skipped colliders share one line that gives their number and names the first, so a
    // bad map cannot flood the log.
    EXPECT_TRUE(logged("warning " + path + ": 3 colliders reach further than 100000 m from the map's origin and are skipped (the first: \"Huge\")"))
        << log.text();
    EXPECT_TRUE(logged("info colliders: 2 solid shapes, 0 triggers"));
    EXPECT_EQ(world.query<const physics::Collider&>().count(), 2u);
}

TEST_F(SpawnTest, AnEmptyArrayLogsZeroCountsAndABrokenFileOnlyTheError) {
    spawn("[]");
    EXPECT_TRUE(logged("info colliders: 0 solid shapes, 0 triggers"));
    // Record B repeats a key and has a world matrix of one number. Record A is valid but must not
    // be spawned either: a file that fails to parse yields no colliders at all.
    spawn("[" + record("A", "box", false) + "," + R"({"name": "B", "kind": "box", "trigger": false, "trigger": true, "world": [1]})" + "]");
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 tests for a prefix, so the wording after the path is left open.
    EXPECT_EQ(lines.back().rfind("error " + (data.path() / "colliders.json").string() + ": ", 0), 0u) << lines.back();
    EXPECT_EQ(world.query<const physics::Collider&>().count(), 0u);
}

TEST(CollisionReady, CountsOnlyOnceTheMeshCollidersExist) {
    ecs::World world;
    world.insert_resource(map::CollisionReady{});
    // One system object is run repeatedly by hand, each run standing for a frame.
    auto count = ecs::make_system(ecs::sys<map::count_collision_ready>);
    // No CollisionMeshes entity exists yet, so having nothing pending does not count as ready.
    count->run(world, "system");
    EXPECT_EQ(world.resource<map::CollisionReady>().frames, 0u);
    // The root is there but its colliders are still being built, which holds the counter at 0
    // until the pending marker is removed.
    const auto root = world.spawn(map::CollisionMeshes{}, map::PendingMeshColliders{});
    count->run(world, "system");
    EXPECT_EQ(world.resource<map::CollisionReady>().frames, 0u);
    world.remove<map::PendingMeshColliders>(root);
    count->run(world, "system");
    count->run(world, "system");
    EXPECT_EQ(world.resource<map::CollisionReady>().frames, 2u);
    // The counter stops at its largest value; wrapping to 0 would make collision look unready
    // again.
    world.resource_mut<map::CollisionReady>().frames = 0xFFFFFFFF;
    count->run(world, "system");
    EXPECT_EQ(world.resource<map::CollisionReady>().frames, 0xFFFFFFFFu);
}

}  // namespace map_collision_test
