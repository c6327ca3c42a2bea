#pragma once
// A headless app with the asset server on a folder, stepped until the loads are stored.
#include <filesystem>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/assets/assets.hpp"

namespace assets_test {

namespace assets = quill::assets;
namespace ecs = quill::ecs;

struct AssetApp {
    quill::app::App app = quill::app::App::headless();

    explicit AssetApp(const std::filesystem::path& root) { app.add_plugin(assets::AssetsPlugin(root, 2)); }

    ecs::World& world() { return app.world(); }
    const assets::AssetServer& server() { return world().resource<assets::AssetServer>(); }
    template <class T>
    assets::Assets<T>& store() {
        return world().resource_mut<assets::Assets<T>>();
    }
    void settle(int frames = 2) {
        for (int i = 0; i < frames; ++i) {
            server().wait_idle();
            app.update(1.0 / 60.0);
        }
    }
    // The events of T written since the last call.
    template <class T>
    std::vector<assets::AssetEvent<T>> events() {
        auto& messages = world().resource<ecs::Messages<assets::AssetEvent<T>>>();
        auto [older, newer] = messages.since(cursor<T>());
        std::vector<assets::AssetEvent<T>> out(older.begin(), older.end());
        out.insert(out.end(), newer.begin(), newer.end());
        cursor<T>() = messages.next_id();
        return out;
    }

private:
    template <class T>
    ecs::MessageId& cursor() {
        return cursors_[typeid(T)];
    }
    std::unordered_map<std::type_index, ecs::MessageId> cursors_;
};

}  // namespace assets_test
