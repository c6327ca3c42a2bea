/*
 * Holds the one process-wide count that tells every JsonTable its rows are stale.
 */
#include "shell/json_table.hpp"

namespace json_table {

std::atomic<std::uint64_t>& export_generation() {
    static std::atomic<std::uint64_t> generation{0};
    return generation;
}

}  // namespace json_table
