/*
 * Checks what queries select, in which order they yield it, and what counts as a change. The first
 * half asks a World for queries directly and compares the entities or values found. The second
 * half runs systems by hand: a long-lived watcher or reader records what it sees as added or
 * changed in a resource, other systems read or write in between, and the test then looks at the
 * record. The watcher must be the same object throughout, since changes are counted from its own
 * last run.
 */
#include <gtest/gtest.h>

#include "engine/ecs/ecs.hpp"

namespace {

using namespace quill::ecs;

struct Position {
    float x = 0;
    // set_if_neq needs a comparison to decide whether a value differs.
    friend bool operator==(const Position&, const Position&) = default;
};
struct Velocity {
    float x = 0;
};
struct Frozen {};

// Takes any query that has Entity among its terms; std::get by type picks it out wherever it
// stands.
std::vector<Entity> collect(auto query) {
    std::vector<Entity> out;
    for (auto item : query) out.push_back(std::get<Entity>(item));
    return out;
}

TEST(Query, RequiredOptionalAndExcludedTerms) {
    World world;
    const Entity moving = world.spawn(Position{1}, Velocity{2});
    const Entity still = world.spawn(Position{3});
    const Entity frozen = world.spawn(Position{4}, Velocity{5}, Frozen{});

    EXPECT_EQ(collect(world.query<Entity, const Position&, const Velocity&>()), (std::vector<Entity>{moving, frozen}));
    EXPECT_EQ(collect(world.query<Entity, With<Velocity>, Without<Frozen>>()), (std::vector<Entity>{moving}));

    std::vector<bool> has_velocity;
    // A pointer term is optional: still has no Velocity and is yielded with null, which gives the
    // false in the middle.
    for (auto [position, velocity] : world.query<const Position&, const Velocity*>()) has_velocity.push_back(velocity != nullptr);
    EXPECT_EQ(has_velocity, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(world.query<const Position&>().contains(still));
    EXPECT_FALSE((world.query<const Position&, const Velocity&>().contains(still)));
}

TEST(Query, MutableTermWritesThrough) {
    World world;
    for (int i = 0; i < 3; ++i) world.spawn(Position{float(i)}, Velocity{10});
    // A mutable term gives a handle written through the arrow, a const term a plain reference. The
    // x values 0, 1 and 2 each gain 10.
    for (auto [position, velocity] : world.query<Position&, const Velocity&>()) position->x += velocity.x;
    std::vector<float> xs;
    for (auto [position] : world.query<const Position&>()) xs.push_back(position.x);
    EXPECT_EQ(xs, (std::vector<float>{10, 11, 12}));
}

TEST(Query, OrderIsInsertionOrderWithRemovalFillingTheGap) {
    World world;
    std::vector<Entity> e;
    for (int i = 0; i < 4; ++i) e.push_back(world.spawn(Position{float(i)}));
    world.remove<Position>(e[1]);  // the last one moves into the gap
    EXPECT_EQ(collect(world.query<Entity, const Position&>()), (std::vector<Entity>{e[0], e[3], e[2]}));
}

TEST(Query, DrivesFromTheSmallestPool) {
    World world;
    std::vector<Entity> many;
    for (int i = 0; i < 5; ++i) many.push_back(world.spawn(Position{}));
    // Velocity's pool is smaller, so its order (b before a) leads.
    world.insert(many[4], Velocity{});
    world.insert(many[1], Velocity{});
    EXPECT_EQ(collect(world.query<Entity, const Position&, const Velocity&>()), (std::vector<Entity>{many[4], many[1]}));
}

TEST(Query, GetAndSingle) {
    World world;
    const Entity a = world.spawn(Position{1});
    // single() has a value for exactly one match: none here, one after the first Position, and
    // none again once a second is spawned.
    EXPECT_FALSE(world.query<const Velocity&>().single().has_value());
    auto only = world.query<const Position&>().single();
    ASSERT_TRUE(only.has_value());
    EXPECT_EQ(std::get<0>(*only).x, 1);
    world.spawn(Position{2});
    EXPECT_FALSE(world.query<const Position&>().single().has_value());

    auto got = world.query<Position&>().get(a);
    ASSERT_TRUE(got.has_value());
    std::get<0>(*got)->x = 7;
    EXPECT_EQ(world.component<Position>(a).x, 7);
    world.despawn(a);
    // The entity is dead, so get() comes back empty instead of handing out a stale reference.
    EXPECT_FALSE(world.query<Position&>().get(a).has_value());
}

TEST(Query, MissingPoolGivesAnEmptyQuery) {
    World world;
    world.spawn(Position{});
    EXPECT_TRUE((world.query<const Position&, const Velocity&>().empty()));
    // With no Velocity ever stored, a required term matches nothing, while an excluded term is met
    // by everyone.
    EXPECT_EQ((world.query<const Position&, Without<Velocity>>().count()), 1u);
}

// --- change detection across system runs

struct Seen {
    std::vector<Entity> added;
    std::vector<Entity> changed;
};

void watch_position(Query<Entity, Added<Position>> added, Query<Entity, Changed<Position>> changed, ResMut<Seen> seen) {
    // Clearing first makes the record hold what this one run saw, not a sum over runs.
    seen->added.clear();
    seen->changed.clear();
    for (auto [e] : added) seen->added.push_back(e);
    for (auto [e] : changed) seen->changed.push_back(e);
}

// Goes through both const and mutable access without changing a value, to show that neither read()
// nor an equal set_if_neq counts as a write.
void read_only(Query<const Position&> positions, Query<Position&> mutable_positions) {
    float sum = 0;
    for (auto [p] : positions) sum += p.x;
    for (auto [p] : mutable_positions) {
        sum += p.read().x;
        set_if_neq(p, Position{p.read().x});  // same value: no write
    }
    EXPECT_GE(sum, 0);
}

void nudge_position(Query<Position&> positions) {
    // The arrow on a mutable handle is what marks the component, so every Position is changed
    // after this runs.
    for (auto [p] : positions) p->x += 1;
}

TEST(ChangeDetection, AddedAndChangedAcrossRuns) {
    World world;
    world.insert_resource(Seen{});
    auto watcher = make_system(sys<watch_position>);
    const Entity a = world.spawn(Position{1});

    watcher->run(world, "system");
    EXPECT_EQ(world.resource<Seen>().added, std::vector<Entity>{a});
    EXPECT_EQ(world.resource<Seen>().changed, std::vector<Entity>{a});

    // Nothing happened since the previous run, so both lists must come back empty.
    watcher->run(world, "system");
    EXPECT_TRUE(world.resource<Seen>().added.empty());
    EXPECT_TRUE(world.resource<Seen>().changed.empty());

    world.get_mut<Position>(a)->x = 5;
    const Entity b = world.spawn(Position{2});
    watcher->run(world, "system");
    EXPECT_EQ(world.resource<Seen>().added, std::vector<Entity>{b});
    // An added component counts as changed too: a is listed for the write, b for its spawn.
    EXPECT_EQ(world.resource<Seen>().changed, (std::vector<Entity>{a, b}));

    // A separate system does the writing here, and the watcher must still notice both entities on
    // its next run.
    make_system(sys<nudge_position>)->run(world, "system");
    watcher->run(world, "system");
    EXPECT_EQ(world.resource<Seen>().changed, (std::vector<Entity>{a, b}));
}

TEST(ChangeDetection, ReadOnlyAccessDoesNotMark) {
    World world;
    world.insert_resource(Seen{});
    auto watcher = make_system(sys<watch_position>);
    world.spawn(Position{1});
    watcher->run(world, "system");

    make_system(sys<read_only>)->run(world, "system");
    (void)world.get<Position>(world.entities().front());
    // The first run used up the spawn, so an entry in the list now could only come from the reads
    // above.
    watcher->run(world, "system");
    EXPECT_TRUE(world.resource<Seen>().changed.empty());
}

struct Score {
    int value = 0;
    friend bool operator==(const Score&, const Score&) = default;
};

struct ScoreSeen {
    int runs_changed = 0;
};

void read_score(Res<Score> score, ResMut<ScoreSeen> seen) {
    if (score.is_changed()) ++seen->runs_changed;
}

// Writes back the value it has just read, so set_if_neq finds them equal and the resource stays
// unmarked.
void keep_score(ResMut<Score> score) { set_if_neq(score, Score{score.read().value}); }

void bump_score(ResMut<Score> score) { score->value += 1; }

TEST(ChangeDetection, ResourceChangesAndSetIfNeq) {
    World world;
    world.insert_resource(Score{});
    world.insert_resource(ScoreSeen{});
    auto reader = make_system(sys<read_score>);
    reader->run(world, "system");  // first run: added counts as changed
    reader->run(world, "system");
    make_system(sys<keep_score>)->run(world, "system");
    reader->run(world, "system");
    // Of three runs only the first counted: the second had nothing new, and keep_score wrote
    // nothing before the third.
    EXPECT_EQ(world.resource<ScoreSeen>().runs_changed, 1);
    make_system(sys<bump_score>)->run(world, "system");
    reader->run(world, "system");
    // bump_score takes the value from 0 to 1, a real write, so the count goes from 1 to 2.
    EXPECT_EQ(world.resource<ScoreSeen>().runs_changed, 2);
}

}  // namespace
