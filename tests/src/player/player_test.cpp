/*
 * Checks where a player starts and what kills or returns one. The spawn choice is tested as a
 * plain function over markers and as a system that honours the options override. The kill tests
 * build a small world, run the kill system by hand and read health and position afterwards. With a
 * PlayerState present, a kill takes two runs: the first sets health to zero and leaves the body in
 * place, the next moves it back to its spawn point.
 */
#include <gtest/gtest.h>

#include <array>

#include "match/collision_layers.hpp"
#include "movement_fixture.hpp"
#include "player/player_options.hpp"
#include "shell/engine.hpp"

namespace player_test {

using map::Marker;

TEST(SpawnPosition, MarkersPickTheSpawnAndTheFallbacksApply) {
    struct Case {
        const char* what;
        std::vector<Marker> markers;
        glm::vec3 expected;
    };
    // The start lies 1 above the chosen marker, so {1, 2, 3} gives {1, 3, 3}. For the bonus zones
    // the mean x is (0 + 10 + 4) / 3, about 4.67, so the zone at 4 is nearest and gives {4, 1, 0}.
    // With no usable marker the answer is {0, 5, 0}.
    const Case cases[] = {
        {"first player spawn, lifted", {{"EnemySpawn", {9, 9, 9}}, {"PlayerSpawnPoint", {1, 2, 3}}}, {1, 3, 3}},
        {"flag excludes", {{"MultyPlayerCreateZoneFlag", {9, 9, 9}}, {"MultyPlayerCreateZone", {4, 0, 4}}}, {4, 1, 4}},
        {"bonus excludes", {{"BonusPlayerZone", {9, 9, 9}}}, {0, 5, 0}},
        {"bonus zone nearest the mean",
         {{"BonusCreationZone1", {0, 0, 0}}, {"BonusCreationZone2", {10, 0, 0}}, {"BonusCreationZone3", {4, 0, 0}}},
         {4, 1, 0}},
        {"lower-case zone names do not count", {{"bonuscreationzone1", {3, 3, 3}}}, {0, 5, 0}},
        {"no markers", {}, {0, 5, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(player::spawn_position(c.markers), c.expected) << c.what;
}

struct KillTest : ::testing::Test, MovementWorld {
    std::unique_ptr<ecs::System> kill = ecs::make_system(ecs::sys<player::kill_plane>);
    void run_kill() { kill->run(world, "system"); }
    float health() const { return world.resource<player::PlayerState>().health; }
};

TEST_F(KillTest, ADeadTriggerKillsThroughTheColliderContacts) {
    floor();
    const auto zone = solid(physics::Box{glm::vec3(2)}, glm::vec3(0, 1, 0));
    world.insert(zone, physics::Sensor{});
    world.insert(zone, physics::CollisionLayers{collision::TRIGGER, collision::ALL});
    world.insert(zone, map::Trigger{"KillZone_DEAD"});
    world.insert_resource(player::PlayerState{});
    // Starts outside the zone, so the first run proves that the trigger does not kill from a
    // distance.
    spawn(glm::vec3(5, 1, 0));
    physics::sync_physics_world(world);
    physics::update_sensor_contacts(world);
    run_kill();
    EXPECT_EQ(health(), player::FULL_HEALTH);
    world.insert(player, ecs::Transform{glm::vec3(0, 1, 0)});
    // Contacts come from the synced physics world, so the moved transform is synced first, then
    // the contacts are updated, then the kill system runs. In another order the system would still
    // see the old contacts.
    physics::sync_physics_world(world);
    physics::update_sensor_contacts(world);
    run_kill();
    EXPECT_EQ(health(), 0.0f);
    run_kill();  // dead and still inside: back to the spawn point
    EXPECT_EQ(position(), glm::vec3(5, 1, 0));
}

TEST_F(KillTest, ATriggerWithoutDeadInItsNameIsHarmless) {
    const auto zone = solid(physics::Box{glm::vec3(2)}, glm::vec3(0, 1, 0));
    world.insert(zone, physics::Sensor{});
    world.insert(zone, map::Trigger{"Checkpoint"});
    world.insert_resource(player::PlayerState{});
    spawn(glm::vec3(0, 1, 0));
    physics::sync_physics_world(world);
    physics::update_sensor_contacts(world);
    run_kill();
    EXPECT_EQ(health(), player::FULL_HEALTH);
}

TEST_F(KillTest, FallingBelowTheMapKillsOnceThenReturnsTheBody) {
    world.insert_resource(player::PlayerState{});
    spawn(glm::vec3(1, 2, 3));
    world.insert(player, ecs::Transform{glm::vec3(0, -201, 0)});
    edit([](Player& p) { p.velocity = glm::vec3(0, -17, 0); p.push = glm::vec3(1, 0, 0); });
    run_kill();
    EXPECT_EQ(health(), 0.0f);
    EXPECT_EQ(position().y, -201.0f);
    run_kill();
    EXPECT_EQ(position(), glm::vec3(1, 2, 3));
    // The return zeroes the fall speed but leaves push as it was.
    EXPECT_EQ(state().velocity, glm::vec3(0));
    EXPECT_EQ(state().push, glm::vec3(1, 0, 0));
}

TEST_F(KillTest, ADeadlyTouchIsClearedAndKillsAndWithoutStateOnlyMovesBack) {
    world.insert_resource(player::PlayerState{});
    spawn(glm::vec3(1, 2, 3));
    edit([](Player& p) { p.touched_deadly = true; });
    run_kill();
    EXPECT_EQ(health(), 0.0f);
    // The run that reads the flag also clears it, or one touch would count again on the next run.
    EXPECT_FALSE(state().touched_deadly);
    // With no PlayerState there is no health to take, so the same touch moves the body back within
    // a single run.
    world.remove_resource<player::PlayerState>();
    world.insert(player, ecs::Transform{glm::vec3(7, 7, 7)});
    edit([](Player& p) { p.touched_deadly = true; });
    run_kill();
    EXPECT_EQ(position(), glm::vec3(1, 2, 3));
}

TEST_F(KillTest, SpawnLogsThePositionAndHonoursTheOverride) {
    world.insert_resource(map::MapMarkers{{{"PlayerSpawn", {1, 0, 0}}}});
    auto spawn_system = ecs::make_system(ecs::sys<player::player_spawn>);
    // The numbers alone carry the override; set is not touched here. They are used exactly as
    // given, so y stays -2 and is not lifted by 1 as a marker's would be.
    world.resource_mut<player::PlayerOptions>().spawn.numbers = std::array{4.5f, -2.0f, 8.0f};
    spawn_system->run(world, "system");
    // The spawn is queued as a command, so the query can find the player after this call.
    world.apply_commands();
    auto players = world.query<const Player&, const ecs::Transform&>();
    ASSERT_EQ(players.count(), 1u);
    const auto [p, transform] = *players.single();
    EXPECT_EQ(transform.translation, glm::vec3(4.5f, -2, 8));
    EXPECT_EQ(p.spawn_point, glm::vec3(4.5f, -2, 8));
}

}  // namespace player_test
