#pragma once
// The exported weapon files as the program reads them: the weapon sheet weapons/weapons.json, a
// weapon's model description weapons/<id>/info.json, the rocket table rockets/rockets.json and the
// weapons' view of weapons/balance.json, with every partial record that a reader takes of them.
//
// Member names are the files' keys, letter for letter. Integers are signed 32-bit, and so are the
// files' 0-or-1 flags, which are read as booleans (on when not 0); numbers are 32-bit floats. A
// record is an object only; a key the record does not name is skipped; a key twice in one record,
// or one wrong value anywhere, makes the whole file bad. The readers never log: each caller
// decides its fallback.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/json/json.hpp"
#include "shell/balance.hpp"
#include "shell/engine.hpp"

namespace weapons {

inline constexpr std::string_view SHEET_FILE = "weapons/weapons.json";
inline constexpr std::string_view ROCKETS_FILE = "rockets/rockets.json";
inline constexpr std::string_view INFO_FILE = "info.json";

struct UnityVec2 {
    float x = 0;
    float y = 0;
    bool operator==(const UnityVec2&) const = default;
};

struct UnityVec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const UnityVec3&) const = default;
};

// The match's record of one weapon.
struct WeaponDef {
    std::int32_t categoryNabor = 0;
    std::int32_t ammoInClip = 0;
    std::int32_t InitialAmmo = 0;
    std::int32_t maxAmmo = 0;
    bool isMelee = false;
    bool isShotGun = false;
    bool bazooka = false;
    bool railgun = false;
    bool freezer = false;
    bool isSlowdown = false;
    float slowdownCoeff = 0;
    float slowdownTime = 0;
    bool isZooming = false;
    float fieldOfViewZomm = 0;
    float speedModifier = 0;
    float tekKoof = 0;
    float upKoofFire = 0;
    float downKoof = 0;
    float radiusRoundMelee = 0;
    bool isRoundMelee = false;
    bool isDoubleShot = false;
    float shootDistanceIfZoom = 0;
    std::int32_t countShots = 0;
    std::int32_t rocketNum = 0;
    float bazookaExplosionRadius = 0;
    float bazookaExplosionRadiusSelf = 0;
    float bazookaImpulseRadius = 0;
    float impulseForceSelf = 0;
    std::vector<float> damageByTier;
    UnityVec2 damageRange;
    UnityVec3 gunPosition;
    bool operator==(const WeaponDef&) const = default;
};

// The armory preview's record: the clip size it shows.
struct W {
    std::int32_t ammoInClip = 0;
    bool isMelee = false;
    bool operator==(const W&) const = default;
};

// The Team Fight bots' record.
struct WeaponStats {
    std::vector<float> damageByTier;
    bool isShotGun = false;
    std::int32_t countShots = 0;
    bool isMelee = false;
    std::int32_t categoryNabor = 0;
    bool bazooka = false;
    bool railgun = false;
    bool flamethrower = false;
    bool freezer = false;
    bool harpoon = false;
    bool campaignOnly = false;
    bool operator==(const WeaponStats&) const = default;
};

// weapons/<id>/info.json as the match reads it.
struct WeaponInfo {
    std::map<std::string, float> animations;        // clip name to length in seconds
    std::vector<std::string> clips;                 // clip j of weapon.gltf is named by entry j
    std::map<std::string, std::string> sounds;      // sound name to file in the weapon's folder
    std::map<std::string, std::string> shot_sides;  // "Shoot1"/"Shoot2" to "left" or "right"
    bool operator==(const WeaponInfo&) const = default;
};

// The armory preview's view of info.json: its sounds only.
struct PreviewWeaponInfo {
    std::map<std::string, std::string> sounds;
    bool operator==(const PreviewWeaponInfo&) const = default;
};

// The Team Fight bots' view of info.json.
struct BotWeaponInfo {
    std::map<std::string, float> animations;
    std::map<std::string, std::string> sounds;
    bool operator==(const BotWeaponInfo&) const = default;
};

