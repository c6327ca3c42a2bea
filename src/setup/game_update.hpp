#pragma once
// Whether the installed game changed since the last import.
#include <optional>
#include <string>

namespace setup {

// The installed game's folder when it changed since the last import. The import front end that
// reads the game's build number is not part of the program yet, so this always reports no change.
std::optional<std::string> check_game_update();

}  // namespace setup
