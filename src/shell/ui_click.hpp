#pragma once
// The click on a node of a loaded layout screen. The UI layout runtime writes it; the sound and
// the screens read it (screens recognise their buttons by name). Kept here, below both, so
// neither includes the other for it.
#include <cstdint>
#include <string>

#include "engine/ecs/entity.hpp"
#include "shell/engine.hpp"

namespace ngui {

struct NguiClick {
    std::string name;  // the clicked node's exported name
    ecs::Entity screen{};
    std::uint64_t node = 0;
};

}  // namespace ngui
