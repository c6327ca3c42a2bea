#pragma once
// What the armory screen and its 3D preview exchange: the weapon the screen wants held, the
// shooting demo's switch and the picture the preview camera draws into.
#include <optional>
#include <string>
#include <utility>

#include "engine/assets/handle.hpp"
#include "engine/assets/image.hpp"
#include "engine/ecs/ecs.hpp"
#include "shell/engine.hpp"

namespace armory_preview {

// Written by the armory at every redraw of its weapons tab; the preview loads `wanted` and
// records in `shown` the weapon now in the character's hands with its entity.
struct PreviewWeapon {
    std::optional<std::string> wanted;
    std::optional<std::pair<std::string, ecs::Entity>> shown;
};

// True while the shooting demo keeps firing; the armory's "BtnShoot" sets it.
struct PreviewShoot {
    bool shoot = false;
};

// The image the preview camera renders into; the armory shows it beside its layout.
struct PreviewImage {
    assets::Handle<assets::Image> image;
};

}  // namespace armory_preview
