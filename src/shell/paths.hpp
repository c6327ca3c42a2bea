#pragma once
// The three folders the program uses: the per-user folder, the exporter's folder (the data root)
// and the export tree it writes (the data directory, also the asset root).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/launch_options.hpp"

namespace paths {

inline constexpr std::string_view CONFIG_FOLDER_NAME = "tarnwick-quill";
inline constexpr std::string_view EXPORT_FOLDER = "private/export";
// The exporter's entry script; a folder holding it is an exporter folder.
inline constexpr std::string_view EXPORTER_ENTRY = "scripts/setup.py";

// "tarnwick-quill" under XDG_CONFIG_HOME (when set at all, also empty), else under HOME/.config,
// else under the working directory. Computed on every call; nothing is created.
std::filesystem::path config_dir();

// The exporter folder: the override (TRWK_RE) as given; else "exporter" beside the executable when it holds
// scripts/setup.py; else "../exporter" of the working directory; the latter two made absolute.
// The program's own folder comes first so the working directory cannot pick the program that the
// import screen runs.
std::filesystem::path find_data_root(const std::optional<std::filesystem::path>& exporter_override,
                                     const std::optional<std::filesystem::path>& executable_folder);

// find_data_root's folder, or for a run from an AppImage without the override the per-user copy
// of it that exporter_copy::install_exporter makes (the folder found when there is none).
std::filesystem::path resolve_data_root(const std::optional<std::filesystem::path>& exporter_override,
                                        const std::optional<std::filesystem::path>& executable_folder,
                                        bool from_appimage);

// resolve_data_root for the running program (APPIMAGE set to anything means an AppImage run),
// resolved once (logged as "data root: {}"); the launch options do not change during a run, so
// the first caller's options count.
const std::filesystem::path& data_root(const launch::LaunchOptions& options);

// TRWK_DATA when set to valid text, else data_root()/"private/export"; made absolute unless empty.
// Computed on every call.
std::string data_dir(const launch::LaunchOptions& options);

// The resource holding data_dir() as start-up resolved it; also the asset root.
struct DataDir { std::filesystem::path path; };

}  // namespace paths
