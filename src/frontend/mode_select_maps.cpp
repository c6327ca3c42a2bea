#include "frontend/mode_select.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace mode_select {
namespace {

bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool is_playable(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_directory(error)) return false;
    if (entry.path().filename().string().starts_with("lobby")) return false;
    return is_file(entry.path() / "map.gltf") && is_file(entry.path() / "navmesh.json");
}

}  // namespace

std::vector<std::string> list_maps(std::string_view data_dir) {
    std::vector<std::string> maps;
    std::error_code error;
    // Incremented with an error code: a folder that turns unreadable midway ends the list, it does not throw.
    for (std::filesystem::directory_iterator it(std::filesystem::path(data_dir) / "maps", error), end; !error && it != end;
         it.increment(error))
        if (is_playable(*it)) maps.push_back(it->path().filename().string());
    std::sort(maps.begin(), maps.end());
    return maps;
}

}  // namespace mode_select
