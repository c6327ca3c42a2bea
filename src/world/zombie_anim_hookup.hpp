#pragma once
// Ties a zombie's animation graph to the animation player that its body scene brings along, once
// that scene is in the world.
#include <map>
#include <optional>
#include <string>

#include "engine/anim/anim.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/ecs.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/engine.hpp"

namespace bots {

// The animation half of a zombie: the graph its clips play in, its nodes by clip name, the clip
// playing now, and the scene entity whose animation player plays them (none until the body scene
// is ready).
struct BotAnims {
    assets::Handle<anim::AnimationGraph> graph;
    std::optional<ecs::Entity> anim_player;
    std::map<std::string, anim::AnimationNodeIndex> nodes;
    std::optional<std::string> current;
};

// Observer of one zombie's scene-ready notification: gives the first animation player below the
// zombie the zombie's graph (replacing any it had) and records that entity in BotAnims. Does
// nothing for an entity without BotAnims or a scene without an animation player.
void attach_zombie_anim_graph(ecs::World& world, ecs::Entity observed, const gltf::SceneReady& ready);

}  // namespace bots
