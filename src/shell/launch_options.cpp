/*
 * Declares the shell's environment variables as one table and derives two things from it. For the
 * README side, the rows are copied out as plain text descriptions; for start-up, each variable is
 * read and stored through the member pointer beside its row. A new variable therefore needs a
 * field in LaunchOptions and an entry here, and its reader follows from the field's type.
 */
#include "shell/launch_options.hpp"

#include "shell/launch_module.hpp"

namespace launch {
namespace {

using Options = LaunchOptions;

// The default and bad-value texts only describe behaviour; nothing parses them. The real default
// is the field's initializer in LaunchOptions, so the "300" shown for TRWK_AUTOSHOT_FRAME has to
// be kept equal to DEFAULT_SHOT_FRAME by hand. The order here is the order of the rows handed out.
constexpr Option<LaunchOptions> TABLE[] = {
    {{"TRWK_DATA", "unset",
      "The export tree to play from, instead of the exporter's private/export.",
      "Not valid text: unset.", Use::Player},
     &Options::data},
    {{"TRWK_RE", "unset",
      "The exporter's folder, taken as given.",
      "Any bytes count.", Use::Player},
     &Options::exporter},
    {{"TRWK_RES", "unset",
      "Window size as WxH (1920x1080: borderless on the second monitor); any value hides the decorations.",
      "Not WxH: 1280x720.", Use::Player},
     &Options::resolution},
    {{"TRWK_PHYSDEBUG", "unset",
      "Set: draw the physics colliders.",
      "Not valid text: unset.", Use::Hook},
     &Options::physics_debug},
    {{"TRWK_GFX", "unset",
      "on or off: force the post effects on (with SMAA) or off (with MSAA).",
      "Other text: settings.json decides.", Use::Player},
     &Options::gfx},
    {{"TRWK_AUTOSHOT", "unset",
      "Save one screenshot to this path, then quit; real input is ignored.",
      "Not valid text: unset.", Use::Hook},
     &Options::autoshot},
    {{"TRWK_AUTOSHOT_TIME", "unset",
      "Take the automatic shot after this many seconds.",
      "Not a finite number: by frame.", Use::Hook},
     &Options::autoshot_time},
    {{"TRWK_AUTOSHOT_FRAME", "300",
      "Take the automatic shot in this frame.",
      "Not digits: 300.", Use::Hook},
     &Options::autoshot_frame},
    {{"TRWK_MODE", "unset",
      "The mode of a match started from the command line; every scene switch rewrites it.",
      "Not valid text: unset.", Use::Player},
     &Options::mode},
    {{"TRWK_NOBOTS", "unset",
      "Set (also to 0): a match from the command line has no enemies; every scene switch rewrites it.",
      "Not valid text: unset.", Use::Player},
     &Options::nobots},
    {{"TRWK_TRACE", "unset",
      "Set: log the player's position every half second, each screen layout, each zombie spawn, the zombies every two "
      "seconds and the Team Fight bots every three seconds of game time.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace},
    {{"TRWK_NO_RELAUNCH", "unset",
      "Set: starting a match or going back to the lobby only logs its \"starting\" line; the game stays where it is.",
      "Not valid text: unset.", Use::Hook},
     &Options::no_relaunch},
    {{"TRWK_LOG", "info",
      "Log level: trace, debug, info, warn, error, critical or off.",
      "Other text: info.", Use::Player},
     &Options::log_level},
};

}  // namespace

std::span<const Option<LaunchOptions>> launch_option_table() { return TABLE; }

// The span points into a static array that rows_of fills on the first call, so it stays valid
// after the return.
std::span<const Row> shell_rows() { return rows_of<TABLE>(); }

// Reads the environment afresh on each call and keeps no copy; later changes to a variable do not
// reach a result already returned.
LaunchOptions read_launch_options() { return read_options(std::span(TABLE)); }

}  // namespace launch
