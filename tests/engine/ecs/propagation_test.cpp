// Propagation recomputes only what changed; after every frame its results must equal a walk of
// the whole tree from scratch.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/ecs.hpp"
#include "engine/ecs/transform.hpp"

namespace {

using namespace quill::ecs;

// The whole tree walked from its roots, as the values ought to be.
struct Expected {
    // An entity has an entry here only if it carries its own Transform, and in the map below only
    // if it carries its own Visibility.
    std::map<Entity, glm::mat4> globals;
    std::map<Entity, bool> visible;
};

// Recurses from one entity and records what it ought to have. A null parent marks a root. An
// entity without a Transform gets no entry but hands its parent's matrix on, so hand, below plain,
// is still placed relative to arm. Visibility passes through in the same way.
void expect_from(const World& world, Entity entity, const glm::mat4* parent, bool parent_visible, Expected& out) {
    glm::mat4 matrix = parent ? *parent : glm::mat4(1.0f);
    if (const auto* local = world.get<Transform>(entity)) {
        // A root takes its local matrix as it is. The parent stands on the left of the product,
        // and because the results are compared exactly, the propagation has to arrive at the same
        // floats.
        matrix = parent ? *parent * local->matrix() : local->matrix();
        out.globals[entity] = matrix;
    }
    bool visible = parent_visible;
    if (const auto* own = world.get<Visibility>(entity)) {
        // Visible wins even under a hidden parent, Hidden wins under a visible one, and Inherited
        // follows the parent. So inside, which is Inherited below hidden, comes out false.
        visible = *own == Visibility::Visible || (*own == Visibility::Inherited && parent_visible);
        out.visible[entity] = visible;
    }
    if (const auto* children = world.get<Children>(entity))
        for (Entity child : children->entities) expect_from(world, child, &matrix, visible, out);
}

Expected full_walk(const World& world) {
    Expected out;
    // Roots start with a true parent visibility, so an Inherited root counts as visible.
    for (Entity root : root_entities(world)) expect_from(world, root, nullptr, true, out);
    return out;
}

// Compares the world with a fresh walk. The loops go over the expected entries, so a computed
// component on an entity without the matching source component is not looked at. The text in when
// names the case in a failure message.
void expect_full_walk_results(const World& world, const std::string& when) {
    const Expected expected = full_walk(world);
    for (const auto& [entity, matrix] : expected.globals) {
        const auto* global = world.get<GlobalTransform>(entity);
        // A missing component ends this check at once, since the next line dereferences the
        // pointer.
        ASSERT_NE(global, nullptr) << when << ": " << to_string(entity);
        EXPECT_EQ(global->matrix, matrix) << when << ": " << to_string(entity);
    }
    for (const auto& [entity, visible] : expected.visible) {
        const auto* inherited = world.get<InheritedVisibility>(entity);
        ASSERT_NE(inherited, nullptr) << when << ": " << to_string(entity);
        EXPECT_EQ(inherited->visible, visible) << when << ": " << to_string(entity);
    }
}

// Mixes translation, rotation and scale, so that multiplying the matrices in the wrong order or
// skipping a level changes the result.
Transform turned(float x, float degrees) {
    Transform t = Transform::from_xyz(x, 1, 0);
    t.rotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
    t.scale = glm::vec3(1.5f);
    return t;
}

// root -> arm -> (plain, no transform) -> hand; root -> hidden -> inside; a second root, a marker.
struct Scene {
    World world;
    Entity root, arm, plain, hand, hidden, inside, other, marker;

    Scene() {
        root = world.spawn(turned(1, 30), Visibility::Visible);
        arm = world.spawn(turned(2, 45), Visibility::Inherited);
        plain = world.spawn(Name{"no transform"});
        hand = world.spawn(turned(3, 60), Visibility::Inherited);
        hidden = world.spawn(turned(4, 0), Visibility::Hidden);
        inside = world.spawn(turned(5, 90), Visibility::Inherited);
        other = world.spawn(turned(-2, 10));
        marker = world.spawn(Transform::from_xyz(0, 0.01f, 0));
        set_parent(world, arm, root);
        set_parent(world, plain, arm);
        set_parent(world, hand, plain);
        set_parent(world, hidden, root);
        set_parent(world, inside, hidden);
    }
    // The same two system objects serve all frames of a Scene. What counts as changed is measured
    // from a system's previous run, so building them anew for each frame would make everything
    // look new and hide a missed update.
    std::unique_ptr<System> transforms = make_system(sys<propagate_transforms>);
    std::unique_ptr<System> visibility = make_system(sys<propagate_visibility>);

