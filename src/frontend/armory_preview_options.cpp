/*
 * Defines the preview's one launch option, which ties TRWK_HOLD_SHOOT to the hold_shoot field, and
 * offers the same row table both as a span and as the module's LAUNCH_OPTIONS record.
 */
#include "frontend/armory_preview_options.hpp"

#include "shell/launch_module.hpp"

namespace armory_preview {
namespace {

using launch::Use;
using Options = PreviewOptions;

constexpr launch::Option<PreviewOptions> ROWS[] = {
    {{"TRWK_HOLD_SHOOT", "unset",
      "Set: the armory preview's weapon keeps firing, as if its shoot button were held.",
      "Not valid text: unset.", Use::Hook},
     &Options::hold_shoot},
};

}  // namespace

std::span<const launch::Option<PreviewOptions>> launch_option_rows() { return ROWS; }

// A const at namespace scope is otherwise local to its file; extern makes it linkable from others.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace armory_preview
