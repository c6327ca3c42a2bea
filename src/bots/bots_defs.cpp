// The zombie types: bots/bots.json, the type folders and their info.json.
#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "bots/bots.hpp"
#include "bots/bots_options.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/core/text.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "shell/scene_state.hpp"
#include "world/map_paths.hpp"

template <>
struct json::Codec<bots::BotDef> : json::RecordCodec<bots::BotDef> {
    using R = bots::BotDef;
    static constexpr std::string_view name = "BotDef";
    // The strings are the keys in bots.json. "class" is a C++ keyword, so that key is stored in
    // class_name. The head and body are nullable, and spawn_zombie checks for each before reading
    // its numbers.
    static constexpr auto fields = std::make_tuple(
        field("health", &R::health), field("damagePerHit", &R::damagePerHit), field("attackDistance", &R::attackDistance),
        field("attackingSpeed", &R::attackingSpeed), field("notAttackingSpeed", &R::notAttackingSpeed),
        field("detectRadius", &R::detectRadius), field("scorePerKill", &R::scorePerKill),
        field("agentBaseOffset", &R::agentBaseOffset), field("class", &R::class_name),
        field("rangeShootingDistance", &R::rangeShootingDistance), field("speedBullet", &R::speedBullet),
        field("isProjectileExplosion", &R::isProjectileExplosion), field("radiusExplosion", &R::radiusExplosion),
        nullable("bulletColor", &R::bulletColor), field("bulletSize", &R::bulletSize), nullable("head", &R::head),
        nullable("body", &R::body));
};

template <>
struct json::Codec<bots::BotInfo> : json::RecordCodec<bots::BotInfo> {
    using R = bots::BotInfo;
    static constexpr std::string_view name = "BotInfo";
    static constexpr bool object_only = true;
    static constexpr auto fields =
        std::make_tuple(field("animations", &R::animations), field("clips", &R::clips), field("sounds", &R::sounds));
};

namespace bots {

namespace {

constexpr std::string_view TYPES_FOLDER = "bots";
constexpr std::string_view MODEL_FILE = "bot.gltf";
// Clip lengths at or below this count as unusable, and attack_time_of then answers with the
// default.
constexpr float SHORTEST_ATTACK = 0.1f;
constexpr float DEFAULT_ATTACK_TIME = 1.5f;

// Builds one type from its info.json and its record. It gives nullopt when the file can't be read
// or parsed, and read_bot_defs then leaves the type out. The clip names keep their order, because
// spawn_zombie pairs the name at index i with animation i of the model.
std::optional<BotType> build_type(const std::filesystem::path& data_dir, const std::string& name, const BotDef& def,
                                  const assets::AssetServer& server) {
    const auto text = core::read_export_file(data_dir, data_dir / TYPES_FOLDER / name / "info.json");
    if (!text) return std::nullopt;
    const auto info = json::read_text<BotInfo>(*text);
    if (!info) return std::nullopt;
    BotType type;
    type.name = name;
    type.def = def;
    type.clips = info->clips;
    type.attack_clip = attack_clip_of(info->clips);
    type.attack_time = attack_time_of(*info, type.attack_clip);
    // A sound whose path is not accepted is left out on its own; the type still loads with the
    // others.
    for (const auto& [key, file] : info->sounds)
        if (const auto path = map::asset_path({TYPES_FOLDER, name, file})) type.sounds[key] = server.load<assets::AudioClip>(*path);
    return type;
}

// For the log only, for example "a hp=100, b hp=250".
std::string type_list(const std::vector<BotType>& types) {
    std::string list;
    for (const BotType& type : types) {
        if (!list.empty()) list += ", ";
        list += fmt::format("{} hp={}", type.name, type.def.health);
    }
    return list;
}

}  // namespace

// Gives nullopt for text that doesn't parse, so the caller chooses the fallback; read_bot_defs
// uses an empty map.
std::optional<std::map<std::string, BotDef>> parse_bot_records(std::string_view text) {
    auto read = json::read_text<std::map<std::string, BotDef>>(text);
    if (!read) return std::nullopt;
    return std::move(*read);
}

std::optional<BotInfo> parse_bot_info(std::string_view text) {
    auto read = json::read_text<BotInfo>(text);
    if (!read) return std::nullopt;
    return std::move(*read);
}

// The first match in list order wins, not the best one. "Attack" must match in case while
// "shooting" may be in any case, so {"Idle", "ShootingLoop", "Attack1"} gives "ShootingLoop". The
// fallback name need not be in the list.
std::string attack_clip_of(const std::vector<std::string>& clips) {
    const auto found = std::find_if(clips.begin(), clips.end(), [](const std::string& clip) {
        return clip.find("Attack") != std::string::npos || core::to_lower(clip).find("shooting") != std::string::npos;
    });
    return found != clips.end() ? *found : std::string("Zombie_Attack");
}

float attack_time_of(const BotInfo& info, std::string_view attack_clip) {
    const auto length = info.animations.find(std::string(attack_clip));
    // The comparison is negated so that a NaN length also falls to the default, which a plain "<="
    // would let through.
    if (length == info.animations.end() || !(length->second > SHORTEST_ATTACK)) return DEFAULT_ATTACK_TIME;
    return length->second;
}

// Lists the folders that hold a model file. A missing or unreadable types folder gives an empty
// list, not an exception.
std::vector<std::string> type_folders(const std::filesystem::path& types_folder) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator entries(types_folder, error);
    if (error) return names;
    for (const auto& entry : entries) {
        std::error_code status_error;
        // This overload reports trouble through the error code and returns false, so an entry that
        // can't be examined is skipped.
        if (!std::filesystem::exists(entry.path() / MODEL_FILE, status_error)) continue;
        std::string name = entry.path().filename().string();
        if (core::is_valid_utf8(name)) names.push_back(std::move(name));
    }
    // Directory order is unspecified. Sorting gives each type the same index for the same set of
    // folders, and Bot::bot_type is such an index.
    std::sort(names.begin(), names.end());
    return names;
}