    // Changes to entities an earlier change despawned do nothing.
    void move(Entity entity, float x) {
        // The handle is tested first because in the pile-up test an earlier case may have
        // despawned the entity or removed its Transform.
        if (auto transform = world.get_mut<Transform>(entity)) transform->translation.x = x;
    }
    template <class T>
    void overwrite(Entity entity, T value) {
        if (auto component = world.get_mut<T>(entity)) *component = value;
    }
};

// One frame: the change, its commands applied, then both propagations as the schedule runs them.
void frame(Scene& scene, const std::function<void(Scene&, Commands&)>& change) {
    // The change runs inside a system so that it is handed a Commands. Capturing by reference is
    // fine because the system is run and dropped within this call.
    auto changing = make_system([&](Commands commands) { change(scene, commands); });
    changing->run(scene.world, "system");
    // Queued spawns and parent links have to land before the propagations, or a child made by
    // commands would get its values one frame late.
    scene.world.apply_commands();
    scene.transforms->run(scene.world, "system");
    scene.visibility->run(scene.world, "system");
}

struct Case {
    const char* name;
    std::function<void(Scene&, Commands&)> change;
};

// Each entry is run twice: alone on a settled Scene, and in this order on one shared Scene. A new
// entry therefore has to cope with entities that the entries before it despawned, such as arm,
// hidden and inside.
const Case cases[] = {
    {"nothing changed", [](Scene&, Commands&) {}},
    {"root moved", [](Scene& s, Commands&) { s.move(s.root, 7); }},
    {"leaf below an entity without transform moved", [](Scene& s, Commands&) { s.move(s.hand, -1); }},
    {"subtree reparented under a moved root",
     [](Scene& s, Commands&) {
         // Both the new parent and the link change in one frame, so arm and what hangs below it
         // must be computed from the moved matrix of other.
         s.move(s.other, 9);
         set_parent(s.world, s.arm, s.other);
     }},
    {"root and a child moved", [](Scene& s, Commands&) {
         s.move(s.root, -3);
         s.move(s.inside, 6);
     }},
    {"parent removed", [](Scene& s, Commands&) { remove_parent(s.world, s.hand); }},
    {"parent despawned, children become roots", [](Scene& s, Commands&) { s.world.despawn(s.arm); }},
    {"parent despawned with its children", [](Scene& s, Commands&) { despawn_recursive(s.world, s.hidden); }},
    {"child added under a moved parent",
     [](Scene& s, Commands&) {
         s.move(s.arm, 3);
         const Entity child = s.world.spawn(turned(1, 15), Visibility::Inherited);
         set_parent(s.world, child, s.arm);
     }},
    {"child spawned and parented by commands under a moved parent",
     [](Scene& s, Commands& commands) {
         // The parent's move is immediate while the child arrives with the queue, yet both must
         // show in the same frame's results.
         s.move(s.hidden, -4);
         const Entity child = commands.spawn(turned(1, 15), Visibility::Inherited);
         commands.set_parent(child, s.hidden);
     }},
    {"transform changed by a command", [](Scene& s, Commands& commands) { commands.insert(s.root, turned(8, 5)); }},
    {"transform removed from a middle entity", [](Scene& s, Commands&) { s.world.remove<Transform>(s.arm); }},
    {"transform given to the entity that had none", [](Scene& s, Commands&) { s.world.insert(s.plain, turned(2, 20)); }},
    {"computed transform removed", [](Scene& s, Commands&) { s.world.remove<GlobalTransform>(s.hand); }},
    {"computed transform overwritten from outside",
     [](Scene& s, Commands&) { s.overwrite(s.arm, GlobalTransform{glm::mat4(2.0f)}); }},
    {"hidden parent shown", [](Scene& s, Commands&) { s.overwrite(s.hidden, Visibility::Visible); }},
    {"root hidden", [](Scene& s, Commands&) { s.overwrite(s.root, Visibility::Hidden); }},
    {"visibility removed from a hidden parent", [](Scene& s, Commands&) { s.world.remove<Visibility>(s.hidden); }},
    {"computed visibility overwritten from outside",
     [](Scene& s, Commands&) { s.overwrite(s.inside, InheritedVisibility{true}); }},
    {"children reordered", [](Scene& s, Commands&) {
         auto children = s.world.get_mut<Children>(s.root);
         // read() looks without marking the component as changed; the swap through the arrow is a
         // write. The empty test protects front() and back().
         if (children && !children.read().entities.empty())
             std::swap(children->entities.front(), children->entities.back());
     }},
};

TEST(Propagation, FirstFrameEqualsTheFullWalk) {
    Scene scene;
    frame(scene, [](Scene&, Commands&) {});
    expect_full_walk_results(scene.world, "first frame");
}

TEST(Propagation, EveryChangeEndsWhereTheFullWalkEnds) {
    for (const Case& c : cases) {
        Scene scene;
        // This frame settles the first results, so that the next one has nothing but the case's
        // own change to pick up.
        frame(scene, [](Scene&, Commands&) {});
        frame(scene, c.change);
        expect_full_walk_results(scene.world, c.name);
        // The frame after it sees no change and keeps the results.
        frame(scene, [](Scene&, Commands&) {});
        expect_full_walk_results(scene.world, std::string(c.name) + ", next frame");
    }
}

TEST(Propagation, ChangesPileUpFrameAfterFrame) {
    Scene scene;
    frame(scene, [](Scene&, Commands&) {});
    // The Scene is not rebuilt between cases, so a stale value left by one case would show up in a
    // later comparison.
    for (const Case& c : cases) {
        frame(scene, c.change);
        expect_full_walk_results(scene.world, c.name);
    }
}

TEST(Propagation, UnchangedTreeMarksNothingChanged) {
    Scene scene;
    frame(scene, [](Scene&, Commands&) {});
    auto changed = make_system([](Query<Entity, Changed<GlobalTransform>> globals,
                                  Query<Entity, Changed<InheritedVisibility>> inherited, Local<int> runs) {
        // On its first run a system sees every existing component as changed. That run only sets
        // the starting point, and the checks begin with the second.
        if (++*runs == 1) return;
        EXPECT_TRUE(globals.empty());
        EXPECT_TRUE(inherited.empty());
    });
    // Has to run between the two frames: run later, its starting point would already cover the
    // writes of the second frame and the test could not fail.
    changed->run(scene.world, "system");
    frame(scene, [](Scene&, Commands&) {});
    changed->run(scene.world, "system");
}

// Only what moved is written again: the static marker's value keeps its old change tick.
TEST(Propagation, OnlyMovedSubtreesAreWritten) {
    Scene scene;
    frame(scene, [](Scene&, Commands&) {});
    auto moved = make_system([&](Query<Entity, Changed<GlobalTransform>> globals, Local<int> runs) {
        if (++*runs == 1) return;
        std::vector<Entity> written;
        for (auto [entity] : globals) written.push_back(entity);
        // The query yields pool order, which need not match the order of the tree, so both lists
        // are sorted before they are compared.
        std::sort(written.begin(), written.end());
        // Moving arm reaches hand through plain. plain has no Transform and is not expected among
        // the written ones, and neither are root, the hidden branch, other and marker.
        std::vector<Entity> expected{scene.arm, scene.hand};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected);
    });
    moved->run(scene.world, "system");
    frame(scene, [](Scene& s, Commands&) { s.move(s.arm, 11); });
    moved->run(scene.world, "system");
}

// A system that writes through its query's items, and one whose mutable query goes unused.
TEST(Propagation, WritesThroughQueryItemsAreSeen) {
    Scene scene;
    frame(scene, [](Scene&, Commands&) {});
    // Asking for mutable access without touching an item must leave the results right.
    auto unused = make_system([](Query<Transform&>) {});
    auto mover = make_system([](Query<Transform&, const Visibility&> moving) {
        // Writes straight into the item. Of the scene's entities just hidden matches, and it keeps
        // its x and y.
        for (auto [transform, visibility] : moving)
            if (visibility == Visibility::Hidden) transform->translation.z += 2.0f;
    });
    unused->run(scene.world, "system");
    frame(scene, [](Scene&, Commands&) {});
    expect_full_walk_results(scene.world, "unused mutable query");
    // Runs outside frame(), so the write falls between two runs of the propagation, and the next
    // frame has to notice it.
    mover->run(scene.world, "system");
    frame(scene, [](Scene&, Commands&) {});
    expect_full_walk_results(scene.world, "moved through query items");
    // turned() starts with z at 0, and one run of the mover adds 2.
    EXPECT_FLOAT_EQ(scene.world.component<Transform>(scene.hidden).translation.z, 2.0f);
}

}  // namespace
