/*
 * Binds each TRWK_ launch option name to the MenuOptions member it fills, together with its
 * default text, help text, rule for unreadable input and use. The same table is handed out as a
 * span and turned into the module's LAUNCH_OPTIONS.
 */
#include "frontend/menu_options.hpp"

#include "shell/launch_module.hpp"

namespace menu {
namespace {

using launch::Use;
using Options = MenuOptions;

constexpr launch::Option<MenuOptions> ROWS[] = {
    {{"TRWK_LOBBY", "lobby", "The map the lobby shows.", "Not valid text: lobby.", Use::Player}, &Options::lobby},
    {{"TRWK_ARMORY", "unset",
      "Set: the lobby opens on the armory screen.",
      "Not valid text: unset.", Use::Hook},
     &Options::armory},
    {{"TRWK_MENU_CLICK", "unset",
      "Comma-separated screen node names (name#n: the n-th active button of that name) clicked one by one, item i "
      "once 2 * (i + 1) seconds of real time have passed.",
      "Not valid text: unset.", Use::Hook},
     &Options::menu_click},
};

}  // namespace

std::span<const launch::Option<MenuOptions>> launch_option_rows() { return ROWS; }

// A const at namespace scope has internal linkage by default; extern lets the declaration in
// menu_scene.hpp link to it.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace menu
