// The instancer on the demo export tree that the build writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gltf_fixture.hpp"

namespace gltf_test {
namespace {

const std::filesystem::path demo = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";

class DemoExportTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing export gives one clear
    // message.
    void SetUp() override { ASSERT_TRUE(std::filesystem::exists(demo / "maps/arena/map.gltf")) << "no demo export at " << demo; }
    // Built before SetUp runs, so the app already exists when the folder is checked.
    SceneApp app{demo};
};

TEST_F(DemoExportTest, ArenaNodesKeepTheirExtrasAndPrimitives) {
    const auto root = app.spawn_scene("maps/arena/map.gltf");
    app.settle(4);
    const auto pillar = app.find(root, "Pillar");
    ASSERT_TRUE(app.world().alive(pillar));
    const auto& parts = app.children(pillar);
    // The node's mesh has two primitives, and each becomes a child entity with a Mesh3d of its
    // own.
    ASSERT_EQ(parts.size(), 2u);
    for (const auto part : parts) EXPECT_TRUE(app.world().has<assets::Mesh3d>(part));

    const auto* crate = app.world().get<gltf::GltfExtras>(app.find(root, "Crate1"));
    ASSERT_NE(crate, nullptr);
    // Both "prop" keys survive because the extras are kept as source text; a parsed object would
    // normally hold one.
    EXPECT_EQ(crate->value, R"({"prop": "crate", "prop": "wooden crate"})");

    const auto floor = app.children(app.find(root, "Floor"));
    ASSERT_EQ(floor.size(), 1u);
    // Material extras sit on the primitive's entity, not on the node above it.
    const auto* material = app.world().get<gltf::GltfMaterialExtras>(floor[0]);
    ASSERT_NE(material, nullptr);
    EXPECT_THAT(material->value, ::testing::HasSubstr("Legacy Shaders/Diffuse"));
}

TEST_F(DemoExportTest, TheSkinnedCharactersJointsResolve) {
    const auto root = app.spawn_scene("characters/player_body/body.gltf");
    app.settle(4);
    std::size_t skinned = 0;
    for (const auto e : ecs::descendants_bfs(app.world(), root)) {
        const auto* skin = app.world().get<assets::SkinnedMesh>(e);
        if (!skin) continue;
        ++skinned;
        ASSERT_FALSE(skin->joints.empty());
        for (const auto joint : skin->joints) {
            // A joint must be a live, named entity, since skinning reads the pose from those
            // entities.
            EXPECT_TRUE(app.world().alive(joint));
            EXPECT_FALSE(app.name(joint).empty());
        }
        const auto* binds = app.world().resource<assets::Assets<assets::SkinnedMeshInverseBindposes>>().get(skin->inverse_bindposes);
        ASSERT_NE(binds, nullptr);
        // Matrices and joints are paired by position, so the counts must agree.
        EXPECT_EQ(binds->matrices.size(), skin->joints.size());
    }
    // Without this the test would pass on a scene where the loop met no skin.
    EXPECT_GT(skinned, 0u);
}

}  // namespace
}  // namespace gltf_test
