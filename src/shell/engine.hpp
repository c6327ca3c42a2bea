#pragma once
// The engine's namespaces under their short names: the one spelling the game's code uses
// (`ecs::World`, `assets::Handle`). The log facade keeps its full name, `quill::log`, since the C
// library already owns the global `log`.

namespace quill {
namespace ecs {}
namespace app {}
namespace window {}
namespace assets {}
namespace render {}
namespace anim {}
namespace gltf {}
namespace physics {}
namespace audio {}
namespace ui {}
namespace process {}
namespace core {}
namespace json {}
}  // namespace quill

namespace ecs = quill::ecs;
namespace app = quill::app;
namespace window = quill::window;
namespace assets = quill::assets;
namespace render = quill::render;
namespace anim = quill::anim;
namespace gltf = quill::gltf;
namespace physics = quill::physics;
namespace audio = quill::audio;
namespace ui = quill::ui;
namespace process = quill::process;
namespace core = quill::core;
namespace json = quill::json;
