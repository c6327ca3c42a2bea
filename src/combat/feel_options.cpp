/*
 * Ties the environment-style name TRWK_TRACE_FEEL to the trace field of FeelOptions in one table
 * row, and offers that table both as a span and as module options.
 */
#include "combat/feel_options.hpp"

#include "shell/launch_module.hpp"

namespace feel {
namespace {

using launch::Use;
using Options = FeelOptions;

constexpr launch::Option<FeelOptions> ROWS[] = {
    {{"TRWK_TRACE_FEEL", "unset",
      "Set: log every camera kick, hit mark and spark burst.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace},
};

}  // namespace

std::span<const launch::Option<FeelOptions>> launch_option_rows() { return ROWS; }

extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace feel
