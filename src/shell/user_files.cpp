/*
 * Does the untyped half of loading and saving per-user files, while the header's templates add the
 * JSON. A load starts in read_existing, and a failed read here or a failed parse in the header
 * ends in keep_bad. A record's save passes through save_or_warn, which turns the error from save
 * into a log line and false.
 */
#include "shell/user_files.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"

namespace user_files {

std::filesystem::path path_of(std::string_view file_name) {
    return paths::config_dir() / file_name;
}

namespace detail {

std::optional<std::string> read_existing(std::string_view file_name) {
    const auto path = path_of(file_name);
    std::error_code error;
    // If the check itself fails, exists gives false and sets error instead of throwing, so the
    // file counts as missing and is not moved aside.
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    auto text = core::read_file(path, core::USER_FILE_LIMIT);
    if (text) return std::move(text).value();
    keep_bad(file_name, text.error());
    return std::nullopt;
}

void keep_bad(std::string_view file_name, std::string_view reason) {
    const auto path = path_of(file_name);
    quill::log::debug("{}: {}", path.string(), quill::log::shown(reason));
    if (!core::keep_bad_copy(path)) quill::log::warn("could not keep unreadable {} aside", path.string());
}

bool save_or_warn(std::string_view file_name, std::string_view text, std::string_view what) {
    auto saved = save(file_name, text);
    if (saved) return true;
    quill::log::warn("could not save {} to {}: {}", what, path_of(file_name).string(), saved.error());
    return false;
}

}  // namespace detail

void remove_stale_temporaries() { core::remove_stale_temporaries(paths::config_dir()); }

core::Result<void> save(std::string_view file_name, std::string_view text) {
    const auto path = path_of(file_name);
    std::error_code ignored;
    // A failure shows up in the write below.
    std::filesystem::create_directories(path.parent_path(), ignored);
    return core::write_file_atomic(path, text);
}

}  // namespace user_files
