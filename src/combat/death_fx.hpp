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
#include "shell/engine.hpp"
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
    assets::Handle<gltf::Gltf> scene;
    assets::Handle<anim::AnimationGraph> graph;
    anim::AnimationNodeIndex node = 0;
};

// The angel's root transform: at `position`, turned `yaw` about +Y.
ecs::Transform angel_pose(const SpawnAngel& request);

void load_angel(ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                ecs::ResMut<assets::Assets<anim::AnimationGraph>> graphs, ecs::Commands commands);

void spawn_angels(ecs::MessageReader<SpawnAngel> requests, ecs::Option<ecs::Res<AngelAssets>> assets,
                  ecs::Commands commands);

void start_angel_animation(ecs::Option<ecs::Res<AngelAssets>> assets,
                           ecs::Query<ecs::Entity, Angel&> angels,
                           ecs::Query<const ecs::Children&> children,
                           ecs::Query<anim::AnimationPlayer&> players, ecs::Commands commands);

void angel_lifetime(ecs::Res<app::GameTime> time,
                    ecs::Query<ecs::Entity, Angel&, const ecs::GlobalTransform&> angels,
                    ecs::Query<const ecs::Children&> children,
                    ecs::Query<const ecs::Name&, const ecs::GlobalTransform&> nodes,
                    ecs::Commands commands);

// The match's part: load_angel at the start, then spawn, start and age the angels, chained.
void add_angel_systems(ecs::World& world);

inline constexpr modules::Module module{
    .name = "death_fx", .add_messages = scene::add_scene_messages<SpawnAngel>, .game_scene = add_angel_systems};

}  // namespace death_fx
