/*
 * Ties each weapon launch setting to the WeaponOptions field it fills, along with its help text,
 * and offers the table both as a span of rows and as one module entry.
 */
#include "combat/weapons_options.hpp"

#include "shell/launch_module.hpp"

namespace weapons {
namespace {

using launch::Use;
using Options = WeaponOptions;

// The default in a row is written as text and must agree with the initializer in WeaponOptions, as
// 0.6 does for gun_glow.
constexpr launch::Option<WeaponOptions> ROWS[] = {
    {{"TRWK_LOADOUT", "unset",
      "The match's weapons as comma-separated weapon ids, instead of the saved and default loadout.",
      "Not valid text: unset.", Use::Hook},
     &Options::loadout},
    {{"TRWK_AUTOFIRE", "unset",
      "Set: the weapon in hand fires whenever it can.",
      "Not valid text: unset.", Use::Hook},
     &Options::autofire},
    {{"TRWK_TRACE_SHOTS", "unset",
      "Set: log every pellet's hit and its nearest hit collider at debug level.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_shots},
    {{"TRWK_SOAK", "unset",
      "Set: the next weapon is drawn every 2.5 seconds, through the whole loadout.",
      "Not valid text: unset.", Use::Hook},
     &Options::soak},
    {{"TRWK_GUN_GLOW", "0.6",
      "The glow of the first-person weapon on maps with light probes (its base colour as emission, times this).",
      "Not a finite number: 0.6.", Use::Hook},
     &Options::gun_glow},
};

}  // namespace

std::span<const launch::Option<WeaponOptions>> launch_option_rows() { return ROWS; }

// A const at namespace scope is private to its file, so extern is needed for others to link to it.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace weapons
