/*
 * Ties each launch variable of the settings window to the SettingsUiOptions member it fills, in
 * one constant table that is handed out both as a span and as LAUNCH_OPTIONS.
 */
#include "frontend/settings_ui_options.hpp"

#include "shell/launch_module.hpp"

namespace settings_ui {
namespace {

using launch::Use;
using Options = SettingsUiOptions;

// The texts state defaults and fallbacks that other code carries out, such as first_tab for an
// unknown tab name, so both must change together.
constexpr launch::Option<SettingsUiOptions> ROWS[] = {
    {{"TRWK_SETTINGS_TAB", "unset",
      "The tab the settings window shows first: TabSetting, TabMultimedia, TabGraphics or TabRebind.",
      "Another name: TabSetting.", Use::Hook},
     &Options::tab},
    {{"TRWK_LIST_SCROLL", "0",
      "The first row the settings window's key list and the armory's item list show.",
      "Not digits: 0.", Use::Hook},
     &Options::list_scroll},
    {{"TRWK_REBIND_KEY", "unset",
      "A binding name (KeyJ, MouseLeft, ...) that ends a key rebinding 60 frames after it started.",
      "Not a binding name: the rebinding waits for a real key.", Use::Hook},
     &Options::rebind_key},
};

}  // namespace

std::span<const launch::Option<SettingsUiOptions>> launch_option_rows() { return ROWS; }

// A const at namespace scope is local to its source file by default; extern lets other files link
// to it.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace settings_ui
