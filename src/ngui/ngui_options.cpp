/*
 * Binds three environment variables to the fields of NguiOptions, one table row each, and gives
 * the table out in two forms: as a span of rows and as the LAUNCH_OPTIONS constant made from it.
 */
#include "ngui/ngui_options.hpp"

#include "shell/launch_module.hpp"

namespace ngui {
namespace {

using launch::Use;
using Options = NguiOptions;

constexpr launch::Option<NguiOptions> ROWS[] = {
    {{"TRWK_TRACE_NGUI", "unset",
      "With TRWK_TRACE: log the drawn rectangle of every shown screen node whose path contains this text (empty: none).",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_ngui},
    {{"TRWK_TRACE_HITS", "unset",
      "Set: log the pixel rectangle of every active button's and slider's hit area at each screen layout.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_hits},
    {{"TRWK_PRESS", "unset",
      "Comma-separated screen node names (untrimmed, case-sensitive) whose buttons are held pressed from 3 s of game "
      "time on; no click is sent.",
      "Not valid text: unset.", Use::Hook},
     &Options::press},
};

}  // namespace

std::span<const launch::Option<NguiOptions>> launch_option_rows() { return ROWS; }

// A namespace-scope const has internal linkage by default; extern makes this one visible to other
// translation units.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace ngui
