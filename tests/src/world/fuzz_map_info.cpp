// Arbitrary bytes as info.json, and as a map name and file name joined into paths: neither may
// crash, and a path that is let through must not step out of the data directory.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <spdlog/spdlog.h>

#include "world/map.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (spdlog::set_level(spdlog::level::off), true);
    (void)quiet;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const auto info = map::parse_map_info(input);
    if (info && info->skybox) (void)map::asset_path({"maps", "arena", info->skybox->png});

    const std::size_t split = input.find('\n');
    const std::string_view name = input.substr(0, split);
    const std::string_view file = split == std::string_view::npos ? std::string_view("info.json") : input.substr(split + 1);
    const auto path = map::data_path("/data", {"maps", name, file});
    if (!path) return 0;
    const auto normal = path->lexically_normal();
    if (normal.string().rfind("/data/", 0) != 0) std::abort();
    return 0;
}
