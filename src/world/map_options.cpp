/*
 * Ties the map module's launch options to the flags of MapOptions: each row pairs an option's name
 * and help texts with the member it sets. One table serves both the span for callers that walk the
 * rows and the module's options record, so a new option needs only a member and a row.
 */
#include "world/map_options.hpp"

#include "shell/launch_module.hpp"

namespace map {
namespace {

using launch::Use;
using Options = MapOptions;

constexpr launch::Option<MapOptions> ROWS[] = {
    {{"TRWK_NOPROBES", "unset", "Set: no light probes.", "Not valid text: unset.", Use::Hook}, &Options::no_probes},
    {{"TRWK_NOSUN", "unset", "Set: no map lights.", "Not valid text: unset.", Use::Hook}, &Options::no_sun},
    {{"TRWK_NOLIGHTMAPS", "unset",
      "Set: no baked lightmaps on the map's meshes.",
      "Not valid text: unset.", Use::Hook},
     &Options::no_lightmaps},
};

}  // namespace

std::span<const launch::Option<MapOptions>> launch_option_rows() { return ROWS; }

// A const at namespace scope has internal linkage by default; extern makes this one visible to the
// linker from other files.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace map
