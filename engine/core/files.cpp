/*
 * Reads files with a size limit and saves them so that a reader finds either the old content or
 * the new. A save writes a temporary file beside the target and renames it over the target. The
 * temporary's name carries the writer's process id, which remove_stale_temporaries() parses back
 * to tell leftovers from saves under way. temporary_name() and temporary_writer() must therefore
 * agree on the format.
 */
#include "engine/core/files.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <optional>
#include <random>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/shown.hpp"

namespace quill::core {
namespace {

constexpr std::string_view TEMP_MARK = ".tmp-";
// Taken names in a row before giving up; each try draws 32 fresh random bits.
constexpr int TEMP_NAME_TRIES = 16;
// No save takes this long: an older temporary file is a leftover whatever its process id says.
constexpr auto STALE_AGE = std::chrono::hours(1);

std::string random_suffix() {
    // One generator per thread, so concurrent saves need no lock to draw a name.
    thread_local std::mt19937 generator{std::random_device{}()};
    return fmt::format("{:08x}", generator());
}

std::filesystem::path temporary_name(const std::filesystem::path& folder, const std::filesystem::path& target,
                                     const std::string& suffix) {
    // For save.dat, process 4321 and suffix 0badf00d this gives ".save.dat.tmp-4321-0badf00d".
    return folder / fmt::format(".{}{}{}-{}", target.filename().string(), TEMP_MARK, platform::process_id(), suffix);
}

bool is_hex(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The writer's process id of a name ".<name>.tmp-<pid>-<suffix>"; none for any other name.
std::optional<int> temporary_writer(std::string_view name) {
    if (!name.starts_with('.')) return std::nullopt;
    // Searched from the end, since the target's own name may contain the mark. A position below 2
    // would leave no room for a name after the leading dot.
    const auto mark = name.rfind(TEMP_MARK);
    if (mark == std::string_view::npos || mark < 2) return std::nullopt;
    const std::string_view rest = name.substr(mark + TEMP_MARK.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !is_hex(rest.substr(dash + 1))) return std::nullopt;
    int pid = 0;
    const auto digits = rest.substr(0, dash);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // The whole field must be a positive number: "12x" stops early and is turned down, as is an id
    // too large for int.
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

bool is_stale(const std::filesystem::directory_entry& entry, int writer) {
    // This process's own id counts as stale too, since an earlier process may have had it. So the
    // clean-up must not run while this process is saving into the folder.
    if (writer == platform::process_id() || !platform::process_alive(writer)) return true;
    std::error_code error;
    const auto written = entry.last_write_time(error);
    // The age test catches an id that now belongs to some other live process. If the time cannot
    // be read, the file is kept.
    return !error && std::filesystem::file_time_type::clock::now() - written > STALE_AGE;
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    return platform::read_whole_file(path, max_bytes);
}

Result<std::string> read_export_file(const std::filesystem::path& root, const std::filesystem::path& path,
                                     std::uint64_t max_bytes) {
    if (!resolves_inside(root, path)) {
        log::warn("refused {}: its links lead out of the data directory", log::shown(path.string()));
        return fail("its links lead out of the data directory");
    }
    return read_file(path, max_bytes);
}

// Compares both paths with their links resolved; the tail of a path need not exist. The root
// itself counts as inside, and a path that cannot be resolved does not.
bool resolves_inside(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::error_code error;
    // Absolute first: a relative path none of whose parts exists would stay relative.
    const auto resolved = [&error](const std::filesystem::path& p) {
        const auto absolute = std::filesystem::absolute(p.empty() ? std::filesystem::path(".") : p, error);
        return error ? absolute : std::filesystem::weakly_canonical(absolute, error);
    };
    const auto base = resolved(root);
    if (error) return false;
    const auto full = resolved(path);
    if (error) return false;
    // Component by component, so "/data-other" is not inside "/data".
    const auto [rest, ignored] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    // The second case is a root with a trailing slash, whose last component is empty: "/data/"
    // against "/data/x" stops at that empty part and still counts as inside.
    return rest == base.end() || (std::next(rest) == base.end() && rest->empty());
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    return write_file_atomic(path, bytes, random_suffix);
}

Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes, const TempSuffixes& suffixes) {
    // The temporary goes in the target's own folder, because a rename cannot cross file systems.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    platform::NewFileResult written;
    std::filesystem::path temporary;
    for (int i = 0; i < TEMP_NAME_TRIES; ++i) {
        temporary = temporary_name(folder, path, suffixes());
        written = platform::write_new_file_synced(temporary, bytes);
        // Only a taken name is worth another try; any other failure would come back with the next
        // name too.
        if (written.outcome != platform::NewFile::NameTaken) break;
    }
    std::error_code ignored;
    // Removed only when the write failed. After NameTaken the file under that name belongs to
    // someone else.
    if (written.outcome == platform::NewFile::WriteFailed) std::filesystem::remove(temporary, ignored);
    if (written.outcome != platform::NewFile::Written) return fail(written.error);

    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::filesystem::remove(temporary, ignored);
        return fail(renamed.message());
    }
    // Makes the rename itself durable; the new content is already in place either way.
    platform::sync_folder(folder);
    return {};
}

int remove_stale_temporaries(const std::filesystem::path& folder) {
    int removed = 0;
    std::error_code error;
    // A failed open or step ends the scan, and the count so far is returned.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const auto writer = temporary_writer(it->path().filename().string());
        std::error_code status;
        // is_regular_file() follows links, so links need a test of their own.
        if (!writer || !it->is_regular_file(status) || it->is_symlink(status) || !is_stale(*it, *writer)) continue;
        std::error_code gone;
        if (!std::filesystem::remove(it->path(), gone)) continue;
        log::info("removed {}, left behind by an interrupted save", it->path().string());
        ++removed;
    }
    return removed;
}

bool keep_bad_copy(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return false;
    auto bad = path;
    bad += ".bad";
    // The rename replaces an earlier .bad file, so only the latest bad copy is kept.
    std::filesystem::rename(path, bad, error);
    if (error) return false;
    log::warn("kept unreadable {} as {}", path.string(), bad.string());
    return true;
}

}  // namespace quill::core
