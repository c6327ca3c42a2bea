#pragma once
// Export files whose readers fall back to their defaults silently when a file is missing,
// unreadable or rejected.
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace export_files {

// Whether the file (or folder) is there; an error reading its metadata counts as absent.
inline bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

template <class T>
T read_or_default(const std::filesystem::path& data_dir, const std::filesystem::path& path) {
    auto read = json::read_file<T>(data_dir, path);
    return read ? std::move(read).value() : T{};
}

}  // namespace export_files
