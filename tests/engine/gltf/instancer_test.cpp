/*
 * Loads small sample glTF files from a temporary folder and inspects the entities and assets that
 * come out. InstancerTest spawns and settles one scene in its constructor, so its tests begin with
 * a finished tree under root; tests that must watch the spawn itself or supply bad input build
 * their own folder and SceneApp. Files are written before the scene is spawned, and results are
 * read after settle, because loads complete over several frames. Where log text matters, the
 * capture starts before the load does.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gltf_fixture.hpp"
#include "sample_scene.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace gltf_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

void write_scene(const support::TempFolder& folder, const std::string& path, sample::Form form) {
    const auto files = sample::scene(form);
    folder.write(path, files.main);
    // Only the Separate form keeps its buffer in a second file, found next to the main one.
    if (form == sample::Form::Separate) folder.write(std::filesystem::path(path).parent_path() / "scene.bin", files.bin);
}

class InstancerTest : public ::testing::Test {
protected:
    InstancerTest() {
        write_scene(folder, "maps/test/scene.gltf", sample::Form::Separate);
        root = scene_app.spawn_scene("maps/test/scene.gltf");
        // Without these frames the tree under root would still be missing when a test body starts.
        scene_app.settle();
    }
    ecs::World& world() { return scene_app.world(); }
    ecs::Entity node(const std::string& name) { return scene_app.find(root, name); }

    // The order of these members matters: scene_app is initialized from folder.path(), and it is
    // destroyed before the folder it reads from.
    support::TempFolder folder;
    SceneApp scene_app{folder.path()};
    ecs::Entity root;
};

class FormTest : public ::testing::TestWithParam<std::pair<sample::Form, const char*>> {};

// The three forms differ only in how the buffer is carried, so the same checks hold for each of
// them.
TEST_P(FormTest, EveryFileFormGivesTheSameMeshChildren) {
    support::TempFolder folder;
    const auto [form, path] = GetParam();
    write_scene(folder, path, form);
    SceneApp app(folder.path());
    const auto root = app.spawn_scene(path);
    app.settle();

    const auto pillar = app.find(root, "Pillar");
    ASSERT_TRUE(app.world().alive(pillar));
    const auto& parts = app.children(pillar);
    ASSERT_EQ(parts.size(), 2u);
    const auto& meshes = app.world().resource<assets::Assets<assets::Mesh>>();
    const auto* indexed = meshes.get(app.world().component<assets::Mesh3d>(parts[0]).handle);
    const auto* plain = meshes.get(app.world().component<assets::Mesh3d>(parts[1]).handle);
    // Stops here if either handle has no stored mesh, since both pointers are followed below.
    ASSERT_TRUE(indexed && plain);
    EXPECT_EQ(indexed->positions.size(), 3u);
    EXPECT_EQ(indexed->positions[1], glm::vec3(1, 0, 0));
    // The index type is a variant, so the 16-bit alternative is confirmed before std::get, which
    // would throw on another one.
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint16_t>>(indexed->indices));
    EXPECT_THAT(std::get<std::vector<std::uint16_t>>(indexed->indices), ElementsAre(0, 1, 2));
    // The second primitive has no indices, which the mesh shows as monostate and not as an empty
    // list.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(plain->indices));
    EXPECT_EQ(plain->normals.size(), 3u);  // made up from the triangle
}

INSTANTIATE_TEST_SUITE_P(Forms, FormTest,
                         ::testing::Values(std::pair{sample::Form::Separate, "a/scene.gltf"},
                                           std::pair{sample::Form::Embedded, "a/scene.gltf"},
                                           std::pair{sample::Form::Binary, "a/scene.glb"}));

TEST_F(InstancerTest, NodesGetNameTransformAndTheirExtrasAsWritten) {
    const auto top = scene_app.children(root);
    // The entity from spawn_scene is not a node of the file; the scene's own top node hangs below
    // it as its single child.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(scene_app.name(top[0]), "Root");
    EXPECT_EQ(world().component<ecs::Transform>(top[0]).translation, glm::vec3(1, 2, 3));
    const auto* extras = world().get<gltf::GltfExtras>(top[0]);
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->value, sample::root_extras);  // both "prop" keys, spacing kept
    // A node without extras gets no component at all, not one with an empty text.
    EXPECT_FALSE(world().has<gltf::GltfExtras>(node("Pillar")));
}

TEST_F(InstancerTest, MaterialExtrasAndPbrFieldsReachThePrimitiveEntities) {
    const auto& parts = scene_app.children(node("Pillar"));
    ASSERT_EQ(parts.size(), 2u);
    const auto* extras = world().get<gltf::GltfMaterialExtras>(parts[0]);
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->value, sample::sky_extras);
    // Extras follow the material: the two primitives of one node use different materials, and only
    // the first has extras.
    EXPECT_FALSE(world().has<gltf::GltfMaterialExtras>(parts[1]));

    const auto& materials = world().resource<assets::Assets<assets::Material>>();
    const auto* sky = materials.get(world().component<assets::MeshMaterial3d>(parts[0]).handle);
    const auto* stone = materials.get(world().component<assets::MeshMaterial3d>(parts[1]).handle);
    // Both assets must be there before their fields are read.
    ASSERT_TRUE(sky && stone);
    EXPECT_TRUE(sky->unlit);
    EXPECT_EQ(sky->alpha_mode, assets::AlphaMode::Blend);
    EXPECT_FALSE(stone->unlit);
    EXPECT_EQ(stone->base_color, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(stone->metallic, 0.0f);
    EXPECT_EQ(stone->emissive, glm::vec3(2, 0, 0));  // above 1 stays
}

TEST_F(InstancerTest, SkinnedMeshJointsResolveToTheJointEntities) {
    const auto& parts = scene_app.children(node("Body"));
    ASSERT_EQ(parts.size(), 1u);
    const auto* skin = world().get<assets::SkinnedMesh>(parts[0]);
    ASSERT_NE(skin, nullptr);
    // The order counts as well as the members, because vertices name joints by their position in
    // this list.
    EXPECT_THAT(skin->joints, ElementsAre(node("Hips"), node("Spine")));
    const auto* binds = world().resource<assets::Assets<assets::SkinnedMeshInverseBindposes>>().get(skin->inverse_bindposes);
    ASSERT_NE(binds, nullptr);
    ASSERT_EQ(binds->matrices.size(), 2u);
    // glm indexes columns first, so [1][3] is the translation column of the second joint's matrix,
    // which belongs to Spine.
    EXPECT_EQ(binds->matrices[1][3], glm::vec4(0, -1, 0, 1));
    const auto* mesh = world().resource<assets::Assets<assets::Mesh>>().get(world().component<assets::Mesh3d>(parts[0]).handle);
    ASSERT_NE(mesh, nullptr);
    // The second vertex points at slot 1 of the joint list, which is Spine.
    EXPECT_EQ(mesh->joints[1], glm::u16vec4(1, 0, 0, 0));
}

TEST_F(InstancerTest, SceneReadyFiresOnceOnTheSpawningEntity) {
    support::TempFolder other;
    write_scene(other, "s.gltf", sample::Form::Separate);
    // The fixture's scene has already settled, so an observer added to it would come too late; a
    // new app lets one be attached before the first frame.
    SceneApp app(other.path());
    const auto spawner = app.spawn_scene("s.gltf");
    std::vector<ecs::Entity> seen;
    std::size_t children_when_ready = 0;
    app.world().observe<gltf::SceneReady>(spawner, [&](ecs::World& w, ecs::Entity, const gltf::SceneReady& ready) {
        seen.push_back(ready.entity);
        // Counted inside the observer to show that the tree is complete at the moment the event
        // fires, not some frames later.
        children_when_ready = ecs::descendants_bfs(w, spawner).size();
    });
    // More frames than the load needs, so that a second event would show up in seen.
    app.settle(6);
    EXPECT_THAT(seen, ElementsAre(spawner));
    EXPECT_EQ(children_when_ready, 8u);  // five nodes and three primitives
}

TEST_F(InstancerTest, AnimatedRootGetsThePlayerAndAClipMovesItsTarget) {
    const auto top = scene_app.children(root)[0];
    // The player sits on the file's top node, not on the entity that spawn_scene returned.
    EXPECT_TRUE(world().has<anim::AnimationPlayer>(top));
    const auto spine = node("Spine");
    const auto* target = world().get<anim::AnimationTarget>(spine);
    ASSERT_NE(target, nullptr);
    // The target names its player, which is how an animated node is tied to the entity that plays
    // the clip.
    EXPECT_EQ(target->player, top);
    EXPECT_FALSE(world().has<anim::AnimationTarget>(node("Pillar")));

    const auto& server = scene_app.server();
    auto graph = anim::graph_from_clips({server.load<anim::AnimationClip>(gltf::animation_label_path("maps/test/scene.gltf", 0))});
    const auto node_index = graph.nodes[0];
    // The player's node index means something only within this graph, so the graph handle goes
    // onto the same entity.
    world().insert(top, anim::AnimationGraphHandle{world().resource_mut<assets::Assets<anim::AnimationGraph>>().add(graph.graph)});
    anim::AnimationPlayer player;
    player.play(node_index).repeat_forever();
    // Takes the place of the player that came with the scene, now with the clip started.
    world().insert(top, player);
    // Two steps of a quarter second stay within the one-second clip, so repeating does not wrap
    // the time.
    scene_app.app.update(0.25);
    scene_app.app.update(0.25);

    const auto* playing = world().component<anim::AnimationPlayer>(top).animation(node_index);
    ASSERT_NE(playing, nullptr);
    EXPECT_GT(playing->seek_time, 0.0f);
    // The clip raises Spine from y = 1 by one unit a second, so a seek time of 0.5 would give 1.5.
    // Comparing with seek_time avoids assuming how far the first frame advances.
    EXPECT_NEAR(world().component<ecs::Transform>(spine).translation.y, 1.0f + playing->seek_time, 1e-4f);
}

TEST(GltfLabels, ClipsAskedForByIndexArriveWithTheFileAndMissingOnesFail) {
    support::TempFolder folder;
    write_scene(folder, "c.gltf", sample::Form::Separate);
    SceneApp app(folder.path());
    support::LogCapture log;
    const auto wave = app.server().load<anim::AnimationClip>(gltf::animation_label_path("c.gltf", 0));
    // The file has no clip with index 5, so this handle must fail although the file itself loads
    // and serves index 0.
    const auto beyond = app.server().load<anim::AnimationClip>(gltf::animation_label_path("c.gltf", 5));
    app.settle();
    EXPECT_EQ(app.server().load_state(wave), assets::LoadState::Loaded);
    const auto* clip = app.world().resource<assets::Assets<anim::AnimationClip>>().get(wave);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name, "Wave");
    EXPECT_FLOAT_EQ(clip->duration, 1.0f);
    EXPECT_EQ(app.server().load_state(beyond), assets::LoadState::Failed);
    // The message names the label that was asked for, built from the index, and not just the file.
    EXPECT_THAT(log.text(), HasSubstr("c.gltf has no part \"Animation5\""));
}

TEST(GltfFailures, AMissingFileLeavesAnEmptyRootAndOneWarning) {
    support::TempFolder folder;
    SceneApp app(folder.path());
    support::LogCapture log;
    const auto first = app.spawn_scene("weapons/none/weapon.gltf");
    // The same missing path a second time: both roots must be marked failed, but the load may warn
    // only once.
    const auto second = app.spawn_scene("weapons/none/weapon.gltf");
    int ready = 0;
    // Attached before any frame has run, so a wrongly fired event could not be missed.
    app.world().observe<gltf::SceneReady>(first, [&](ecs::World&, ecs::Entity, const gltf::SceneReady&) { ++ready; });
    app.settle(4);
    for (const auto e : {first, second}) {
        EXPECT_TRUE(app.children(e).empty());
        const auto* spawned = app.world().get<gltf::SceneSpawned>(e);
        ASSERT_NE(spawned, nullptr);
        // SceneSpawned is present even after a failure, and its flag tells a failed scene from one
        // that is merely empty.
        EXPECT_TRUE(spawned->failed);
    }
    EXPECT_EQ(ready, 0);
    const auto lines = log.lines();
    // Counts lines by their level prefix, so log lines of other levels do not disturb the result.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("warning"); }), 1);
    EXPECT_THAT(log.text(), HasSubstr("could not load weapons/none/weapon.gltf"));
}

TEST(GltfFailures, PathsOutsideTheDataDirectoryAreRefusedWithOneLine) {
    support::TempFolder folder;
    // A good scene really stands at the outside path, so a failed load cannot be blamed on a
    // missing file.
    write_scene(folder, "outside/scene.gltf", sample::Form::Separate);
    SceneApp app(folder.path() / "data");
    support::LogCapture log;
    // Three ways out: a leading "..", an absolute path, and a ".." too many after a folder. In the
    // last, the first ".." cancels maps and the second leaves data.
    const std::vector<std::string> refused{"../outside/scene.gltf", (folder.path() / "outside/scene.gltf").string(),
                                           "maps/../../outside/scene.gltf"};
    for (const auto& path : refused) {
        SCOPED_TRACE(path);
        // The capture keeps earlier lines, so each path is measured against the count before it:
        // exactly one new line.
        const std::size_t before = log.lines().size();
        const auto e = app.spawn_scene(path);
        app.settle(2);
        EXPECT_EQ(app.server().load_state(app.world().component<gltf::SceneRoot>(e).gltf), assets::LoadState::Failed);
        EXPECT_TRUE(app.children(e).empty());
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), before + 1);
        EXPECT_THAT(lines.back(), HasSubstr("refused asset path"));
    }
}

TEST(GltfFailures, ABufferNamedOutsideTheDataDirectoryIsNotRead) {
    support::TempFolder folder;
    const auto files = sample::scene(sample::Form::Separate, "../../scene.bin");
    folder.write("data/maps/a/scene.gltf", files.main);
    folder.write("scene.bin", files.bin);  // where "../../" would reach from maps/a
    folder.write("data/scene.bin", files.bin);
    SceneApp app(folder.path() / "data");
    support::LogCapture log;
    const auto e = app.spawn_scene("maps/a/scene.gltf");
    app.settle(2);
    // A refused buffer fails the whole file, so no nodes are spawned without their data.
    EXPECT_EQ(app.server().load_state(app.world().component<gltf::SceneRoot>(e).gltf), assets::LoadState::Failed);
    EXPECT_TRUE(app.children(e).empty());
    // The message gives the buffer's path joined to the scene's folder, with its ".." parts still
    // in place.
    EXPECT_THAT(log.text(), HasSubstr("refused asset path \"maps/a/../../scene.bin\""));
}

TEST(GltfFailures, ABufferLinkedOutOfTheDataDirectoryIsNotRead) {
    support::TempFolder folder;
    const auto files = sample::scene(sample::Form::Separate, "away/scene.bin");
    folder.write("data/maps/a/scene.gltf", files.main);
    folder.write("data/maps/b/scene.gltf", sample::scene(sample::Form::Separate, "near/scene.bin").main);
    folder.write("secret/scene.bin", files.bin);
    folder.write("data/shared/scene.bin", files.bin);
    // This link has a harmless-looking path but leads to a folder beside data, so checking the
    // text alone would not catch it.
    std::filesystem::create_directory_symlink(folder.path() / "secret", folder.path() / "data/maps/a/away");
    // A relative link is resolved from the folder that holds it: from data/maps/b, "../../shared"
    // is data/shared, which is still inside.
    std::filesystem::create_directory_symlink("../../shared", folder.path() / "data/maps/b/near");
    SceneApp app(folder.path() / "data");
    support::LogCapture log;
    const auto away = app.spawn_scene("maps/a/scene.gltf");
    const auto near = app.spawn_scene("maps/b/scene.gltf");
    app.settle(2);
    EXPECT_EQ(app.server().load_state(app.world().component<gltf::SceneRoot>(away).gltf), assets::LoadState::Failed);
    EXPECT_TRUE(app.children(away).empty());
    EXPECT_THAT(log.text(), HasSubstr("refused asset path \"maps/a/away/scene.bin\""));
    // Links as such are not refused; what decides is where they lead.
    EXPECT_EQ(app.server().load_state(app.world().component<gltf::SceneRoot>(near).gltf), assets::LoadState::Loaded);
    EXPECT_FALSE(app.children(near).empty());
}

TEST(GltfFailures, BrokenFilesFailTheirLoadWithoutACrash) {
    support::TempFolder folder;
    const auto good = sample::scene(sample::Form::Binary).main;
    // Half of the file keeps the start of a real GLB but lacks bytes that its header promises.
    folder.write("truncated.glb", good.substr(0, good.size() / 2));
    folder.write("not_json.gltf", "{\"asset\": ");
    // Well-formed JSON whose POSITION names accessor 7 in a file without accessors, so only the
    // primitive is unusable.
    folder.write("bad_accessor.gltf", R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 7}}]}]})");
    SceneApp app(folder.path());
    support::LogCapture log;
    const auto truncated = app.spawn_scene("truncated.glb");
    const auto not_json = app.spawn_scene("not_json.gltf");
    const auto bad_accessor = app.spawn_scene("bad_accessor.gltf");
    app.settle(3);
    EXPECT_TRUE(app.world().component<gltf::SceneSpawned>(truncated).failed);
    EXPECT_TRUE(app.world().component<gltf::SceneSpawned>(not_json).failed);
    // A primitive without readable positions is left out; the node itself still spawns.
    ASSERT_FALSE(app.world().component<gltf::SceneSpawned>(bad_accessor).failed);
    // One descendant is the node alone; a primitive that had been kept would make it two.
    EXPECT_EQ(ecs::descendants_bfs(app.world(), bad_accessor).size(), 1u);
    EXPECT_THAT(log.text(), HasSubstr("left out"));
}

// A scene switch drops a map and asks for it again in one frame, while the old copy's parts are
// still held: the new copy's meshes must keep their vertices.
TEST_F(InstancerTest, AFileAskedForAgainWhileItsOldCopyIsHeldKeepsItsMeshes) {
    // No frame runs between this and the new spawn, so the second request arrives before the app
    // has had an update in which to drop the old assets.
    ecs::despawn_recursive(world(), root);
    const auto again = scene_app.spawn_scene("maps/test/scene.gltf");
    scene_app.settle();
    const auto pillar = scene_app.find(again, "Pillar");
    ASSERT_TRUE(world().alive(pillar));
    const auto& parts = scene_app.children(pillar);
    ASSERT_EQ(parts.size(), 2u);
    const auto& meshes = world().resource<assets::Assets<assets::Mesh>>();
    for (const ecs::Entity part : parts) {
        const auto* mesh = meshes.get(world().component<assets::Mesh3d>(part).handle);
        // A live handle is not enough: the asset must still be stored, and the next check makes
        // sure its three vertices were not lost with the old copy.
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->positions.size(), 3u);
    }
}

}  // namespace
}  // namespace gltf_test
