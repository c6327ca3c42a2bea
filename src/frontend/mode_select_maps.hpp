#pragma once
// The playable maps of the export tree.
#include <string>
#include <string_view>
#include <vector>

namespace mode_select {

// The sorted names of the sub-folders of <data_dir>/maps that hold both map.gltf and
// navmesh.json and whose names do not begin with "lobby"; empty when the folder is unreadable.
std::vector<std::string> list_maps(std::string_view data_dir);

}  // namespace mode_select
