/*
 * Holds the launch choices the settings window reads, with the rows that describe and fill them.
 */
#pragma once
// The settings window's launch options.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "shell/launch_rows.hpp"

namespace settings_ui {

struct SettingsUiOptions {
    // Empty when no tab was asked for; first_tab checks the name against the known tabs.
    std::optional<std::string> tab;                   // TRWK_SETTINGS_TAB
    std::uint32_t list_scroll = 0;                    // TRWK_LIST_SCROLL
    std::optional<std::string> rebind_key;            // TRWK_REBIND_KEY

    bool operator==(const SettingsUiOptions&) const = default;
};

std::span<const launch::Option<SettingsUiOptions>> launch_option_rows();

}  // namespace settings_ui
