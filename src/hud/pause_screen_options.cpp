/*
 * One row table ties TRWK_PAUSE to PauseOptions::pause and feeds both the accessor and the
 * module's launch options.
 */
#include "hud/pause_screen_options.hpp"

#include "shell/launch_module.hpp"

namespace pause_screen {
namespace {

using launch::Use;
using Options = PauseOptions;

constexpr launch::Option<PauseOptions> ROWS[] = {
    {{"TRWK_PAUSE", "unset",
      "Pause the match after 2 s of game time: settings opens the settings window, any other text the pause panel.",
      "Not valid text: unset.", Use::Hook},
     &Options::pause},
};

}  // namespace

std::span<const launch::Option<PauseOptions>> launch_option_rows() { return ROWS; }

extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace pause_screen
