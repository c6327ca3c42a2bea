#pragma once
// The per-user copy of the exporter that a run from an AppImage works in: the AppImage's folder
// is read-only and replaced by every release, while the copy also keeps the player's imports.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/result.hpp"
#include "shell/engine.hpp"

namespace exporter_copy {

// Under the user's data folder.
inline constexpr std::string_view COPY_FOLDER = "trwk-rezizuv/exporter";
// The copy is complete when this file holds exactly VERSION; it is written last, never copied.
inline constexpr std::string_view VERSION_FILE = "version.txt";
inline constexpr std::string_view VERSION = "0.1.1";
// The copy's imports (the export, the import notes): kept when the copy is refreshed.
inline constexpr std::string_view PRIVATE_FOLDER = "private";

// XDG_DATA_HOME when it is an absolute path, else HOME/.local/share when HOME is absolute; none
// otherwise, so the working directory never decides where the exporter that the program runs lives.
std::optional<std::filesystem::path> user_data_dir();

// Copies source to target: a folder with everything below it, anything else with the file
// system's copy; symbolic links are skipped, neither copied nor followed. Missing parent folders
// of target are made. The first error ("{path}: {reason}") ends the copy.
core::Result<void> copy_dir_recursive(const std::filesystem::path& source, const std::filesystem::path& target);

// The copy of the exporter folder source in user_data_dir()/COPY_FOLDER. A copy whose marker holds
// VERSION is returned as it is; otherwise "copying the exporter to {}" is logged and every
// top-level entry of source replaces the copy's entry of that name (private/ only when the copy
// has none; entries source lacks stay), then the marker is written. None when there is no data
// folder or a listing, copy or the marker write fails; the next start then copies again.
std::optional<std::filesystem::path> install_exporter(const std::filesystem::path& source);

}  // namespace exporter_copy
