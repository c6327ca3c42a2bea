/*
 * Keeps a per-user copy of the exporter and hands out its folder. A version marker decides whether
 * the copy is used as it stands or refreshed entry by entry from the source. The marker is written
 * after everything else, so a refresh that breaks off is repeated at the next call.
 */
#include "shell/exporter_copy.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/env.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace exporter_copy {
namespace {

namespace fs = std::filesystem;
using core::Result;

// A marker is five bytes; anything much longer is not one.
constexpr std::uint64_t MARKER_LIMIT = 64;

Result<void> failure(const fs::path& path, const std::error_code& error) {
    return core::fail(path.string() + ": " + error.message());
}

std::optional<fs::path> absolute_from_env(std::string_view name) {
    auto value = core::env().text(name);
    if (!value) return std::nullopt;
    fs::path path{std::move(*value)};
    if (!path.is_absolute()) return std::nullopt;
    return path;
}

bool holds_current_copy(const fs::path& destination) {
    // A missing or unreadable marker counts as no current copy, and so does one that differs by a
    // single byte, such as a trailing newline.
    const auto marker = core::read_file(destination / VERSION_FILE, MARKER_LIMIT);
    return marker && *marker == VERSION;
}

// The marker is the copy's own; the imports in private/ are the player's once the copy has them.
bool keeps_own_entry(const fs::path& name, const fs::path& target) {
    if (name == VERSION_FILE) return true;
    std::error_code error;
    // symlink_status looks at the entry itself, so a private folder that is a link counts as
    // present even if its target is gone.
    return name == PRIVATE_FOLDER && fs::exists(fs::symlink_status(target, error));
}

}  // namespace

std::optional<fs::path> user_data_dir() {
    if (auto xdg = absolute_from_env("XDG_DATA_HOME")) return xdg;
    if (auto home = absolute_from_env("HOME")) return *home / ".local" / "share";
    return std::nullopt;
}

// Calls itself for each entry of a folder. What was copied before an error stays in place;
// cleaning up is left to the caller.
Result<void> copy_dir_recursive(const fs::path& source, const fs::path& target) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(source, error);
    if (error) return failure(source, error);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
    if (error) return failure(target.parent_path(), error);
    // Tested before the folder check, since a link to a folder must not be entered. Skipping
    // counts as success.
    if (fs::is_symlink(status)) return {};
    if (!fs::is_directory(status)) {
        // Without an overwrite option copy_file fails on an existing target, which is why
        // install_exporter removes the old entry first.
        fs::copy_file(source, target, error);
        return error ? failure(source, error) : Result<void>{};
    }
    fs::create_directories(target, error);
    if (error) return failure(target, error);
    fs::directory_iterator entry(source, error);
    // The error form of increment does not throw; on failure the loop ends and the return below
    // reports it.
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        auto copied = copy_dir_recursive(entry->path(), target / entry->path().filename());
        if (!copied) return copied;
    }
    return error ? failure(source, error) : Result<void>{};
}

std::optional<fs::path> install_exporter(const fs::path& source) {
    const auto data_home = user_data_dir();
    if (!data_home) return std::nullopt;
    const fs::path destination = *data_home / COPY_FOLDER;
    if (holds_current_copy(destination)) return destination;
    quill::log::info("copying the exporter to {}", destination.string());
    std::error_code error;
    fs::directory_iterator entry(source, error);
    if (error) return std::nullopt;
    // An error here is not returned at once: it keeps the loop from starting and is caught by the
    // check after it.
    fs::create_directories(destination, error);
    // A listing that breaks off is a failure too: a marker must never stand on a partial copy.
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
        const fs::path name = entry->path().filename();
        const fs::path target = destination / name;
        if (keeps_own_entry(name, target)) continue;
        // A failed removal is not reported here; an old file left behind makes the copy below fail
        // instead.
        std::error_code ignored;
        // A link in the copy goes itself, never what it points to.
        fs::remove_all(target, ignored);
        if (!copy_dir_recursive(entry->path(), target)) return std::nullopt;
    }
    if (error) return std::nullopt;
    // During a refresh the old marker stays, but its text is not VERSION, so the copy does not
    // pass as current until this write succeeds.
    if (!core::write_file_atomic(destination / VERSION_FILE, VERSION)) return std::nullopt;
    return destination;
}

}  // namespace exporter_copy
