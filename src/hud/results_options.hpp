#pragma once
// The Arena end's launch options.
#include <optional>
#include <span>

#include "shell/launch_rows.hpp"

namespace results {

struct ResultsOptions {
    std::optional<float> die;                         // TRWK_DIE

    bool operator==(const ResultsOptions&) const = default;
};

std::span<const launch::Option<ResultsOptions>> launch_option_rows();

}  // namespace results
