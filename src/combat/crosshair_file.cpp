// ui/crosshairs/crosshairs.json and which parts a weapon's crosshair draws.
#include <fmt/format.h>

#include "combat/crosshair.hpp"
#include "engine/core/files.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"

// Turns the crosshair JSON into typed records, then picks the images and flips to draw for one
// weapon id. A failed disk read or parse ends as an empty file, for which the node selection
// returns no parts, so callers need no error path.
template <>
struct json::Codec<weapons::CrosshairPart> : json::RecordCodec<weapons::CrosshairPart> {
    using R = weapons::CrosshairPart;
    static constexpr std::string_view name = "CrosshairPart";
    static constexpr auto fields =
        std::make_tuple(required("sprite", &R::sprite), required("offset", &R::offset), required("size", &R::size));
};

// Both maps are required: a text with crosshairs but no weapons map fails as a whole instead of
// falling back to crosshair 1.
template <>
struct json::Codec<weapons::CrosshairFile> : json::RecordCodec<weapons::CrosshairFile> {
    using R = weapons::CrosshairFile;
    static constexpr std::string_view name = "CrosshairFile";
    static constexpr auto fields = std::make_tuple(required("crosshairs", &R::crosshairs), required("weapons", &R::weapons));
};

namespace weapons {

namespace {

// Left-hand parts are drawn twice, the copy mirrored to the right.
bool left_hand(std::string_view part) { return part == "left" || part == "leftUp" || part == "leftDown"; }
bool flipped_down(std::string_view part) { return part == "leftDown" || part == "down"; }

}  // namespace

std::optional<CrosshairFile> parse_crosshairs(std::string_view text) {
    auto file = json::read_text<CrosshairFile>(text);
    if (!file) return std::nullopt;
    return std::move(file).value();
}

CrosshairFile read_crosshairs(const std::filesystem::path& data_dir) {
    const auto text = core::read_export_file(data_dir, data_dir / CROSSHAIRS_FILE);
    if (!text) return {};
    return parse_crosshairs(*text).value_or(CrosshairFile{});
}

std::vector<CrosshairNode> crosshair_nodes(const CrosshairFile& file, std::string_view weapon_id) {
    const auto number = file.weapons.find(std::string(weapon_id));
    // Crosshair keys are decimal text, so number 3 is looked up as "3"; a weapon without a number
    // gets "1".
    const std::string key = number == file.weapons.end() ? std::string(DEFAULT_CROSSHAIR) : std::to_string(number->second);
    auto crosshair = file.crosshairs.find(key);
    // A number that has no crosshair of its own, say 7 with no "7" entry, also ends at "1".
    if (crosshair == file.crosshairs.end()) crosshair = file.crosshairs.find(std::string(DEFAULT_CROSSHAIR));
    if (crosshair == file.crosshairs.end()) return {};
    std::vector<CrosshairNode> nodes;
    // The map walks in name order: down, left, leftDown, leftUp and up give eight nodes, as the
    // three left ones are doubled.
    for (const auto& [name, part] : crosshair->second) {
        const std::string image = fmt::format("{}/{}.png", CROSSHAIRS_FOLDER, part.sprite);
        const CrosshairSprite sprite{name, {part.offset[0], part.offset[1]}, {part.size[0], part.size[1]}, false};
        nodes.push_back({sprite, image, false, flipped_down(name)});
        if (!left_hand(name)) continue;
        // The copy keeps the left part's name and offset; part_box negates its x because of the
        // flag.
        CrosshairSprite mirror = sprite;
        mirror.mirrored = true;
        nodes.push_back({mirror, image, true, flipped_down(name)});
    }
    return nodes;
}

}  // namespace weapons
