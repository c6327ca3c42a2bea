#include "engine/core/files.hpp"

#include <atomic>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"

namespace quill::core {

Result<std::string> read_file(const std::filesystem::path& path) {
    return platform::read_whole_file(path);
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    static std::atomic<unsigned> counter{0};
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const auto temporary =
        folder / fmt::format(".{}.tmp-{}-{}", path.filename().string(), platform::process_id(), counter++);

    auto written = platform::write_new_file_synced(temporary, bytes);
    if (!written) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return written;
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return fail(renamed.message());
    }
    // Makes the rename itself durable; the new content is already in place either way.
    platform::sync_folder(folder);
    return {};
}

bool keep_bad_copy(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return false;
    auto bad = path;
    bad += ".bad";
    std::filesystem::rename(path, bad, error);
    if (error) return false;
    log::warn("kept unreadable {} as {}", path.string(), bad.string());
    return true;
}

}  // namespace quill::core
