/*
 * Ties the two HUD launch options to the IngameUiOptions fields they fill, in one table that is
 * offered both as a span and as the module's LAUNCH_OPTIONS.
 */
#include "hud/ingame_ui_options.hpp"

#include "shell/launch_module.hpp"

namespace ingame_ui {
namespace {

using launch::Use;
using Options = IngameUiOptions;

constexpr launch::Option<IngameUiOptions> ROWS[] = {
    {{"TRWK_HUD_TEXT", "unset",
      "The Arena labels' texts: score, wave and zombies split at each vertical bar; missing pieces keep the game's own.",
      "Not valid text: unset.", Use::Hook},
     &Options::hud_text},
    {{"TRWK_NOHUD", "unset",
      "Set: no HUD, overlays or first-person weapon, for clean screenshots.",
      "Not valid text: unset.", Use::Hook},
     &Options::no_hud},
};

}  // namespace

std::span<const launch::Option<IngameUiOptions>> launch_option_rows() { return ROWS; }

// A namespace-scope const has internal linkage by default; extern lets other translation units
// link to it.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace ingame_ui
