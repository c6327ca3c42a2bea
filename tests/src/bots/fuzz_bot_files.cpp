// Arbitrary bytes as bots/bots.json, then (after the first NUL byte) a type's info.json: the
// readers, the attack clip rules and the type pick over what they read must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bots/bots.hpp"
#include "bots/bots_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view records_text = input.substr(0, split);
    const std::string_view info_text = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const auto records = bots::parse_bot_records(records_text);
    const auto info = bots::parse_bot_info(info_text).value_or(bots::BotInfo{});
    std::vector<bots::BotType> types;
    for (const auto& [name, def] : records.value_or(std::map<std::string, bots::BotDef>{})) {
        bots::BotType type;
        type.name = name;
        type.def = def;
        type.attack_clip = bots::attack_clip_of(info.clips);
        type.attack_time = bots::attack_time_of(info, type.attack_clip);
        (void)bots::attack_range(def);
        (void)bots::shot_radius(def.bulletSize);
        types.push_back(std::move(type));
    }
    for (const std::uint32_t wave : {0u, 1u, 7u, 0xFFFFFFFFu})
        for (const float t : {0.0f, 1.5f, -3.0f, 1e30f}) (void)bots::pick_type(types, wave, t);
    return 0;
}
