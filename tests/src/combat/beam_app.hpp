/*
 * Runs the beam systems for a test and hands back the entities, poses, materials and meshes they
 * made. A test queues a beam with send(), then calls step(), which runs spawning and fading in
 * that order. The rays are read at startup, so the ray text is written to disk before the first
 * step. The accessors dereference what they look up, so pass entities that beams() has returned
 * and that are still alive.
 */
#pragma once
// A headless app with the beam systems, a player camera and rays/rays.json in a temporary data
// folder, stepped frame by frame.
#include <string_view>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "combat/beams.hpp"
#include "combat/beams_options.hpp"
#include "shell/engine.hpp"
#include "support/temp_folder.hpp"

namespace beams::testing {

inline constexpr double FRAME = 0.1;

class BeamApp {
public:
    explicit BeamApp(std::string_view rays_json) {
        data_.write("rays/rays.json", rays_json);
        app_.add_plugin(assets::AssetsPlugin{data_.path(), 1});
        app_.insert_resource(BeamOptions{});
        app_.insert_resource(paths::DataDir{data_.path()});
        app_.add_message<SpawnBeam>();
        app_.add_systems(app::Startup, ecs::sys<load_rays>);
        // The chain spawns before it fades, so a beam has already aged by one frame when the step
        // that created it returns.
        app_.add_systems(app::Update, ecs::chain(ecs::sys<spawn_beams>, ecs::sys<fade_beams>));
        camera_ = world().spawn(camera::PlayerCamera{}, ecs::Transform{}, ecs::GlobalTransform{});
    }

    ecs::World& world() { return app_.world(); }
    void send(SpawnBeam beam) { world().resource_mut<ecs::Messages<SpawnBeam>>().write(std::move(beam)); }
    void step(double seconds = FRAME) { app_.update(seconds); }

    // Places the camera at once (the transform propagation would follow a frame late).
    void move_camera(glm::vec3 eye, glm::vec3 target) {
        // lookAt gives the world-to-camera matrix; its inverse is the camera's own pose in the
        // world.
        const glm::mat4 matrix = glm::inverse(glm::lookAt(eye, target, glm::vec3(0, 1, 0)));
        world().insert(camera_, ecs::GlobalTransform{matrix});
        world().insert(camera_, ecs::Transform{eye, glm::quat_cast(glm::mat3(matrix)), glm::vec3(1.0f)});
    }
    ecs::Entity camera() const { return camera_; }

    std::vector<ecs::Entity> beams() {
        std::vector<ecs::Entity> out;
        for (auto [entity, beam] : world().query<ecs::Entity, const Beam&>()) out.push_back(entity);
        return out;
    }
    const Beam& beam(ecs::Entity entity) { return *world().get<Beam>(entity); }
    const ecs::Transform& pose(ecs::Entity entity) { return *world().get<ecs::Transform>(entity); }
    const assets::Material* material(ecs::Entity entity) {
        return world().resource<assets::Assets<assets::Material>>().get(beam(entity).material);
    }
    const assets::Mesh* mesh(ecs::Entity entity) {
        return world().resource<assets::Assets<assets::Mesh>>().get(world().get<assets::Mesh3d>(entity)->handle);
    }
    std::size_t material_count() { return world().resource<assets::Assets<assets::Material>>().size(); }

private:
    // Declared before the app, so the folder is destroyed after the app that reads from it.
    support::TempFolder data_;
    app::App app_ = app::App::headless();
    ecs::Entity camera_;
};

}  // namespace beams::testing
