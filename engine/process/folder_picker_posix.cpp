/*
 * Asks the user for a folder by running zenity as a child process and reading the choice from its
 * standard output. One snapshot of the environment both supplies the PATH to search and becomes
 * the child's environment. No deadline is passed, so the caller blocks until the dialog closes.
 */
#include "engine/process/folder_picker.hpp"

#include <algorithm>
#include <string>

#include "engine/core/env.hpp"
#include "engine/process/process.hpp"

namespace quill::process {

std::optional<std::filesystem::path> pick_folder(std::string_view title) {
    const auto env = core::env().snapshot();
    const auto path = std::find_if(env.begin(), env.end(), [](const auto& entry) { return entry.first == "PATH"; });
    const auto zenity = find_on_path("zenity", path == env.end() ? std::string_view{} : std::string_view(path->second));
    if (!zenity) return std::nullopt;
    // The title travels as a single argument with no shell between, so spaces and quotes in it
    // need no escaping.
    const auto run = run_to_end({*zenity, {"--file-selection", "--directory", "--title=" + std::string(title)}, {}, env});
    if (!run || !run->exit || !run->exit->success()) return std::nullopt;
    // zenity ends the folder with a line break; a folder name may itself end in blanks.
    std::string_view folder(run->out);
    if (folder.ends_with('\n')) folder.remove_suffix(1);
    if (folder.empty()) return std::nullopt;
    return std::filesystem::path(std::string(folder));
}

}  // namespace quill::process
