/*
 * Ties the single beam launch option to BeamOptions::life, which spawn_beams reads for each beam,
 * and gives out the table as a span and as LAUNCH_OPTIONS.
 */
#include "combat/beams_options.hpp"

#include "shell/launch_module.hpp"

namespace beams {
namespace {

using launch::Use;
using Options = BeamOptions;

constexpr launch::Option<BeamOptions> ROWS[] = {
    {{"TRWK_BEAM_LIFE", "unset",
      "Every beam lives this many seconds (at least 0.05).",
      "Not a finite number: each beam's own life.", Use::Hook},
     &Options::life},
};

}  // namespace

std::span<const launch::Option<BeamOptions>> launch_option_rows() { return ROWS; }

extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace beams
