/*
 * Exercises the World's storage and its deferred work: resources, components, queued commands and
 * observers. Ownership is checked by counting destructor calls, and failures by collecting what
 * the world hands to its error handler. Commands take effect only when apply_commands runs, while
 * trigger calls matching observers before it returns.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/ecs/ecs.hpp"

namespace {

using namespace quill::ecs;

// Counts the destruction of values that still own the counter. Moving empties the shared_ptr, so
// moved-from objects add nothing, and declaring the moves rules out copies that would count twice.
struct Counted {
    std::shared_ptr<int> drops;
    int value = 0;
    Counted(std::shared_ptr<int> d, int v) : drops(std::move(d)), value(v) {}
    Counted(Counted&&) = default;
    Counted& operator=(Counted&&) = default;
    ~Counted() {
        if (drops) ++*drops;
    }
};

struct Volume {
    float level = 1.0f;
};

TEST(Resources, InsertReplaceRemoveRunDestructors) {
    World world;
    auto drops = std::make_shared<int>(0);
    world.insert_resource(Counted(drops, 1));
    world.insert_resource(Counted(drops, 2));
    EXPECT_EQ(world.resource<Counted>().value, 2);
    // Only the replaced value has died. Move assignment over the old value would lose its pointer
    // uncounted, so this also shows that its destructor ran.
    EXPECT_EQ(*drops, 1);
    EXPECT_TRUE(world.remove_resource<Counted>());
    EXPECT_EQ(*drops, 2);
    EXPECT_FALSE(world.contains_resource<Counted>());
    EXPECT_FALSE(world.remove_resource<Counted>());
}

TEST(Resources, ResetDropsTheOldValue) {
    World world;
    world.insert_resource(Volume{0.25f});
    // reset puts a default-built value in place of the old one, so 0.25 becomes 1.0.
    world.reset<Volume>();
    EXPECT_EQ(world.resource<Volume>().level, 1.0f);
    world.resource_mut<Volume>().level = 0.5f;
    // init_resource leaves a value that is already there alone, so 0.5 survives.
    world.init_resource<Volume>();
    EXPECT_EQ(world.resource<Volume>().level, 0.5f);
}

TEST(Resources, MissingResourcePanics) {
    World world;
    EXPECT_ANY_THROW((void)world.resource<Volume>());
    EXPECT_EQ(world.get_resource<Volume>(), nullptr);
}

TEST(Resources, OptionalParameters) {
    World world;
    // Starts at a value the system cannot produce here, so reading 0 proves that it ran without
    // the resource.
    float seen = -1;
    auto read = make_system([&seen](Option<Res<Volume>> volume) { seen = volume ? volume->level : 0.0f; });
    read->run(world, "system");
    EXPECT_EQ(seen, 0.0f);
    world.insert_resource(Volume{0.75f});
    read->run(world, "system");
    EXPECT_EQ(seen, 0.75f);
    make_system([](Option<ResMut<Volume>> volume) { (*volume).level = 0.1f; })->run(world, "system");
    EXPECT_EQ(world.resource<Volume>().level, 0.1f);
}

TEST(Components, DespawnAndRemoveRunDestructors) {
    World world;
    auto drops = std::make_shared<int>(0);
    const Entity a = world.spawn(Counted(drops, 1));
    const Entity b = world.spawn(Counted(drops, 2));
    // Taken as a baseline so the checks below count just the remove and the despawn.
    const int after_spawn = *drops;  // moved-from temporaries hold no counter
    world.remove<Counted>(a);
    EXPECT_EQ(*drops, after_spawn + 1);
    world.despawn(b);
    EXPECT_EQ(*drops, after_spawn + 2);
}

TEST(Commands, CarryMoveOnlyComponentsAndReportInsertsOnDeadEntities) {
    World world;
    std::vector<std::string> errors;
    world.set_error_handler([&](std::string_view kind, std::string_view name, std::string_view error) {
        errors.push_back(std::string(kind) + " " + std::string(name) + " failed: " + std::string(error));
    });
    Commands commands(world, "spawner");
    const Entity e = commands.spawn(std::make_unique<int>(9));
    world.apply_commands();
    // get returns a pointer to the component, so the first star reaches the unique_ptr and the
    // second the int.
    EXPECT_EQ(**world.get<std::unique_ptr<int>>(e), 9);

    world.despawn(e);
    // Queuing against a dead entity is accepted; the error appears when the command is applied and
    // carries the name given to Commands.
    commands.insert(e, Volume{});
    world.apply_commands();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "command spawner failed: insert " + type_name<Volume>() + ": entity " + to_string(e) + " does not exist");
}

TEST(Commands, ClosuresRunInOrderAndMayQueueMore) {
    World world;
    std::vector<int> order;
    Commands commands(world, "test");
    commands.add([&](World& w) {
        order.push_back(1);
        // Queued while the queue is being drained, so it lands behind the closure that pushes 2,
        // yet the same apply_commands call still runs it.
        Commands(w, "nested").add([&](World&) { order.push_back(3); });
    });
    commands.add([&](World&) { order.push_back(2); });
    world.apply_commands();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

struct SceneReady {
    int frame = 0;
};

TEST(Observers, RunOnTriggerAndDieWithTheirEntity) {
    World world;
    const Entity target = world.spawn();
    std::vector<int> seen;
    world.observe<SceneReady>(target, [&](World&, Entity e, const SceneReady& ready) {
        EXPECT_EQ(e, target);
        seen.push_back(ready.frame);
    });
    world.trigger(target, SceneReady{1});
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(world.observer_count(target), 1u);

    world.despawn(target);
    const Entity reused = world.spawn();
    // Makes sure the slot really is recycled; otherwise the checks below would not show that the
    // old observer stays off the new entity.
    ASSERT_EQ(reused.index, target.index);
    world.trigger(reused, SceneReady{2});
    // The old handle is stale although its index is in use again, so this trigger reaches nobody.
    world.trigger(target, SceneReady{3});
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(world.observer_count(reused), 0u);
}

TEST(Observers, OnlyTheirEventTypeAndErrorsAreReported) {
    World world;
    const Entity target = world.spawn();
    int volume_events = 0;
    std::vector<std::string> kinds;
    world.set_error_handler([&](std::string_view kind, std::string_view, std::string_view) { kinds.emplace_back(kind); });
    world.observe<Volume>(target, [&](World&, Entity, const Volume&) { ++volume_events; });
    // An observer may return a Result; a failed one reaches the error handler under the kind
    // "observer".
    world.observe<SceneReady>(target, [](World&, Entity, const SceneReady&) { return quill::core::Result<void>(quill::core::fail("no scene")); });
    world.trigger(target, SceneReady{});
    EXPECT_EQ(volume_events, 0);
    EXPECT_EQ(kinds, std::vector<std::string>{"observer"});
}

}  // namespace