struct RocketDef {
    float lifeTime = 0;
    float startForce = 0;
    bool useGravity = false;
    bool dontDoSelfDamage = false;
    std::string model;  // never in the file: the loadout sets rockets/<name>/rocket.gltf
    bool operator==(const RocketDef&) const = default;
};

// Per-weapon coefficients keyed by weapon number ("3" for Weapon3).
struct HeadCoefs {
    std::map<std::string, float> head;
    std::optional<float> head_default;
    std::map<std::string, float> reload_speed;
    bool operator==(const HeadCoefs&) const = default;
};

using WeaponSheet = std::map<std::string, WeaponDef>;
using RocketTable = std::map<std::string, RocketDef>;

// Why a data file gave nothing.
struct FileError {
    // The system's reason when the file could not be read; nullopt when it was read but is bad.
    std::optional<std::string> read_error;
    std::string message;  // the reason in either case
};

template <class T>
using FileResult = std::variant<T, FileError>;

// Reads a whole file of the export tree under data_dir and parses it strictly as T.
template <class T>
FileResult<T> read_data_file(const std::filesystem::path& data_dir, const std::filesystem::path& path) {
    auto text = core::read_export_file(data_dir, path);
    if (!text) return FileError{text.error(), text.error()};
    auto parsed = json::read_text<T>(*text);
    if (!parsed) return FileError{std::nullopt, parsed.error()};
    return std::move(parsed).value();
}

// weapons/weapons.json as a map from weapon id to the record of one view (WeaponDef, W, WeaponStats,
// or the armory's Item); a repeated id keeps the later record.
template <class Record>
FileResult<std::map<std::string, Record>> read_sheet(const std::filesystem::path& data_dir) {
    return read_data_file<std::map<std::string, Record>>(data_dir, data_dir / SHEET_FILE);
}

inline FileResult<WeaponSheet> read_weapon_sheet(const std::filesystem::path& data_dir) {
    return read_sheet<WeaponDef>(data_dir);
}

// <weapon folder>/info.json through one of its views (WeaponInfo, PreviewWeaponInfo, BotWeaponInfo).
template <class Info = WeaponInfo>
FileResult<Info> read_weapon_info(const std::filesystem::path& data_dir, const std::filesystem::path& weapon_folder) {
    return read_data_file<Info>(data_dir, weapon_folder / INFO_FILE);
}

inline FileResult<RocketTable> read_rocket_table(const std::filesystem::path& data_dir) {
    return read_data_file<RocketTable>(data_dir, data_dir / ROCKETS_FILE);
}

inline FileResult<HeadCoefs> read_head_coefs(const std::filesystem::path& data_dir) {
    return read_data_file<HeadCoefs>(data_dir, data_dir / balance::BALANCE_FILE);
}

}  // namespace weapons

template <>
struct json::Codec<weapons::UnityVec2> : json::RecordCodec<weapons::UnityVec2> {
    using R = weapons::UnityVec2;
    static constexpr std::string_view name = "UnityVec2";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(required("x", &R::x), required("y", &R::y));
};

template <>
struct json::Codec<weapons::UnityVec3> : json::RecordCodec<weapons::UnityVec3> {
    using R = weapons::UnityVec3;
    static constexpr std::string_view name = "UnityVec3";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(required("x", &R::x), required("y", &R::y), required("z", &R::z));
};

