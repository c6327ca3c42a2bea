/*
 * Copies the shell's rows into a new vector on every call and appends those of the game modules,
 * passing over modules without launch options.
 */
#include "program/launch_table.hpp"

#include "program/module_list.hpp"
#include "shell/launch_options.hpp"

namespace program {

std::vector<launch::Row> launch_table() {
    const auto shell = launch::shell_rows();
    std::vector<launch::Row> rows(shell.begin(), shell.end());
    for (const modules::Module& entry : game_modules())
        if (entry.launch_options)
            for (const launch::Row& row : entry.launch_options->rows()) rows.push_back(row);
    return rows;
}

}  // namespace program
