#pragma once
// The player's own files (settings.json, wallet.json, ...) in the per-user folder: loads that keep a
// broken file aside instead of losing it, and saves that never leave a half-written file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/result.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace user_files {

// config_dir() joined with the file name ("settings.json", ...).
std::filesystem::path path_of(std::string_view file_name);

namespace detail {
// The file's text; nullopt when it is missing (silently) or cannot be read (then kept aside).
std::optional<std::string> read_existing(std::string_view file_name);
// Moves the file aside as "<name>.bad" with one warning naming both paths; the reason goes to debug.
void keep_bad(std::string_view file_name, std::string_view reason);
// save(); a failure logs "could not save {what} to {path}: {error}" and gives false.
bool save_or_warn(std::string_view file_name, std::string_view text, std::string_view what);
}  // namespace detail

// Reads and parses a per-user record. Missing file: nullopt (silently). A file that exists but cannot be
// read or does not parse is kept as "<name>.bad" (one warning naming both paths) and nullopt is returned,
// so the caller falls back to its defaults and the first save writes a fresh file.
template <class T>
std::optional<T> load(std::string_view file_name) {
    auto text = detail::read_existing(file_name);
    if (!text) return std::nullopt;
    auto parsed = json::read_text<T>(*text);
    if (parsed) return std::move(parsed).value();
    detail::keep_bad(file_name, parsed.error());
    return std::nullopt;
}

// Start-up: removes what saves of processes that died mid-save left in config_dir (their temporary
// files); the saved files themselves are whole either way.
void remove_stale_temporaries();

// Creates config_dir with all missing parents, then writes the text atomically (temporary file in the
// same folder, flush, fsync, rename). A failure is the caller's to report (save_record logs it).
core::Result<void> save(std::string_view file_name, std::string_view text);

// Saves a record as pretty JSON; a failure logs "could not save {what} to {path}: {error}" ("could not
// save the wallet to ...") and gives false; play goes on with the values in memory.
template <class T>
bool save_record(std::string_view file_name, const T& record, std::string_view what) {
    return detail::save_or_warn(file_name, json::write(record), what);
}

}  // namespace user_files
