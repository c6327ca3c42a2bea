#pragma once
// The one-shot sounds a system started: their clips, taken out of the world so the next call sees
// only newer ones.
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/ecs/ecs.hpp"
#include "shell/sound.hpp"

namespace support {

inline std::vector<sound::Clip> take_started_sounds(quill::ecs::World& world) {
    std::vector<sound::Clip> out;
    std::vector<quill::ecs::Entity> started;
    for (auto [entity, player] : world.query<quill::ecs::Entity, const quill::audio::AudioPlayer&>()) {
        out.push_back(player.clip);
        started.push_back(entity);
    }
    for (const quill::ecs::Entity entity : started) world.despawn(entity);
    return out;
}

}  // namespace support
