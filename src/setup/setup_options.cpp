/*
 * Declares the import screen's launch option as a table row bound to its SetupOptions field, and
 * builds the module's launch options from that table.
 */
#include "setup/setup_options.hpp"

#include "shell/launch_module.hpp"

namespace setup {
namespace {

using launch::Use;
using Options = SetupOptions;

constexpr launch::Option<SetupOptions> ROWS[] = {
    {{"TRWK_SETUP_AUTO", "unset",
      "Set: the import screen imports the game it found without a click and goes to the lobby after a successful "
      "import.",
      "Not valid text: unset.", Use::Hook},
     &Options::auto_import},
};

}  // namespace

std::span<const launch::Option<SetupOptions>> launch_option_rows() { return ROWS; }

// Without extern a const at namespace scope would be private to this file, and the module could
// not link to it.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace setup
