/*
 * Builds small map folders on disk and checks which of them list_maps offers, and in what order.
 * Each test owns a temporary folder that is removed when it ends.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "frontend/mode_select.hpp"

namespace mode_select {
namespace {

struct MapsFolder {
    std::filesystem::path root;
    MapsFolder() {
        // mkdtemp writes the chosen name over the X's, so it needs a mutable string of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-maps-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
    }
    ~MapsFolder() { std::filesystem::remove_all(root); }
    void map(const std::string& name, std::initializer_list<const char*> files) const {
        std::filesystem::create_directories(root / "maps" / name);
        for (const char* file : files) std::ofstream(root / "maps" / name / file) << "{}";
    }
};

TEST(ListMaps, SortedFoldersWithBothFilesOutsideTheLobby) {
    MapsFolder data;
    data.map("zeta", {"map.gltf", "navmesh.json"});
    data.map("arena", {"map.gltf", "navmesh.json", "info.json"});
    data.map("lobby", {"map.gltf", "navmesh.json"});
    data.map("lobby_winter", {"map.gltf", "navmesh.json"});
    data.map("no_navmesh", {"map.gltf"});
    data.map("no_scene", {"navmesh.json"});
    // A folder named map.gltf must not pass for the scene file, so a check for mere existence
    // would not do.
    std::filesystem::create_directories(data.root / "maps" / "folder_file" / "map.gltf");
    std::ofstream(data.root / "maps" / "folder_file" / "navmesh.json") << "{}";
    std::ofstream(data.root / "maps" / "scenes.json") << "{}";
    EXPECT_EQ(list_maps(data.root.string()), (std::vector<std::string>{"arena", "zeta"}));
}

// Neither a data folder without `maps` nor a path that doesn't exist is an error; both give an
// empty list.
TEST(ListMaps, MissingFolderGivesNone) {
    MapsFolder data;
    EXPECT_TRUE(list_maps(data.root.string()).empty());
    EXPECT_TRUE(list_maps((data.root / "nowhere").string()).empty());
}

}  // namespace
}  // namespace mode_select
