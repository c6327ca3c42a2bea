// The explosive props' hit colliders, from node extras.
#include "combat/explosives.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include "engine/physics/physics.hpp"
#include "match/collision_layers.hpp"
#include "messages/bots.hpp"
#include "support/case_name.hpp"

namespace explosives {
namespace {

// One text of node extras and the collider it should give. When center is empty, half is not
// looked at.
struct ExtrasCase {
    std::string_view name;
    std::string_view extras;
    std::optional<glm::vec3> center;  // none: no prop
    glm::vec3 half{0.0f};
};

// The expected half extents are half of box_size, so [1, 2, 3] gives (0.5, 1, 1.5). Without a box
// the centre is 0.3 m up and each half extent is 0.3. In the array form the fifth element is the
// centre. A missing radius, a repeated key or broken JSON gives no prop.
const ExtrasCase extras_cases[] = {
    {"TheDefaultBox", R"({"explosive": {"radius": 4}})", glm::vec3(0, 0.3f, 0), glm::vec3(0.3f)},
    {"ItsOwnBox", R"({"prop": "crate", "explosive": {"radius": 4, "box_center": [0, 1, 0], "box_size": [1, 2, 3]}})",
     glm::vec3(0, 1, 0), glm::vec3(0.5f, 1, 1.5f)},
    {"TheArrayForm", R"({"explosive": [4, 0, 0, 50, [1, 0, 0]]})", glm::vec3(1, 0, 0), glm::vec3(0.3f)},
    {"NoRadiusNoProp", R"({"explosive": {"respawn": 5}})", std::nullopt},
    {"NoExplosiveNoProp", R"({"prop": "crate"})", std::nullopt},
    {"AKeyTwiceNoProp", R"({"explosive": {"radius": 4, "radius": 5}})", std::nullopt},
    {"NotJsonNoProp", R"({"explosive": )", std::nullopt},
};

class PropExtras : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(PropExtras, GiveAHitColliderNamingTheProp) {
    app::App app = app::App::headless();
    app.add_systems(app::Update, ecs::sys<explosive_colliders>);
    // The case holds a view, so the extras get a string of their own.
    const auto node = app.world().spawn(ecs::Transform{}, gltf::GltfExtras{std::string(GetParam().extras)});
    app.update(1.0 / 60.0);
    // This lookup yields a null pointer when the component is absent, which is the expected
    // outcome for the cases without a prop.
    const auto* prop = app.world().get<Explosive>(node);
    ASSERT_EQ(prop != nullptr, GetParam().center.has_value());
    // The assertion above has already confirmed that no prop was due, so there is nothing more to
    // check.
    if (!prop) return;
    const ecs::Entity collider = prop->collider;
    // The owner leads from a struck collider back to the prop. The parent link makes the
    // collider's translation relative to the prop.
    EXPECT_EQ(app.world().component<bots::BotPart>(collider).owner, node);
    EXPECT_EQ(app.world().component<ecs::Parent>(collider).entity, node);
    EXPECT_EQ(app.world().component<ecs::Transform>(collider).translation, *GetParam().center);
    // std::get throws if the shape is anything other than a box, which fails the test.
    EXPECT_EQ(std::get<physics::Box>(app.world().component<physics::Collider>(collider).shape).half_extents, GetParam().half);
    EXPECT_EQ(app.world().component<physics::CollisionLayers>(collider).membership, collision::HIT_COLLIDER);
    // A zero timer means the prop is standing and not waiting to return.
    EXPECT_EQ(prop->respawn_timer, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Extras, PropExtras, ::testing::ValuesIn(extras_cases), support::CaseName{});

}  // namespace
}  // namespace explosives
