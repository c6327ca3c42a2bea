#pragma once
// Paths built from names in the export (map names, file names) stay below the data directory.
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace map {

// The parts joined below the data directory when every part is a relative path that never steps
// up ("..") and none is empty, and the joined path with its links resolved stays there too;
// otherwise logs "refusing {:?}: not a path inside the data directory" (the parts joined with "/")
// and gives none. Map names and file names taken from the export go through here before anything
// is read.
std::optional<std::filesystem::path> data_path(const std::filesystem::path& data_dir,
                                               std::initializer_list<std::string_view> parts);
// The same check for a path relative to the asset root (the data directory).
std::optional<std::string> asset_path(std::initializer_list<std::string_view> parts);

// folder/id/file for a folder named by an id from the export (a weapon id), which is one path
// component: besides the checks above the id holds no "/" or "\\" (refused with the same warning).
std::optional<std::filesystem::path> data_path_in(const std::filesystem::path& data_dir, std::string_view folder,
                                                  std::string_view id, std::string_view file);
std::optional<std::string> asset_path_in(std::string_view folder, std::string_view id, std::string_view file);

}  // namespace map
