#pragma once
// Every TRWK_ variable the game reads, as the README's "Launch options" section lists them: the
// shell's rows, then each module's in the module list's order.
#include <vector>

#include "shell/launch_rows.hpp"

namespace program {

std::vector<launch::Row> launch_table();

}  // namespace program
