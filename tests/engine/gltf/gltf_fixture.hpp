#pragma once
// A headless app with the asset server on a folder, the glTF loader and the animation systems,
// stepped until loads are done.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/gltf/gltf.hpp"

namespace gltf_test {

namespace assets = quill::assets;
namespace ecs = quill::ecs;
namespace gltf = quill::gltf;
namespace anim = quill::anim;

struct SceneApp {
    quill::app::App app = quill::app::App::headless();

    explicit SceneApp(const std::filesystem::path& root) {
        app.add_plugin(assets::AssetsPlugin(root, 2));
        app.add_plugin(anim::anim_plugin);
        app.add_plugin(gltf::gltf_plugin);
    }

    ecs::World& world() { return app.world(); }
    const assets::AssetServer& server() { return world().resource<assets::AssetServer>(); }

    // Frames until every load has finished and been stored.
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            server().wait_idle();
            app.update(1.0 / 60.0);
        }
    }

    ecs::Entity spawn_scene(const std::string& path, std::uint32_t scene = 0) {
        return world().spawn(gltf::SceneRoot{server().load<gltf::Gltf>(path), scene}, ecs::Transform{});
    }

    std::string name(ecs::Entity e) {
        const auto* n = world().get<ecs::Name>(e);
        return n ? n->value : std::string();
    }
    const std::vector<ecs::Entity>& children(ecs::Entity e) {
        static const std::vector<ecs::Entity> none;
        const auto* c = world().get<ecs::Children>(e);
        return c ? c->entities : none;
    }
    // The first descendant with that name, or Entity{}.
    ecs::Entity find(ecs::Entity root, const std::string& wanted) {
        for (const ecs::Entity e : ecs::descendants_bfs(world(), root))
            if (name(e) == wanted) return e;
        return {};
    }
};

}  // namespace gltf_test
