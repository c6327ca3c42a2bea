#pragma once
// Death effects: an exported dead angel rises where a fighter died, plays its clip and goes after
// ANGEL_LIFE seconds of game time. The message that asks for one is in messages/death_fx.hpp.
#include <optional>
#include <string_view>

#include "engine/anim/anim.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/transform.hpp"
#include "engine/gltf/gltf.hpp"
#include "messages/death_fx.hpp"
#include "shell/module.hpp"
#include "shell/paths.hpp"
#include "shell/scene_state.hpp"

namespace death_fx {

inline constexpr std::string_view ANGEL_FILE = "characters/dead_angel/angel.gltf";
inline constexpr std::string_view BODY_NODE = "PLAYER_Body";
inline constexpr float ANGEL_LIFE = 4.8f;    // s
inline constexpr float ANGEL_TRACE_AGE = 2.0f;  // s

// On an angel's root.
struct Angel {
    float age = 0.0f;      // s since spawn
    bool playing = false;  // its clip was started
};

// The angel's scene and clip (a scene resource; absent when the file is not exported).
struct AngelAssets {
    quill::assets::Handle<quill::gltf::Gltf> scene;
    quill::assets::Handle<quill::anim::AnimationGraph> graph;
    quill::anim::AnimationNodeIndex node = 0;
};

// The angel's root transform: at `position`, turned `yaw` about +Y.
quill::ecs::Transform angel_pose(const SpawnAngel& request);

void load_angel(quill::ecs::Res<paths::DataDir> data_dir, quill::ecs::Res<quill::assets::AssetServer> server,
                quill::ecs::ResMut<quill::assets::Assets<quill::anim::AnimationGraph>> graphs, quill::ecs::Commands commands);

void spawn_angels(quill::ecs::MessageReader<SpawnAngel> requests, quill::ecs::Option<quill::ecs::Res<AngelAssets>> assets,
                  quill::ecs::Commands commands);

void start_angel_animation(quill::ecs::Option<quill::ecs::Res<AngelAssets>> assets,
                           quill::ecs::Query<quill::ecs::Entity, Angel&> angels,
                           quill::ecs::Query<const quill::ecs::Children&> children,
                           quill::ecs::Query<quill::anim::AnimationPlayer&> players, quill::ecs::Commands commands);

void angel_lifetime(quill::ecs::Res<quill::app::GameTime> time,
                    quill::ecs::Query<quill::ecs::Entity, Angel&, const quill::ecs::GlobalTransform&> angels,
                    quill::ecs::Query<const quill::ecs::Children&> children,
                    quill::ecs::Query<const quill::ecs::Name&, const quill::ecs::GlobalTransform&> nodes,
                    quill::ecs::Commands commands);

// The match's part: load_angel at the start, then spawn, start and age the angels, chained.
void add_angel_systems(quill::ecs::World& world);

inline constexpr modules::Module module{
    .name = "death_fx", .add_messages = scene::add_scene_messages<SpawnAngel>, .game_scene = add_angel_systems};

}  // namespace death_fx
