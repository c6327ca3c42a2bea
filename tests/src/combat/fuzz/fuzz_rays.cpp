// Arbitrary bytes as rays.json: reading them and shaping every ray's strip may not crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "combat/beams.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto rays = beams::parse_rays(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!rays) return 0;
    for (const auto& [key, ray] : *rays) {
        (void)beams::strip_widths(ray);
        (void)beams::beam_life(std::nullopt, std::nullopt, ray.life);
    }
    return 0;
}
