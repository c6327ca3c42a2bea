#pragma once
// Whether the installed game changed since the last import: the size of its GameAssembly.dll
// against the build the exporter recorded, unless the player chose to play on with that size.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/core/result.hpp"
#include "shell/engine.hpp"

namespace setup {

// Import notes under the data root: the exporter writes the first two, the import screen's Play
// the third.
inline constexpr std::string_view GAME_PATH_FILE = "private/game_path.txt";
inline constexpr std::string_view GAME_BUILD_FILE = "private/game_build.txt";
inline constexpr std::string_view UPDATE_DISMISSED_FILE = "private/update_dismissed.txt";
// The game file whose size tells one game version from another.
inline constexpr std::string_view GAME_ASSEMBLY = "GameAssembly.dll";

// The game folder of the last import when its GameAssembly.dll (links followed) no longer has the
// size game_build.txt recorded and update_dismissed.txt does not name the present size; nothing
// otherwise, also when a note or the dll is missing or unreadable. Reads the files on every call.
std::optional<std::filesystem::path> check_game_update(const std::filesystem::path& data_root);

// The import screen's Play on an update: writes the present size of the game's GameAssembly.dll to
// update_dismissed.txt (atomically), so the update is not offered again for that size.
core::Result<void> dismiss_update(const std::filesystem::path& data_root, const std::filesystem::path& game_folder);

}  // namespace setup
