#pragma once
// Explosive props: map nodes whose glTF extras carry an "explosive" record get a hit collider that
// the player's shots and blasts strike (bots::BotPart names the prop).
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/ecs.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"
#include "shell/module.hpp"

namespace explosives {

// The "explosive" record of a node's extras; also read from an array of the six values in order.
struct ExplosiveDef {
    float radius = 0.0f;  // required
    float radius_max = 0.0f;
    float respawn = 0.0f;
    float damage_percent = 0.0f;
    std::optional<glm::vec3> box_center;  // node space; none: (0, 0.3, 0)
    std::optional<glm::vec3> box_size;    // full edge lengths; none: 0.6 on every axis
    bool operator==(const ExplosiveDef&) const = default;
};

struct Extras {
    ExplosiveDef explosive;
};

inline constexpr glm::vec3 DEFAULT_BOX_CENTER{0.0f, 0.3f, 0.0f};
inline constexpr glm::vec3 DEFAULT_BOX_SIZE{0.6f};

// On the prop node.
struct Explosive {
    ExplosiveDef def;
    quill::ecs::Entity collider;  // the hit-collider child
    float respawn_timer = 0.0f;   // above 0: exploded
};

// Gives every node whose new extras hold an explosive record its hit collider and Explosive;
// extras that do not read make no prop.
void explosive_colliders(quill::ecs::Query<quill::ecs::Entity, const quill::gltf::GltfExtras&, quill::ecs::Added<quill::gltf::GltfExtras>> nodes,
                         quill::ecs::Commands commands);

void add_explosive_systems(quill::ecs::World& world);

inline constexpr modules::Module module{.name = "explosives", .game_scene = add_explosive_systems};

}  // namespace explosives

template <>
struct quill::json::Codec<explosives::ExplosiveDef> : quill::json::RecordCodec<explosives::ExplosiveDef> {
    using R = explosives::ExplosiveDef;
    static constexpr std::string_view name = "ExplosiveDef";
    static constexpr auto fields =
        std::make_tuple(required("radius", &R::radius), field("radius_max", &R::radius_max), field("respawn", &R::respawn),
                        field("damage_percent", &R::damage_percent), nullable("box_center", &R::box_center),
                        nullable("box_size", &R::box_size));
};

template <>
struct quill::json::Codec<explosives::Extras> : quill::json::RecordCodec<explosives::Extras> {
    using R = explosives::Extras;
    static constexpr std::string_view name = "Extras";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(required("explosive", &R::explosive));
};
