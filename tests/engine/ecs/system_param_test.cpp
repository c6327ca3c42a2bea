/*
 * Adds a parameter kind to the ECS by specializing SystemParam, then runs systems that take it.
 * When ready finds an Ammo resource, get builds the argument; when it does not, the body is
 * skipped and the text from missing goes to the world's error handler. The systems write what they
 * received into the Seen resource, which the tests compare after their runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/ecs.hpp"

namespace ecs_param_test {

struct Ammo {
    int rounds = 0;
};

// A parameter kind of this test's own: the ammo count, and how often this system asked for it.
struct AmmoReading {
    int rounds;
    int reading;
};

}  // namespace ecs_param_test

template <>
struct quill::ecs::SystemParam<ecs_param_test::AmmoReading> {
    // Kept by the built system between runs, so the count belongs to one system and not to the
    // world.
    struct State {
        int readings = 0;
    };
    // Guards get, whose plain resource access panics when Ammo is absent.
    static bool ready(const SystemContext& ctx) { return ctx.world.contains_resource<ecs_param_test::Ammo>(); }
    static std::string missing() { return "no ammo counter"; }
    static ecs_param_test::AmmoReading get(State& state, SystemContext& ctx) {
        return ecs_param_test::AmmoReading{ctx.world.resource<ecs_param_test::Ammo>().rounds, ++state.readings};
    }
};

namespace ecs_param_test {

using namespace quill::ecs;

struct Seen {
    std::vector<std::string> lines;
};

void show_ammo(AmmoReading ammo, ResMut<Seen> seen) {
    seen->lines.push_back(std::to_string(ammo.rounds) + " at reading " + std::to_string(ammo.reading));
}

void wants_ammo(Option<AmmoReading> ammo, ResMut<Seen> seen) { seen->lines.push_back(ammo ? "ammo" : "none"); }

class CustomParam : public testing::Test {
protected:
    CustomParam() {
        // The systems require ResMut<Seen>, so without this they would not run even with ammo
        // present.
        world.insert_resource(Seen{});
        world.set_error_handler([this](std::string_view kind, std::string_view name, std::string_view error) {
            errors.push_back(std::string(kind) + " " + std::string(name) + " failed: " + std::string(error));
        });
    }
    const std::vector<std::string>& seen() { return world.resource<Seen>().lines; }

    World world;
    std::vector<std::string> errors;
};

TEST_F(CustomParam, IsBuiltEachRunWithStateOfItsOwn) {
    world.insert_resource(Ammo{30});
    auto system = make_system(sys<show_ammo>);
    system->run(world, "system");
    world.resource_mut<Ammo>().rounds = 29;
    system->run(world, "system");
    // A second system from the same function starts with a fresh State: it sees the current 29
    // rounds but counts reading 1 again.
    make_system(sys<show_ammo>)->run(world, "system");
    EXPECT_EQ(seen(), (std::vector<std::string>{"30 at reading 1", "29 at reading 2", "29 at reading 1"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(CustomParam, MissingDataSkipsTheSystemWithItsOwnReason) {
    auto system = make_system(sys<show_ammo>);
    system->run(world, "system");
    system->run(world, "system");
    EXPECT_TRUE(seen().empty());
    // Two skipped runs leave a single entry, so a repeated skip for the same reason must not be
    // reported again.
    EXPECT_EQ(errors, std::vector<std::string>{"system ecs_param_test::show_ammo failed: no ammo counter"});
}

TEST_F(CustomParam, WorksInsideAnOption) {
    // Inside an Option a parameter that is not ready arrives empty, and the body still runs.
    auto system = make_system(sys<wants_ammo>);
    system->run(world, "system");
    world.insert_resource(Ammo{1});
    system->run(world, "system");
    EXPECT_EQ(seen(), (std::vector<std::string>{"none", "ammo"}));
}

}  // namespace ecs_param_test
