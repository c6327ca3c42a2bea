// Arbitrary bytes through the strict parser; whatever parses must write and parse back to the
// same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/json/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto dom = quill::json::parse(bytes);
    if (!dom) return 0;
    const std::string text = quill::json::write(*dom);
    const auto again = quill::json::parse(text);
    if (!again) std::abort();
    if (quill::json::write(*again) != text) std::abort();
    return 0;
}
