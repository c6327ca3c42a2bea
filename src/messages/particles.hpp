#pragma once
// Particles: the burst message and the components that steer which emitters run.
#include <cstdint>
#include <string>

#include "engine/ecs/entity.hpp"
#include "shell/engine.hpp"

namespace particles {

// Restarts the particle emitters below the target (a message).
struct Burst {
    ecs::Entity target;
};

// On the root of a spawned glTF scene: its asset folder relative to the data directory, no trailing slash.
// Particle textures below it load from there; only "maps/" lets emitters start on their own.
struct AssetDir {
    std::string path;
};

// On a Burst target of a two-barrelled weapon: which muzzle bursts.
struct Barrel {
    std::uint64_t index = 0;
};

}  // namespace particles
