/*
 * Ties the TRWK_ variables for the player to the PlayerOptions members they fill. One constexpr
 * table serves both ways out: launch_option_rows hands it over as a span, and LAUNCH_OPTIONS is
 * built from it as a template argument.
 */
#include "player/player_options.hpp"

#include "shell/launch_module.hpp"

namespace player {
namespace {

using launch::Use;
using Options = PlayerOptions;

// The last element of a row is the member pointer, so its type must fit that member.
constexpr launch::Option<PlayerOptions> ROWS[] = {
    {{"TRWK_SPAWN", "unset",
      "The player's spawn as x, y, z.",
      "Not three numbers: the map's spawn.", Use::Hook},
     &Options::spawn},
    {{"TRWK_CAM", "unset",
      "Fly camera at eye x, y, z looking at target x, y, z.",
      "Not six numbers: fly camera at the origin.", Use::Hook},
     &Options::camera},
    {{"TRWK_YAW", "0",
      "The camera's starting yaw in degrees.",
      "Not a finite number: 0.", Use::Hook},
     &Options::yaw_degrees},
    {{"TRWK_PITCH", "0",
      "The camera's starting pitch in degrees.",
      "Not a finite number: 0.", Use::Hook},
     &Options::pitch_degrees},
    {{"TRWK_AUTOWALK", "unset",
      "Set: the player walks forward and jumps every two seconds.",
      "Not valid text: unset.", Use::Hook},
     &Options::autowalk},
};

}  // namespace

std::span<const launch::Option<PlayerOptions>> launch_option_rows() { return ROWS; }

// A namespace-level const is internal to its file by default; extern lets other files link to it.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace player
