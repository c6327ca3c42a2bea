#pragma once
// Whole-file reads and crash-safe writes of the per-user files.
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"

namespace quill::core {

// Error texts are the system's reason ("No such file or directory") without the path, so callers
// put them into their own log lines ("could not save settings to {}: {}").

// The whole file.
Result<std::string> read_file(const std::filesystem::path& path);

// Writes a temporary file beside the target, syncs it, renames it over the target and syncs the
// folder: the target holds either its old bytes or the new ones, never a mix. On failure the
// temporary file is removed.
Result<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// Moves an unreadable or unparsable per-user file aside to "<name>.bad" (replacing an older one)
// so the next save does not destroy it, and logs "kept unreadable {} as {}". True when it did.
bool keep_bad_copy(const std::filesystem::path& path);

}  // namespace quill::core
