#pragma once
// The system's folder dialog: zenity on Linux (the platform file holds the call).
#include <filesystem>
#include <optional>
#include <string_view>

namespace quill::process {

// Waits for the user's choice: a folder, or none when the dialog was cancelled or cannot open.
std::optional<std::filesystem::path> pick_folder(std::string_view title);

}  // namespace quill::process
