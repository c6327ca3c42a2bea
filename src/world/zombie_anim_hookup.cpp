/*
 * Hands the graph in a zombie's BotAnims to the player found in its scene; both lookups precede
 * the writes, so a failed one leaves anim_player unchanged.
 */
#include "world/zombie_anim_hookup.hpp"

#include "shell/engine.hpp"

namespace bots {

void attach_zombie_anim_graph(ecs::World& world, ecs::Entity, const gltf::SceneReady& ready) {
    auto anims = world.get_mut<BotAnims>(ready.entity);
    if (!anims) return;
    const auto player = anim::first_animation_player(world, ready.entity);
    if (!player) return;
    ecs::Commands(world, "bots::attach_zombie_anim_graph").insert(*player, anim::AnimationGraphHandle{anims.read().graph});
    anims->anim_player = *player;
}

}  // namespace bots
