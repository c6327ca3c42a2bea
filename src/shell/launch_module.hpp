#pragma once
// Turns a module's table of launch options into what its module descriptor hands the program.
// Only the file that holds the table includes this.
#include <array>
#include <cstddef>
#include <iterator>
#include <span>

#include "engine/app/app.hpp"
#include "shell/engine.hpp"
#include "shell/launch_rows.hpp"

namespace launch {

template <const auto& TABLE>
std::span<const Row> rows_of() {
    static const auto rows = [] {
        std::array<Row, std::size(TABLE)> out{};
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = TABLE[i].row;
        return out;
    }();
    return rows;
}

template <const auto& TABLE>
void insert_read_options(app::App& app) {
    app.insert_resource(read_options(std::span(TABLE)));
}

template <const auto& TABLE>
constexpr ModuleOptions module_options() {
    return {rows_of<TABLE>, insert_read_options<TABLE>};
}

}  // namespace launch
