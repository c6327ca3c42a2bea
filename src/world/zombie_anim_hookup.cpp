#include "world/zombie_anim_hookup.hpp"

namespace bots {

std::optional<quill::ecs::Entity> first_animation_player(const quill::ecs::World& world, quill::ecs::Entity root) {
    for (const quill::ecs::Entity entity : quill::ecs::descendants_bfs(world, root))
        if (world.has<quill::anim::AnimationPlayer>(entity)) return entity;
    return std::nullopt;
}

void attach_zombie_anim_graph(quill::ecs::World& world, quill::ecs::Entity, const quill::gltf::SceneReady& ready) {
    auto anims = world.get_mut<BotAnims>(ready.entity);
    if (!anims) return;
    const auto player = first_animation_player(world, ready.entity);
    if (!player) return;
    quill::ecs::Commands(world, "bots::attach_zombie_anim_graph").insert(*player, quill::anim::AnimationGraphHandle{anims.read().graph});
    anims->anim_player = *player;
}

}  // namespace bots
