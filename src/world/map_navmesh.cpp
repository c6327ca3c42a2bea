// The game scene's navigation mesh.
#include "shell/scene_state.hpp"
#include "world/map.hpp"
#include "world/navmesh.hpp"

namespace map {

void load_navmesh(Res<paths::DataDir> data_dir, Res<scene::CurrentMap> map, Commands commands) {
    scene::insert_scene_resource(commands, navmesh::load_navmesh(data_dir->path, map->name));
}

}  // namespace map
