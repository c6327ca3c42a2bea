// Paths built from names in the export (map names, file names) stay below the data directory.
#include <algorithm>

#include "engine/core/debug_format.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "shell/engine.hpp"
#include "world/map_paths.hpp"

namespace map {

namespace {

// Relative, never stepping up, no empty part, and no NUL byte (which would cut the name short
// where the system reads it).
bool stays_inside(std::string_view part) {
    if (part.empty() || part.find('\0') != std::string_view::npos) return false;
    const std::filesystem::path path(part);
    if (path.has_root_name() || path.has_root_directory()) return false;
    return std::none_of(path.begin(), path.end(), [](const std::filesystem::path& component) { return component == ".."; });
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) {
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

void warn_refused(std::initializer_list<std::string_view> parts) {
    quill::log::warn("refusing {}: not a path inside the data directory", quill::log::shown(core::debug(joined(parts))));
}

bool checked(std::initializer_list<std::string_view> parts) {
    if (std::all_of(parts.begin(), parts.end(), stays_inside)) return true;
    warn_refused(parts);
    return false;
}

bool names_one_component(std::string_view folder, std::string_view id, std::string_view file) {
    if (id.find_first_of("/\\") == std::string_view::npos) return true;
    warn_refused({folder, id, file});
    return false;
}

}  // namespace

std::optional<std::filesystem::path> data_path(const std::filesystem::path& data_dir,
                                               std::initializer_list<std::string_view> parts) {
    if (!checked(parts)) return std::nullopt;
    std::filesystem::path out = data_dir;
    for (const std::string_view part : parts) out /= part;
    // A link in the tree (a map folder) may lead out of it whatever the text says.
    if (!core::resolves_inside(data_dir, out)) {
        warn_refused(parts);
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> asset_path(std::initializer_list<std::string_view> parts) {
    if (!checked(parts)) return std::nullopt;
    return joined(parts);
}

std::optional<std::filesystem::path> data_path_in(const std::filesystem::path& data_dir, std::string_view folder,
                                                  std::string_view id, std::string_view file) {
    if (!names_one_component(folder, id, file)) return std::nullopt;
    return data_path(data_dir, {folder, id, file});
}

std::optional<std::string> asset_path_in(std::string_view folder, std::string_view id, std::string_view file) {
    if (!names_one_component(folder, id, file)) return std::nullopt;
    return asset_path({folder, id, file});
}

}  // namespace map
