#include "setup/game_update.hpp"

namespace setup {

std::optional<std::string> check_game_update() { return std::nullopt; }

}  // namespace setup
