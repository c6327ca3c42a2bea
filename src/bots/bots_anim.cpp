// The zombies' clips: the one that fits each zombie's state, started when it changes.
#include "bots/bots.hpp"
#include "shell/engine.hpp"

namespace bots {

namespace {

constexpr float WALKING_SPEED = 0.1f;

struct WantedClip {
    std::string_view name;
    bool loop;
};

// The returned name may view the type's own attack_clip string, so it must not outlive the type.
WantedClip wanted_clip(const Bot& bot, const BotType& type) {
    switch (bot.state) {
        case BotState::Attack: return {type.attack_clip, true};
        case BotState::Dead: return {"Zombie_Dead", false};
        case BotState::Idle:
        case BotState::Chase: break;
    }
    // Idle and Chase are told apart by speed, not state, so a blocked chaser stands and a
    // wandering idler walks. Falling is left out: velocity (0.06, -5, 0.06) gives about 0.085,
    // which is still "Idle".
    const bool walking = glm::length(glm::vec2(bot.velocity.x, bot.velocity.z)) > WALKING_SPEED;
    return {walking ? "Zombie_Walk" : "Idle", true};
}

}  // namespace

void animate_zombies(ecs::Option<ecs::Res<BotDefs>> defs, ecs::Query<const Bot&, BotAnims&> zombies,
                     ecs::Query<anim::AnimationPlayer&> players) {
    if (!defs) return;
    for (auto [bot, anims] : zombies) {
        if (!anims.read().anim_player || bot.bot_type >= defs->types.size()) continue;
        auto player = players.get(*anims.read().anim_player);
        if (!player) continue;
        const WantedClip wanted = wanted_clip(bot, defs->types[bot.bot_type]);
        // Without this check the clip would restart on every frame.
        if (anims.read().current == wanted.name) continue;
        const auto node = anims.read().nodes.find(std::string(wanted.name));
        // A clip the model lacks leaves the previous one playing and current unchanged, so the
        // lookup is repeated next frame.
        if (node == anims.read().nodes.end()) continue;
        auto& animation_player = std::get<0>(*player);
        animation_player->stop_all();
        anim::ActiveAnimation& playing = animation_player->start(node->second);
        if (wanted.loop) playing.repeat_forever();
        anims->current = std::string(wanted.name);
    }
}

}  // namespace bots
