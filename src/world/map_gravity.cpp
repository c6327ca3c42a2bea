/*
 * Looks up one map's gravity in the exported scene list, giving up with the default at the first
 * step that fails: reading, parsing, finding the map's entry or finding a finite number. It also
 * defines the process-wide value, which map_gravity itself leaves untouched; storing the result is
 * up to the caller.
 */
#include "world/map_gravity.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/files.hpp"
#include "engine/core/text.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"

namespace map {

std::atomic<float> MAP_GRAVITY{DEFAULT_GRAVITY};

float map_gravity(const std::filesystem::path& data_dir, std::string_view map_name) {
    const auto text = core::read_export_file(data_dir, data_dir / "maps" / "scenes.json");
    if (!text) return DEFAULT_GRAVITY;
    const auto scenes = json::parse(*text);
    if (!scenes || scenes->kind != json::Kind::Object) return DEFAULT_GRAVITY;
    // Only the asked name is lower-cased, so an entry whose key has capitals is not found.
    const json::Value* entry = scenes->find(core::to_lower(map_name));
    if (!entry || entry->kind != json::Kind::Object) return DEFAULT_GRAVITY;
    const json::Value* gravity = entry->find("gravity");
    if (!gravity || gravity->kind != json::Kind::Number) return DEFAULT_GRAVITY;
    // A number beyond the float range would make every fall infinite: it counts as missing.
    const float value = static_cast<float>(gravity->number);
    if (!std::isfinite(value)) return DEFAULT_GRAVITY;
    // The sign is dropped and the result kept above zero: -20 gives 20, and 0 gives 0.1.
    return std::max(std::abs(value), 0.1f);
}

}  // namespace map
