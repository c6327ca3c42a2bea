// Arbitrary bytes as crosshairs.json: reading them, picking every weapon's parts and placing them
// at any bloom may not crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "combat/crosshair.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = weapons::parse_crosshairs(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!file) return 0;
    for (const auto& [id, number] : file->weapons)
        for (const weapons::CrosshairNode& node : weapons::crosshair_nodes(*file, id))
            (void)weapons::part_box(node.sprite, weapons::spread_gap(static_cast<float>(number)), 1.5f);
    (void)weapons::crosshair_nodes(*file, "");
    return 0;
}
