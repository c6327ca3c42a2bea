/*
 * Ties the two TRWK launch options of the particles to the ParticleOptions fields they fill, with
 * one table behind both the row span and the module's option object.
 */
#include "combat/particles_options.hpp"

#include "shell/launch_module.hpp"

namespace particles {
namespace {

using launch::Use;
using Options = ParticleOptions;

// Each row pairs an option's name, default and help text with a pointer to its field, so a new
// option needs a field and a row.
constexpr launch::Option<ParticleOptions> ROWS[] = {
    {{"TRWK_TRACE_FX", "unset",
      "Set: log where the first-person weapon's muzzle and flashes and the crosshair's parts are, at debug level, and "
      "the particles' emissions, updates and counts.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_fx},
    {{"TRWK_FX_HOLD", "unset",
      "Every particle stops ageing and shows at this fraction of its life.",
      "Not a finite number: particles age.", Use::Hook},
     &Options::fx_hold},
};

}  // namespace

std::span<const launch::Option<ParticleOptions>> launch_option_rows() { return ROWS; }

// A const object at namespace scope is private to its source file unless declared extern, so the
// keyword is needed here.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace particles
