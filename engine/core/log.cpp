#include "engine/core/log.hpp"

#include "engine/core/env.hpp"

namespace quill::log {

void init() {
    spdlog::set_pattern("%^%l%$ %v");
    auto level = spdlog::level::info;
    if (auto text = core::env().text("TRWK_LOG"))
        level = spdlog::level::from_str(*text);
    spdlog::set_level(level);
}

}  // namespace quill::log
