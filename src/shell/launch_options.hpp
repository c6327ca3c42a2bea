#pragma once
// The shell's TRWK_ environment variables (data and exporter folders, window, automatic shots,
// the match from the command line, the shared trace switch, the log level), parsed once before
// the log starts into the LaunchOptions resource; systems read the resource, never the
// environment. The other modules own their variables (launch_rows.hpp).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include <spdlog/common.h>

#include "shell/launch_rows.hpp"

namespace launch {

inline constexpr std::uint32_t DEFAULT_SHOT_FRAME = 300;

struct LaunchOptions {
    std::optional<std::string> data;                  // TRWK_DATA
    std::optional<std::filesystem::path> exporter;    // TRWK_RE
    std::optional<std::string> resolution;            // TRWK_RES
    bool physics_debug = false;                       // TRWK_PHYSDEBUG
    std::optional<std::string> gfx;                   // TRWK_GFX
    std::optional<std::string> autoshot;              // TRWK_AUTOSHOT
    std::optional<float> autoshot_time;               // TRWK_AUTOSHOT_TIME
    std::uint32_t autoshot_frame = DEFAULT_SHOT_FRAME;  // TRWK_AUTOSHOT_FRAME
    std::optional<std::string> mode;                  // TRWK_MODE, mirrored at every scene switch
    bool nobots = false;                              // TRWK_NOBOTS, mirrored at every scene switch
    bool trace = false;                               // TRWK_TRACE
    bool no_relaunch = false;                         // TRWK_NO_RELAUNCH
    spdlog::level::level_enum log_level = spdlog::level::info;  // TRWK_LOG

    bool operator==(const LaunchOptions&) const = default;
};

std::span<const Option<LaunchOptions>> launch_option_table();

// The shell's rows as the README shows them.
std::span<const Row> shell_rows();

// Every row of the shell's table read from the process environment.
LaunchOptions read_launch_options();

}  // namespace launch
