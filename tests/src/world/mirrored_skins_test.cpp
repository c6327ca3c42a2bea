// Mirrored skinned meshes: the reversed copy from the second mirrored frame, back to the own mesh
// when the entity is mirrored too, one copy however often it switches, and the copy's winding.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "shell/engine.hpp"
#include "world/mirrored_skins.hpp"

namespace mirrored_skins {
namespace {

// Four positions keep the indices 0 to 3 used below in range. The index list goes in as given:
// 16-bit, 32-bit or std::monostate for none.
assets::Mesh triangles(assets::Indices indices) {
    assets::Mesh mesh;
    mesh.positions = {glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f)};
    mesh.indices = std::move(indices);
    return mesh;
}

// Seven indices make two complete triangles and one leftover: (0, 1, 2) becomes (0, 2, 1), (1, 3,
// 2) becomes (1, 2, 3), and the trailing 3 stays put. The index width must survive too, since
// std::get throws when the variant holds the other type.
TEST(ReversedWinding, SwapsTheLastTwoCornersOfEveryCompleteTriangle) {
    const auto wide = reversed_winding(triangles(std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2, 3}));
    EXPECT_EQ(std::get<std::vector<std::uint32_t>>(wide.indices), (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3, 3}));
    const auto narrow = reversed_winding(triangles(std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(narrow.indices), (std::vector<std::uint16_t>{0, 2, 1}));
    const auto none = reversed_winding(triangles(std::monostate{}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(none.indices));
    EXPECT_EQ(none.positions, triangles(std::monostate{}).positions);
}

// Negating one axis gives a determinant of -1, which turns the winding round. Two such flips
// multiply to +1, so mirroring both joint and entity cancels out.
const glm::mat4 FLIP_X = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));

// One skinned mesh on one joint; the joint and the entity mirrored by hand.
struct SkinnedScene : testing::Test {
    ecs::World world;
    std::unique_ptr<ecs::System> fix = ecs::make_system(ecs::sys<fix_mirrored_skins>);
    assets::Handle<assets::Mesh> own;
    ecs::Entity joint;
    ecs::Entity entity;

    SkinnedScene() {
        world.insert_resource(assets::Assets<assets::Mesh>{});
        world.insert_resource(assets::Assets<assets::SkinnedMeshInverseBindposes>{});
        // This is the one mesh in the store at the start, so the store's size later tells how many
        // copies were made.
        own = meshes().add(triangles(std::vector<std::uint16_t>{0, 1, 2}));
        const auto binds = world.resource_mut<assets::Assets<assets::SkinnedMeshInverseBindposes>>().add({{glm::mat4(1.0f)}});
        joint = world.spawn(ecs::GlobalTransform{});
        entity = world.spawn(assets::Mesh3d{own}, assets::SkinnedMesh{binds, {joint}}, ecs::GlobalTransform{});
    }
    assets::Assets<assets::Mesh>& meshes() { return world.resource_mut<assets::Assets<assets::Mesh>>(); }
    // Runs the system and then its queued commands; a component added through the queue would
    // otherwise not be on the entity for the assertions or the next run.
    void frame() {
        fix->run(world, "system");
        world.apply_commands();
    }
    void mirror_joint(bool on) { world.get_mut<ecs::GlobalTransform>(joint)->matrix = on ? FLIP_X : glm::mat4(1.0f); }
    void mirror_entity(bool on) { world.get_mut<ecs::GlobalTransform>(entity)->matrix = on ? FLIP_X : glm::mat4(1.0f); }
    assets::Handle<assets::Mesh> shown() { return world.component<assets::Mesh3d>(entity).handle; }
};

TEST_F(SkinnedScene, AMirroredSkinShowsTheReversedCopyFromItsSecondFrame) {
    frame();
    EXPECT_EQ(shown(), own);
    EXPECT_EQ(world.get<Winding>(entity), nullptr);  // never mirrored: untouched
    mirror_joint(true);
    frame();
    EXPECT_EQ(shown(), own);  // the first mirrored frame only marks it
    ASSERT_NE(world.get<Winding>(entity), nullptr);
    frame();
    ASSERT_NE(shown(), own);
    const assets::Mesh* copy = meshes().get(shown());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(copy->indices), (std::vector<std::uint16_t>{0, 2, 1}));
    EXPECT_TRUE(world.component<Winding>(entity).mirrored);
}

TEST_F(SkinnedScene, MirroringTheEntityTooRestoresItsOwnMeshAndSwitchesMakeOneCopy) {
    mirror_joint(true);
    frame();
    frame();
    const auto flipped = shown();
    ASSERT_NE(flipped, own);
    mirror_entity(true);
    frame();
    EXPECT_EQ(shown(), own);
    // Each switch takes a single frame now that the entity is marked. Comparing with the first
    // copy's handle proves reuse; checking only that the mesh differs from its own would accept a
    // new copy each time.
    for (int i = 0; i < 3; ++i) {
        mirror_entity(false);
        frame();
        EXPECT_EQ(shown(), flipped);
        mirror_entity(true);
        frame();
        EXPECT_EQ(shown(), own);
    }
    EXPECT_EQ(meshes().size(), 2u);  // its own mesh and one copy
}

TEST_F(SkinnedScene, SkinsWithoutAFirstJointOrMeshDataAreLeftAsTheyAre) {
    world.get_mut<assets::SkinnedMesh>(entity)->joints = {world.spawn()};  // a joint without a world transform
    // Mirrored so that the missing joint transform is the one thing left to hold the system back.
    mirror_entity(true);
    frame();
    frame();
    EXPECT_EQ(shown(), own);
    EXPECT_EQ(world.get<Winding>(entity), nullptr);

    // The joint is usable again and the entity is still mirrored, so a copy would be due if the
    // mesh had data. Three frames go past the two that a swap needs.
    world.get_mut<assets::SkinnedMesh>(entity)->joints = {joint};
    meshes().get_mut(own)->positions.clear();  // its data no longer in memory
    frame();
    frame();
    frame();
    EXPECT_EQ(shown(), own);
    EXPECT_EQ(meshes().size(), 1u);
}

}  // namespace
}  // namespace mirrored_skins
