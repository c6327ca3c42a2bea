#pragma once
// Whole-file reads and crash-safe writes of the per-user files.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace quill::core {

// Error texts are the system's reason ("No such file or directory") without the path, so callers
// put them into their own log lines ("could not save settings to {}: {}").

// Upper bounds of one whole-file read by kind of file: far above anything the exporter or the game
// writes, low enough that a wrong file (a link to /dev/zero, a huge sparse file) cannot exhaust
// the memory.
inline constexpr std::uint64_t USER_FILE_LIMIT = std::uint64_t{16} << 20;     // the player's own JSON
inline constexpr std::uint64_t EXPORT_TEXT_LIMIT = std::uint64_t{256} << 20;  // JSON of the export tree
inline constexpr std::uint64_t EXPORT_BINARY_LIMIT = std::uint64_t{1} << 30;  // buffers, images, sounds

// The whole file when it is a regular file (after following links) of at most max_bytes. A FIFO
// or device is refused ("not a regular file") without ever blocking, a larger file with "larger
// than the 16 MiB allowed for this kind of file".
Result<std::string> read_file(const std::filesystem::path& path, std::uint64_t max_bytes = EXPORT_TEXT_LIMIT);

// A file of the export tree under root, read as read_file does; refused ("its links lead out of
// the data directory", with one warning naming the file) when a link on its way leaves root: the
// rule the asset loads follow too.
Result<std::string> read_export_file(const std::filesystem::path& root, const std::filesystem::path& path,
                                     std::uint64_t max_bytes = EXPORT_TEXT_LIMIT);

// True when path, with every link on it resolved, lies in root (resolved the same way; empty is
// the working folder); parts that do not exist are taken as written. Checks what a name from
// outside data really reaches, where the text alone would let a link lead anywhere.
bool resolves_inside(const std::filesystem::path& root, const std::filesystem::path& path);

// Writes a temporary file ".<name>.tmp-<pid>-<random>" beside the target, syncs it, renames it over
// the target and syncs the folder: the target holds either its old bytes or the new ones, never a
// mix. A temporary name that is taken (by a writer that died) is left alone and another one
// tried; on failure the temporary file this call made is removed, and no other.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);
// The same with the temporary names' last part from `suffixes`, for tests that need to know them.
using TempSuffixes = std::function<std::string()>;
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes, const TempSuffixes& suffixes);

// Removes the temporary files of write_file_atomic in the folder that no running save can own:
// their writer's process is gone (or its id is ours: a process before us had it), or they are
// over an hour old. Other names are never touched. Logs each at info; returns how many.
int remove_stale_temporaries(const std::filesystem::path& folder);

// Moves an unreadable or unparsable per-user file aside to "<name>.bad" (replacing an older one)
// so the next save does not destroy it, and logs "kept unreadable {} as {}". True when it did.
bool keep_bad_copy(const std::filesystem::path& path);

}  // namespace quill::core
