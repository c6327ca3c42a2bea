#pragma once
// A headless app holding the demo arena's collision (collision.gltf meshes and colliders.json),
// loaded through the game's own systems. Shared by the player tests and the physics bench.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/physics/physics.hpp"
#include "shell/paths.hpp"
#include "shell/scene.hpp"
#include "world/map_collision.hpp"

namespace arena {

inline std::filesystem::path demo_export() { return std::filesystem::path(QUILL_BINARY_DIR) / "demo-export"; }

// The app with the arena's colliders in the physics world, or an app without them when the demo
// export is missing or did not load within the time limit (ready() tells).
struct ArenaCollision {
    quill::app::App app = quill::app::App::headless();

    ArenaCollision() {
        app.add_plugin(quill::physics::PhysicsPlugin{});
        app.add_plugin(quill::assets::AssetsPlugin{demo_export(), 2});
        app.add_plugin(quill::gltf::gltf_plugin);
        app.insert_resource(paths::DataDir{demo_export()});
        app.insert_resource(scene::CurrentMap{"arena"});
        app.insert_resource(map::CollisionReady{});
        app.add_systems(quill::app::Startup, quill::ecs::sys<map::spawn_map_colliders>);
        app.add_systems(quill::app::Update, quill::ecs::chain(quill::ecs::sys<map::build_mesh_colliders>, quill::ecs::sys<map::count_collision_ready>));
        for (int i = 0; i < 500 && !ready(); ++i) {
            app.update(1.0 / 64.0);
            if (!ready()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        app.update(1.0 / 64.0);  // the mesh colliders reach Bullet in the next sync
    }
    bool ready() { return app.world().resource<map::CollisionReady>().frames > 0; }
    quill::ecs::World& world() { return app.world(); }
    const quill::physics::PhysicsWorld& physics() { return app.world().resource<quill::physics::PhysicsWorld>(); }
};

// The program's one arena, loaded at the first call (the benches share it between their cases).
inline ArenaCollision& shared_arena() {
    static ArenaCollision loaded;
    return loaded;
}

// False, with the reason on standard error, when the shared arena did not load.
inline bool shared_arena_ready() {
    if (shared_arena().ready()) return true;
    std::fprintf(stderr, "the demo arena did not load from %s\n", demo_export().string().c_str());
    return false;
}

}  // namespace arena
