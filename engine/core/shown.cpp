#include "engine/core/shown.hpp"

#include <fmt/format.h>

namespace quill::log {

std::string shown(std::string_view text) {
    if (text.size() <= SHOWN_LIMIT) return std::string(text);
    std::size_t end = SHOWN_LIMIT;
    // Back to the start of a UTF-8 sequence (continuation bytes are 10xxxxxx).
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return fmt::format("{}[... cut, {} bytes in all]", text.substr(0, end), text.size());
}

}  // namespace quill::log
