/*
 * Carries the menu's launch settings as one comparable value whose member defaults apply when no
 * option is set, plus access to the rows that fill it.
 */
#pragma once
// The lobby's launch options.
#include <optional>
#include <span>
#include <string>

#include "shell/launch_rows.hpp"

namespace menu {

struct MenuOptions {
    std::string lobby = "lobby";                      // TRWK_LOBBY
    bool armory = false;                              // TRWK_ARMORY
    std::optional<std::string> menu_click;            // TRWK_MENU_CLICK

    bool operator==(const MenuOptions&) const = default;
};

std::span<const launch::Option<MenuOptions>> launch_option_rows();

}  // namespace menu
