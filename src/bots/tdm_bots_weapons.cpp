// The weapons a bot may carry and what it takes from their files.
#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/tdm_bots.hpp"
#include "combat/weapons.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/text.hpp"
#include "shell/engine.hpp"
#include "world/map_paths.hpp"

namespace tdm_bots {
namespace {

// Picks a weapon for a bot from its index and works out how hard and how fast it shoots. Folder
// names that hold a model are matched against the stats sheet and put into category buckets; a
// hash of the index then draws a bucket and a name in it, so the same index and buckets give the
// same weapon. The profile joins the sheet's damage with the fire interval and shot sound from the
// weapon's own folder. Where a sheet or folder cannot be read, empty or default values take its
// place.
constexpr std::uint32_t INDEX_HASH = 0x9E3779B1u;
constexpr std::uint32_t CATEGORY_SALT = 688551u;
constexpr std::uint32_t WEAPON_SALT = 3685773u;
// The category shares after Primary's 40 %, in bucket order after it.
constexpr float PRIMARY_SHARE = 0.4f;
constexpr float OTHER_SHARE = 0.15f;

// The top 24 bits of the salted hash as a value in [0, 1).
float hash_unit(std::uint32_t h, std::uint32_t salt) {
    // A float holds 24 bits exactly, so the largest result is 16777215 / 16777216, still below 1.
    // The sum may wrap, which is well defined for unsigned numbers.
    return static_cast<float>((h + salt) >> 8) / static_cast<float>(1u << 24);
}

// Takes the shares off u one after another until the rest falls inside one: 0.6 leaves 0.2 after
// the first share and 0.05 after the second, which gives bucket 2.
std::size_t drawn_bucket(float u) {
    if (u < PRIMARY_SHARE) return 0;
    u -= PRIMARY_SHARE;
    for (std::size_t bucket = 1; bucket < BOT_CATEGORIES.size(); ++bucket) {
        if (u < OTHER_SHARE) return bucket;
        u -= OTHER_SHARE;
    }
    // Reached when the shares run out before u does, through rounding or the number of categories.
    return 0;
}

// The position in BOT_CATEGORIES is the bucket index, so reordering that list also changes which
// share a category gets.
std::optional<std::size_t> bucket_of(std::int32_t category) {
    const auto* found = std::find(BOT_CATEGORIES.begin(), BOT_CATEGORIES.end(), category);
    if (found == BOT_CATEGORIES.end()) return std::nullopt;
    return static_cast<std::size_t>(found - BOT_CATEGORIES.begin());
}

// A JSON integer that fits a signed 64-bit number.
std::optional<std::int64_t> signed_integer(const json::Value* value) {
    if (!value || value->kind != json::Kind::Number || !value->is_integer) return std::nullopt;
    // Unsigned subtraction wraps to the two's complement pattern, so a magnitude of 5 becomes -5.
    if (value->negative) return static_cast<std::int64_t>(0 - value->magnitude);
    if (value->magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(value->magnitude);
}

// Damage of one whole shot by the first tier, or 1 where no number is listed. Pellets multiply it
// only when isShotGun is a non-zero integer: 2.5 with a countShots of 8 gives 20, while a JSON
// true does not count as a shotgun.
float listed_shot_damage(const json::Value& record) {
    float damage = 1.0f;
    const auto* tiers = record.find("damageByTier");
    if (tiers && tiers->kind == json::Kind::Array && !tiers->items.empty() &&
        tiers->items.front().kind == json::Kind::Number)
        damage = static_cast<float>(tiers->items.front().number);
    const auto shotgun = signed_integer(record.find("isShotGun"));
    if (!shotgun || *shotgun == 0) return damage;
    const std::int64_t pellets = signed_integer(record.find("countShots")).value_or(1);
    return pellets >= 2 ? damage * static_cast<float>(pellets) : damage;
}

}  // namespace

WeaponRate weapon_damage_rate(const json::Value& weapon_values, std::string_view id, float fire_interval) {
    float damage = 1.0f;
    if (weapon_values.kind == json::Kind::Object)
        if (const auto* record = weapon_values.find(id); record && record->kind == json::Kind::Object)
            damage = listed_shot_damage(*record);
    // The floor of 0.05 s keeps a zero interval from dividing by zero; 20 damage every 0.5 s gives
    // 40.
    return {std::string(id), damage / std::max(fire_interval, 0.05f)};
}

WeaponStatsMap load_weapon_stats(const std::filesystem::path& data_dir) {
    auto sheet = weapons::read_sheet<weapons::WeaponStats>(data_dir);
    if (auto* stats = std::get_if<WeaponStatsMap>(&sheet)) return std::move(*stats);
    // With an empty map no folder passes build_weapon_buckets, and the draw ends at
    // FALLBACK_BOT_WEAPON.
    return {};
}

weapons::BotWeaponInfo load_bot_weapon_info(const std::filesystem::path& data_dir, std::string_view weapon_id) {
    const auto folder = map::data_path(data_dir, {"weapons", weapon_id});
    if (!folder) return {};
    auto info = weapons::read_weapon_info<weapons::BotWeaponInfo>(data_dir, *folder);
    if (auto* read = std::get_if<weapons::BotWeaponInfo>(&info)) return std::move(*read);
    return {};
}

std::vector<std::string> weapon_folders_with_models(const std::filesystem::path& weapons_folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code form turns a missing folder into an empty list instead of an exception.
    std::filesystem::directory_iterator listing(weapons_folder, error);
    if (error) return names;
    for (const auto& entry : listing) {
        if (!weapons::has_weapon_model(entry)) continue;
        names.push_back(core::decode_utf8_lossy(entry.path().filename().native()));
    }
    return names;
}

// Also guarantees that the category has a bucket, which build_weapon_buckets relies on.
bool usable_by_bots(const weapons::WeaponStats& stats) {
    const bool special = stats.bazooka || stats.railgun || stats.flamethrower || stats.freezer || stats.harpoon ||
                         stats.campaignOnly;
    return !special && bucket_of(stats.categoryNabor).has_value();
}

WeaponBuckets build_weapon_buckets(std::span<const std::string> model_folders, const WeaponStatsMap& stats) {
    std::vector<std::string> names(model_folders.begin(), model_folders.end());
    // Directory order is unspecified, so without sorting the same index could give another weapon
    // on another machine.
    std::sort(names.begin(), names.end());
    WeaponBuckets buckets;
    for (auto& name : names) {
        const auto record = stats.find(name);
        if (record == stats.end() || !usable_by_bots(record->second)) continue;
        // The optional can be dereferenced because usable_by_bots has already found the bucket.
        buckets[*bucket_of(record->second.categoryNabor)].push_back(std::move(name));
    }
    return buckets;
}

// Index 0 hashes to 0, so the salts alone decide and it draws from bucket 0; index 1 draws about
// 0.618 and so bucket 2.
std::string choose_bot_weapon(std::uint32_t index, const WeaponBuckets& buckets) {
    const std::uint32_t h = index * INDEX_HASH;
    const auto* bucket = &buckets[drawn_bucket(hash_unit(h, CATEGORY_SALT))];
    if (bucket->empty()) {
        // An empty category hands its draw to the first filled bucket, not to a new draw.
        const auto* filled = std::find_if(buckets.begin(), buckets.end(), [](const auto& b) { return !b.empty(); });
        if (filled == buckets.end()) return std::string(FALLBACK_BOT_WEAPON);
        bucket = &*filled;
    }
    const float pick = static_cast<float>(bucket->size()) * hash_unit(h, WEAPON_SALT);
    // With 10 names a value of 0.618 gives position 6. The modulo keeps the position inside the
    // bucket whatever the product is.
    const auto position = core::saturating_cast<std::uint64_t>(std::floor(pick)) % bucket->size();
    return (*bucket)[position];
}

ShotDamage shot_damage(const weapons::WeaponStats& stats) {
    ShotDamage shot;
    if (stats.isShotGun && stats.countShots >= 2) shot.pellets = static_cast<std::uint32_t>(stats.countShots);
    const float pellet = stats.damageByTier.empty() ? 1.0f : stats.damageByTier.front();
    // The total of all pellets, not the damage of each one.
    shot.damage = pellet * static_cast<float>(shot.pellets);
    return shot;
}

float bot_fire_interval(const weapons::BotWeaponInfo& info) {
    auto clip = info.animations.find("Shoot");
    if (clip == info.animations.end()) clip = info.animations.find("Shoot1");
    // The negated test also sends a NaN length to the default. A clip of 0.06 s passes it and is
    // then raised to 0.08 s; a "Shoot" clip that is too short does not lead to a try of "Shoot1".
    if (clip == info.animations.end() || !(clip->second > 0.05f)) return DEFAULT_FIRE_INTERVAL;
    return std::max(clip->second, 0.08f);
}

BotWeaponProfile bot_weapon_profile(std::string_view weapon_id, const WeaponStatsMap& stats,
                                    const std::filesystem::path& data_dir) {
    BotWeaponProfile profile;
    profile.weapon = std::string(weapon_id);
    // A weapon missing from the sheet keeps the profile's initial damage, pellets and melee
    // values, but still gets its interval and sound below.
    if (const auto record = stats.find(profile.weapon); record != stats.end()) {
        const ShotDamage shot = shot_damage(record->second);
        profile.damage = shot.damage;
        profile.pellets = shot.pellets;
        profile.melee = record->second.isMelee;
    }
    const auto info = load_bot_weapon_info(data_dir, weapon_id);
    profile.fire_interval = bot_fire_interval(info);
    if (const auto sound = info.sounds.find("shoot"); sound != info.sounds.end())
        profile.shot_sound = map::asset_path({"weapons", weapon_id, sound->second});
    return profile;
}

}  // namespace tdm_bots