// No filter keeps every name. Otherwise a name stays only if it equals one of the trimmed pieces
// exactly, including case: "a, b" keeps "a" and "b" but not "ab". The order of names is kept, not
// that of the filter.
std::vector<std::string> filter_types(std::vector<std::string> names, const std::optional<std::string>& filter) {
    if (!filter) return names;
    // These are views into the filter string, which the caller keeps alive for the whole call.
    std::vector<std::string_view> pieces;
    for (std::string_view rest = *filter;;) {
        const std::size_t comma = rest.find(',');
        // After the last comma the position is npos, so substr takes all the rest and the loop
        // ends just below.
        pieces.push_back(core::trim(rest.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    std::erase_if(names, [&](const std::string& name) { return std::find(pieces.begin(), pieces.end(), name) == pieces.end(); });
    return names;
}

// A type needs a folder with a model, a record of the same name in bots.json and a readable
// info.json; lacking one of them drops that type alone. Skipped types leave no gap in defs.types.
BotDefs read_bot_defs(const std::filesystem::path& data_dir, const std::optional<std::string>& filter,
                      const assets::AssetServer& server) {
    const std::filesystem::path types_folder = data_dir / TYPES_FOLDER;
    const auto text = core::read_export_file(data_dir, types_folder / "bots.json");
    // An unreadable or malformed bots.json becomes an empty map, so no folder finds its record and
    // the result has no types.
    const auto records = text ? parse_bot_records(*text).value_or(std::map<std::string, BotDef>{}) : std::map<std::string, BotDef>{};
    BotDefs defs;
    for (const std::string& name : filter_types(type_folders(types_folder), filter)) {
        const auto record = records.find(name);
        if (record == records.end()) continue;
        if (auto type = build_type(data_dir, name, record->second, server)) defs.types.push_back(std::move(*type));
    }
    if (defs.types.empty())
        quill::log::warn("no bots exported (run export_bots.py)");
    else
        quill::log::info("bot types: {}", quill::log::shown(type_list(defs.types)));
    return defs;
}

void load_bot_defs(ecs::Res<paths::DataDir> data_dir, ecs::Res<BotOptions> options, ecs::Res<assets::AssetServer> server,
                   ecs::Commands commands) {
    // The systems that use BotDefs take it as an Option and do nothing for zombies while it is
    // absent, so they may run before this insertion.
    scene::insert_scene_resource(commands, read_bot_defs(data_dir->path, options->types, *server));
}

}  // namespace bots
