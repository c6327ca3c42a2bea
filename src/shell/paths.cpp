#include "shell/paths.hpp"

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/platform.hpp"
#include "engine/core/text.hpp"
#include "shell/engine.hpp"
#include "shell/exporter_copy.hpp"

namespace paths {
namespace {

namespace fs = std::filesystem;

// Absolute against the working directory without resolving links; the given form when that fails.
fs::path absolute_or_given(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute;
}

bool holds_exporter(const fs::path& folder) {
    std::error_code error;
    return fs::exists(folder / EXPORTER_ENTRY, error);
}

}  // namespace

fs::path config_dir() {
    auto& env = core::env();
    if (auto xdg = env.bytes("XDG_CONFIG_HOME")) return fs::path(*xdg) / CONFIG_FOLDER_NAME;
    if (auto home = env.bytes("HOME")) return fs::path(*home) / ".config" / CONFIG_FOLDER_NAME;
    return fs::path(".") / CONFIG_FOLDER_NAME;
}

fs::path find_data_root(const std::optional<fs::path>& exporter_override, const std::optional<fs::path>& executable_folder) {
    if (exporter_override) return *exporter_override;
    // The installed exporter wins over the working directory's: the import screen runs the
    // exporter's scripts as soon as it opens, and the working directory is whatever the start
    // was given, so a prepared folder must not choose the code that runs.
    if (executable_folder && holds_exporter(*executable_folder / "exporter"))
        return absolute_or_given(*executable_folder / "exporter");
    return absolute_or_given(fs::path("..") / "exporter");
}

fs::path resolve_data_root(const std::optional<fs::path>& exporter_override, const std::optional<fs::path>& executable_folder,
                           bool from_appimage) {
    fs::path found = find_data_root(exporter_override, executable_folder);
    if (exporter_override || !from_appimage) return found;
    return exporter_copy::install_exporter(found).value_or(found);
}

const fs::path& data_root(const launch::LaunchOptions& options) {
    static const fs::path root = [&] {
        std::optional<fs::path> folder;
        if (auto executable = core::platform::executable_path(); executable && executable->has_parent_path())
            folder = executable->parent_path();
        fs::path found = resolve_data_root(options.exporter, folder, core::env().present("APPIMAGE"));
        quill::log::info("data root: {}", found.string());
        return found;
    }();
    return root;
}

std::string data_dir(const launch::LaunchOptions& options) {
    std::string text;
    if (options.data)
        text = *options.data;
    else
        text = core::decode_utf8_lossy((data_root(options) / EXPORT_FOLDER).string());
    if (text.empty()) return text;
    return absolute_or_given(fs::path(text)).string();
}

}  // namespace paths
