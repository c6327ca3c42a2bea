/*
 * Ties each launch switch to a bool field through one row table, which backs both the span and the
 * module's descriptor.
 */
#include "hud/cursor_icon_options.hpp"

#include "shell/launch_module.hpp"

namespace cursor {
namespace {

using launch::Use;
using Options = CursorIconOptions;

constexpr launch::Option<CursorIconOptions> ROWS[] = {
    {{"TRWK_PLAIN_CURSOR", "unset",
      "Set: the system's own cursor instead of the exported one.",
      "Not valid text: unset.", Use::Hook},
     &Options::plain_cursor},
    {{"TRWK_FPS", "unset",
      "Set: log the frame rate every two seconds.",
      "Not valid text: unset.", Use::Hook},
     &Options::fps},
};

}  // namespace

std::span<const launch::Option<CursorIconOptions>> launch_option_rows() { return ROWS; }

// A namespace-scope const has internal linkage by default; extern lets other files link to it.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace cursor
