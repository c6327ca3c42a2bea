/*
 * Ties each zombie launch option to the BotOptions member it fills, along with its default and
 * help text, and offers the rows both as a span and as a ModuleOptions constant.
 */
#include "bots/bots_options.hpp"

#include "shell/launch_module.hpp"

namespace bots {
namespace {

using launch::Use;
using Options = BotOptions;

// The default shown for the wave size is plain text, so it has to be kept equal to
// DEFAULT_WAVE_SIZE by hand.
constexpr launch::Option<BotOptions> ROWS[] = {
    {{"TRWK_BOTS", "unset",
      "Comma-separated zombie type names (blanks around each trimmed): only these types load.",
      "Not valid text: unset.", Use::Hook},
     &Options::types},
    {{"TRWK_WAVE_SIZE", "45",
      "Zombies per Arena wave; more than 4294967295 counts as 4294967295.",
      "Not digits: 45.", Use::Hook},
     &Options::wave_size},
    {{"TRWK_HUNT", "unset",
      "Set: every zombie chases the player from its first step.",
      "Not valid text: unset.", Use::Hook},
     &Options::hunt},
    {{"TRWK_AUTOAIM", "unset",
      "Set: the camera turns to the nearest living zombie, to its head when the value is head, else to its body.",
      "Not valid text: unset.", Use::Hook},
     &Options::autoaim},
};

}  // namespace

std::span<const launch::Option<BotOptions>> launch_option_rows() { return ROWS; }

// A const at namespace scope is local to its file by default; extern makes it visible to the
// linker.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace bots
