// The mode table, its map filters, the maps' previews and labels, and the random pick.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>

#include "engine/core/files.hpp"
#include "engine/core/text.hpp"
#include "engine/core/utf8.hpp"
#include "engine/json/json.hpp"
#include "frontend/mode_select.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"
#include "shell/json_table.hpp"

namespace mode_select {

// A map's entry of maps/scenes.json as the labels read it; an entry without `short` makes the
// file unreadable here.
struct SceneLabel {
    std::string short_name;
};

}  // namespace mode_select

template <>
struct json::Codec<mode_select::SceneLabel> : json::RecordCodec<mode_select::SceneLabel> {
    static constexpr std::string_view name = "SceneLabel";
    static constexpr auto fields = std::make_tuple(required("short", &mode_select::SceneLabel::short_name));
};

namespace mode_select {
namespace {

using MapLists = json_table::JsonTable<std::vector<std::string>>;

// The function-local static is built on first use and shared by later calls; the data directory is
// supplied only at get().
MapLists& mode_lists() {
    static MapLists table("maps/modes.json");
    return table;
}

json_table::JsonTable<SceneLabel>& scene_labels() {
    static json_table::JsonTable<SceneLabel> table("maps/scenes.json");
    return table;
}

// Map names from the lists match whatever their ASCII case, unlike the exact key lookup in
// map_label.
bool lists(const std::vector<std::string>& names, std::string_view map) {
    return std::ranges::any_of(names, [&](const std::string& name) { return core::equals_ignore_ascii_case(name, map); });
}

constexpr std::string_view TEAM_ZONE_A = "MultyPlayerCreateZoneCommand1";
constexpr std::string_view TEAM_ZONE_B = "MultyPlayerCreateZoneCommand2";

bool every_map(const std::filesystem::path&, std::string_view) { return true; }
// Adapts arena_maps to the MapFilter signature, since the name alone decides and the data
// directory is not needed.
bool arena_filter(const std::filesystem::path&, std::string_view map) { return arena_maps(map); }

}  // namespace

// The row order must match TEAM_FIGHT, ARENA and SANDBOX, because a mode is stored and passed
// around as an index into this table.
const std::array<ModeDef, MODE_COUNT> MODES{{
    {"Team Fight", "Two teams fight against each other. Team with the most kills wins", "z_mode_teamf", team_fight_maps,
     "teamfight", false},
    {"Arena",
     "[FFDD03]Survive as long as you can[-] under the enemies onslaught. Each completed wave rewards you with "
     "[FFDD03]Coins[-]",
     "z_mode_wws", arena_filter, std::nullopt, false},
    {"Sandbox", "Explore the maps freely - no enemies", "z_mode_frp", every_map, std::nullopt, true},
}};

// Clamping keeps an index past the end from reading outside the table: 7 gives the Sandbox row.
const ModeDef& mode_row(std::size_t mode) { return MODES[std::min(mode, MODE_COUNT - 1)]; }

bool arena_maps(std::string_view map) { return map == "arena" || map == "arena2" || map.starts_with("arena_"); }

// The order of the tests matters: a listing under "TeamFight" wins even over an arena name, and
// the remaining tests can only exclude. The file read comes last, so it happens only for maps the
// names and lists have not already settled.
bool team_fight_maps(const std::filesystem::path& data_dir, std::string_view map) {
    const auto& modes = mode_lists().get([&] { return data_dir; });
    if (const auto listed = modes.find("TeamFight"); listed != modes.end() && lists(listed->second, map)) return true;
    if (arena_maps(map)) return false;
    // This covers every list in the file; a map found here belongs to some other mode, as the
    // "TeamFight" list was checked above.
    if (std::ranges::any_of(modes, [&](const auto& entry) { return lists(entry.second, map); })) return false;
    const auto info = core::read_export_file(data_dir, data_dir / "maps" / std::string(map) / "info.json");
    if (!info || !core::is_valid_utf8(*info)) return false;
    // The commands are searched for as plain text, without parsing the JSON, so their position in
    // the file does not matter. Both must occur; one alone is not enough.
    return info->find(TEAM_ZONE_A) != std::string::npos && info->find(TEAM_ZONE_B) != std::string::npos;
}

std::optional<std::string> map_preview_path(const std::filesystem::path& data_dir, std::string_view map) {
    if (map == "new_start_map3" || map == "arena2") return std::nullopt;
    std::string path = "previews/" + std::string(map) + ".png";
    if (!export_files::file_exists(data_dir / path)) return std::nullopt;
    return path;
}

std::string map_label(const std::filesystem::path& data_dir, std::string_view map) {
    const auto& labels = scene_labels().get([&] { return data_dir; });
    // An empty short name counts as missing and falls through to the label built from the map's
    // own name.
    if (const auto entry = labels.find(std::string(map)); entry != labels.end() && !entry->second.short_name.empty())
        return entry->second.short_name;
    std::string label;
    // For "old_town" the pieces are "old" (start moves to 4) and "town" (start moves to 9, past
    // the size of 8, which ends the loop), giving "Old Town". The min turns a missing underscore
    // into the end of the name. Doubled, leading or trailing underscores make empty pieces, which
    // are skipped and so add no extra spaces.
    for (std::size_t start = 0; start <= map.size();) {
        const std::size_t end = std::min(map.find('_', start), map.size());
        const std::string_view piece = map.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        // Takes the byte length of the first UTF-8 character, so a multi-byte letter is passed to
        // to_upper whole instead of being cut.
        const std::size_t first = core::utf8::decode(piece, 0).size;
        if (!label.empty()) label += ' ';
        label += core::to_upper(piece.substr(0, first));
        label += piece.substr(first);
    }
    return label;
}

std::vector<std::string> mode_map_candidates(std::span<const std::string> maps, std::size_t mode,
                                             const std::filesystem::path& data_dir) {
    const ModeDef& row = mode_row(mode);
    std::vector<std::string> candidates;
    for (const std::string& map : maps)
        if (row.filter(data_dir, map) && map_preview_path(data_dir, map)) candidates.push_back(map);
    return candidates;
}

// The modulo keeps the index in range: 7 with three candidates picks index 1. The empty check must
// come first, as a modulo by zero is undefined.
std::optional<std::string> pick_map_at(std::span<const std::string> candidates, std::uint64_t nanoseconds) {
    if (candidates.empty()) return std::nullopt;
    return candidates[nanoseconds % candidates.size()];
}

std::optional<std::string> pick_random_map(std::span<const std::string> candidates) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // Only the part within the current second is used, 0 to 999999999. A clock before the epoch
    // would give a negative remainder, which the unsigned cast would turn into a huge number, so
    // it counts as 0.
    const auto nanos = since_epoch.count() < 0 ? 0 : (since_epoch % std::chrono::seconds(1)) / std::chrono::nanoseconds(1);
    return pick_map_at(candidates, static_cast<std::uint64_t>(nanos));
}

}  // namespace mode_select