template <>
struct json::Codec<weapons::WeaponDef> : json::RecordCodec<weapons::WeaponDef> {
    using R = weapons::WeaponDef;
    static constexpr std::string_view name = "WeaponDef";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(
        field("categoryNabor", &R::categoryNabor), field("ammoInClip", &R::ammoInClip),
        field("InitialAmmo", &R::InitialAmmo), field("maxAmmo", &R::maxAmmo), integer_flag("isMelee", &R::isMelee),
        integer_flag("isShotGun", &R::isShotGun), integer_flag("bazooka", &R::bazooka),
        integer_flag("railgun", &R::railgun), integer_flag("freezer", &R::freezer),
        integer_flag("isSlowdown", &R::isSlowdown), field("slowdownCoeff", &R::slowdownCoeff),
        field("slowdownTime", &R::slowdownTime), integer_flag("isZooming", &R::isZooming),
        field("fieldOfViewZomm", &R::fieldOfViewZomm), field("speedModifier", &R::speedModifier),
        field("tekKoof", &R::tekKoof), field("upKoofFire", &R::upKoofFire), field("downKoof", &R::downKoof),
        field("radiusRoundMelee", &R::radiusRoundMelee), integer_flag("isRoundMelee", &R::isRoundMelee),
        integer_flag("isDoubleShot", &R::isDoubleShot), field("shootDistanceIfZoom", &R::shootDistanceIfZoom),
        field("countShots", &R::countShots), field("rocketNum", &R::rocketNum),
        field("bazookaExplosionRadius", &R::bazookaExplosionRadius),
        field("bazookaExplosionRadiusSelf", &R::bazookaExplosionRadiusSelf),
        field("bazookaImpulseRadius", &R::bazookaImpulseRadius), field("impulseForceSelf", &R::impulseForceSelf),
        field("damageByTier", &R::damageByTier), field("damageRange", &R::damageRange),
        field("gunPosition", &R::gunPosition));
};

template <>
struct json::Codec<weapons::W> : json::RecordCodec<weapons::W> {
    using R = weapons::W;
    static constexpr std::string_view name = "W";
    static constexpr bool object_only = true;
    static constexpr auto fields =
        std::make_tuple(field("ammoInClip", &R::ammoInClip), integer_flag("isMelee", &R::isMelee));
};

template <>
struct json::Codec<weapons::WeaponStats> : json::RecordCodec<weapons::WeaponStats> {
    using R = weapons::WeaponStats;
    static constexpr std::string_view name = "WeaponStats";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(
        field("damageByTier", &R::damageByTier), integer_flag("isShotGun", &R::isShotGun),
        field("countShots", &R::countShots), integer_flag("isMelee", &R::isMelee),
        field("categoryNabor", &R::categoryNabor), integer_flag("bazooka", &R::bazooka),
        integer_flag("railgun", &R::railgun), integer_flag("flamethrower", &R::flamethrower),
        integer_flag("freezer", &R::freezer), integer_flag("harpoon", &R::harpoon),
        integer_flag("campaignOnly", &R::campaignOnly));
};

template <>
struct json::Codec<weapons::WeaponInfo> : json::RecordCodec<weapons::WeaponInfo> {
    using R = weapons::WeaponInfo;
    static constexpr std::string_view name = "WeaponInfo";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(field("animations", &R::animations), field("clips", &R::clips),
                                                   field("sounds", &R::sounds), field("shot_sides", &R::shot_sides));
};

template <>
struct json::Codec<weapons::PreviewWeaponInfo> : json::RecordCodec<weapons::PreviewWeaponInfo> {
    using R = weapons::PreviewWeaponInfo;
    static constexpr std::string_view name = "WeaponInfo";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(field("sounds", &R::sounds));
};

template <>
struct json::Codec<weapons::BotWeaponInfo> : json::RecordCodec<weapons::BotWeaponInfo> {
    using R = weapons::BotWeaponInfo;
    static constexpr std::string_view name = "WeaponInfo";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(field("animations", &R::animations), field("sounds", &R::sounds));
};

template <>
struct json::Codec<weapons::RocketDef> : json::RecordCodec<weapons::RocketDef> {
    using R = weapons::RocketDef;
    static constexpr std::string_view name = "RocketDef";
    static constexpr bool object_only = true;
    static constexpr auto fields =
        std::make_tuple(field("lifeTime", &R::lifeTime), field("startForce", &R::startForce),
                        integer_flag("useGravity", &R::useGravity),
                        integer_flag("dontDoSelfDamage", &R::dontDoSelfDamage));
};

template <>
struct json::Codec<weapons::HeadCoefs> : json::RecordCodec<weapons::HeadCoefs> {
    using R = weapons::HeadCoefs;
    static constexpr std::string_view name = "HeadCoefs";
    static constexpr bool object_only = true;
    static constexpr auto fields = std::make_tuple(field("head", &R::head), nullable("head_default", &R::head_default),
                                                   field("reload_speed", &R::reload_speed));
};
