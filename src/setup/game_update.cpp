#include "setup/game_update.hpp"

#include <string>
#include <utility>

#include "engine/core/files.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/text.hpp"
#include "shell/engine.hpp"

namespace setup {
namespace {

namespace fs = std::filesystem;
using core::parse_u64;
using core::trim;

// The notes are a line each; the per-user bound keeps a wrong file from filling the memory.
std::optional<std::string> read_note(const fs::path& path) {
    auto text = core::read_file(path, core::USER_FILE_LIMIT);
    if (!text || !core::is_valid_utf8(*text)) return std::nullopt;
    return std::move(text).value();
}

// The build is the note's last word after a plain blank; what comes before it is the exporter's.
std::optional<std::uint64_t> recorded_build(std::string_view note) {
    const std::string_view trimmed = trim(note);
    const auto blank = trimmed.rfind(' ');
    return parse_u64(blank == std::string_view::npos ? trimmed : trimmed.substr(blank + 1));
}

core::Result<std::uint64_t> assembly_size(const fs::path& game_folder) {
    std::error_code error;
    const auto size = fs::file_size(game_folder / GAME_ASSEMBLY, error);
    if (error) return core::fail(error.message());
    return size;
}

}  // namespace

std::optional<fs::path> check_game_update(const fs::path& data_root) {
    const auto game_note = read_note(data_root / GAME_PATH_FILE);
    if (!game_note) return std::nullopt;
    const fs::path game_folder{std::string(trim(*game_note))};
    // An empty note names no folder; the working directory is not the game.
    if (game_folder.empty()) return std::nullopt;
    const auto build_note = read_note(data_root / GAME_BUILD_FILE);
    if (!build_note) return std::nullopt;
    const auto build = recorded_build(*build_note);
    if (!build) return std::nullopt;
    const auto size = assembly_size(game_folder);
    if (!size || *size == *build) return std::nullopt;
    const auto dismissed = read_note(data_root / UPDATE_DISMISSED_FILE);
    if (dismissed && parse_u64(trim(*dismissed)) == *size) return std::nullopt;
    return game_folder;
}

core::Result<void> dismiss_update(const fs::path& data_root, const fs::path& game_folder) {
    const auto size = assembly_size(game_folder);
    if (!size) return core::fail(size.error());
    return core::write_file_atomic(data_root / UPDATE_DISMISSED_FILE, std::to_string(*size));
}

}  // namespace setup
