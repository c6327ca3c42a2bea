#pragma once
// Every TRWK_ environment variable the game reads, as one table, parsed once at start-up into
// the LaunchOptions resource; systems read the resource, never the environment.
// A new variable is a field here and a row of the table in launch_options.cpp (the README's
// "Launch options" section lists the rows; a test keeps the two alike).
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <spdlog/common.h>

namespace launch {

// Comma-separated finite numbers: `set` whenever the variable holds valid text, `numbers` only
// when there are exactly N of them.
template <std::size_t N>
struct NumberList {
    bool set = false;
    std::optional<std::array<float, N>> numbers;
    bool operator==(const NumberList&) const = default;
};

inline constexpr std::uint32_t DEFAULT_SHOT_FRAME = 300;

// Decimal digits (an optional "+" first) as a count; more than 32 bits hold saturates at the
// largest count instead of counting as a bad value.
struct Count {
    std::uint32_t value = 0;
    bool operator==(const Count&) const = default;
};

inline constexpr std::uint32_t DEFAULT_WAVE_SIZE = 45;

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
    std::string lobby = "lobby";                      // TRWK_LOBBY
    bool no_probes = false;                           // TRWK_NOPROBES
    bool no_sun = false;                              // TRWK_NOSUN
    bool no_lightmaps = false;                        // TRWK_NOLIGHTMAPS
    NumberList<3> spawn;                              // TRWK_SPAWN
    bool trace = false;                               // TRWK_TRACE
    std::optional<std::string> trace_ngui;            // TRWK_TRACE_NGUI
    bool trace_hits = false;                          // TRWK_TRACE_HITS
    std::optional<std::string> press;                 // TRWK_PRESS
    NumberList<6> camera;                             // TRWK_CAM
    float yaw_degrees = 0.0f;                         // TRWK_YAW
    float pitch_degrees = 0.0f;                       // TRWK_PITCH
    bool autowalk = false;                            // TRWK_AUTOWALK
    std::optional<float> beam_life;                   // TRWK_BEAM_LIFE
    std::optional<std::string> loadout;               // TRWK_LOADOUT
    bool autofire = false;                            // TRWK_AUTOFIRE
    bool trace_shots = false;                         // TRWK_TRACE_SHOTS
    bool setup_auto = false;                          // TRWK_SETUP_AUTO
    bool soak = false;                                // TRWK_SOAK
    float gun_glow = 0.6f;                            // TRWK_GUN_GLOW
    bool trace_fx = false;                            // TRWK_TRACE_FX
    std::optional<std::string> bots;                  // TRWK_BOTS
    Count wave_size{DEFAULT_WAVE_SIZE};               // TRWK_WAVE_SIZE
    bool hunt = false;                                // TRWK_HUNT
    std::optional<std::string> autoaim;               // TRWK_AUTOAIM
    std::optional<std::string> bot_skin;              // TRWK_BOT_SKIN
    bool bot_freeze = false;                          // TRWK_BOT_FREEZE
    bool trace_ground = false;                        // TRWK_TRACE_GROUND
    bool trace_jump = false;                          // TRWK_TRACE_JUMP
    std::optional<std::string> bot_mask;              // TRWK_BOT_MASK
    float bot_glow = 0.2f;                            // TRWK_BOT_GLOW
    bool trace_vis = false;                           // TRWK_TRACE_VIS
    bool bot_hit = false;                             // TRWK_BOT_HIT
    bool no_body_anim = false;                        // TRWK_NOBODYANIM
    std::optional<std::string> bot_clip;              // TRWK_BOT_CLIP
    bool trace_pose = false;                          // TRWK_TRACE_POSE
    bool trace_anim = false;                          // TRWK_TRACE_ANIM
    float match_time = 300.0f;                        // TRWK_MATCH_TIME
    std::optional<std::string> team_score;            // TRWK_TEAM_SCORE
    bool table = false;                               // TRWK_TABLE
    bool prize = false;                               // TRWK_PRIZE
    bool trace_feel = false;                          // TRWK_TRACE_FEEL
    std::optional<float> fx_hold;                     // TRWK_FX_HOLD
    bool no_relaunch = false;                         // TRWK_NO_RELAUNCH
    bool armory = false;                              // TRWK_ARMORY
    std::optional<std::string> menu_click;            // TRWK_MENU_CLICK
    spdlog::level::level_enum log_level = spdlog::level::info;  // TRWK_LOG
    std::optional<std::string> settings_tab;          // TRWK_SETTINGS_TAB
    std::uint32_t list_scroll = 0;                    // TRWK_LIST_SCROLL
    std::optional<std::string> rebind_key;            // TRWK_REBIND_KEY
    std::optional<std::string> hud_text;              // TRWK_HUD_TEXT
    bool no_hud = false;                              // TRWK_NOHUD
    bool plain_cursor = false;                        // TRWK_PLAIN_CURSOR
    bool fps = false;                                 // TRWK_FPS
    std::optional<std::string> pause;                 // TRWK_PAUSE
    std::optional<float> die;                         // TRWK_DIE

    bool operator==(const LaunchOptions&) const = default;
};

// The field a row fills; its type decides how the value is read.
using Field = std::variant<bool LaunchOptions::*, std::optional<std::string> LaunchOptions::*, std::string LaunchOptions::*,
                           std::optional<std::filesystem::path> LaunchOptions::*, std::uint32_t LaunchOptions::*,
                           float LaunchOptions::*, std::optional<float> LaunchOptions::*, NumberList<3> LaunchOptions::*,
                           NumberList<6> LaunchOptions::*, Count LaunchOptions::*, spdlog::level::level_enum LaunchOptions::*>;

struct LaunchOption {
    std::string_view name;
    Field field;
    std::string_view default_value;  // as the README shows it
    std::string_view meaning;        // one line for the README
    std::string_view bad_value;      // what a value that does not read gives
};

std::span<const LaunchOption> launch_option_table();

// Every row read from the process environment. Never fails: a bad value gives what its row says.
LaunchOptions read_launch_options();

}  // namespace launch
