/*
 * Makes spdlog print a coloured level name, then the message.
 */
#include "engine/core/log.hpp"

namespace quill::log {

void init(spdlog::level::level_enum level) {
    spdlog::set_pattern("%^%l%$ %v");
    spdlog::set_level(level);
}

}  // namespace quill::log
