/*
 * Binds TRWK_DIE to the optional death time that die_from_env takes, and turns the one-row table
 * into the options object the results module points to.
 */
#include "hud/results_options.hpp"

#include "shell/launch_module.hpp"

namespace results {
namespace {

using launch::Use;
using Options = ResultsOptions;

constexpr launch::Option<ResultsOptions> ROWS[] = {
    {{"TRWK_DIE", "unset",
      "The player dies once after this many seconds of game time.",
      "Not a finite number: unset.", Use::Hook},
     &Options::die},
};

}  // namespace

std::span<const launch::Option<ResultsOptions>> launch_option_rows() { return ROWS; }

// A const at namespace scope is private to its source file unless declared extern, and the
// module's header refers to this object.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace results
