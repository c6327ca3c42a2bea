#include "world/zombie_anim_hookup.hpp"

namespace bots {

void attach_zombie_anim_graph(quill::ecs::World& world, quill::ecs::Entity, const quill::gltf::SceneReady& ready) {
    auto anims = world.get_mut<BotAnims>(ready.entity);
    if (!anims) return;
    const auto player = quill::anim::first_animation_player(world, ready.entity);
    if (!player) return;
    quill::ecs::Commands(world, "bots::attach_zombie_anim_graph").insert(*player, quill::anim::AnimationGraphHandle{anims.read().graph});
    anims->anim_player = *player;
}

}  // namespace bots
