/*
 * Declares the projectiles module's launch options as one constant table; the row accessor and the
 * exported module record both take their rows from it.
 */
#include "combat/projectiles_options.hpp"

#include "shell/launch_module.hpp"

namespace projectiles {
namespace {

using launch::Use;
using Options = ProjectileOptions;

constexpr launch::Option<ProjectileOptions> ROWS[] = {
    {{"TRWK_PRIZE", "unset",
      "Set: a coin prize appears in the middle of the bonus markers in the first frame of every match, whatever the "
      "waves.",
      "Not valid text: unset.", Use::Hook},
     &Options::prize},
};

}  // namespace

std::span<const launch::Option<ProjectileOptions>> launch_option_rows() { return ROWS; }

// Without extern, a const at namespace scope has internal linkage unless already declared
// otherwise.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace projectiles
