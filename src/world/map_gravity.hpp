#pragma once
// The current map's gravity: read per map from maps/scenes.json, kept process-wide for the
// player, projectiles and bots.
#include <atomic>
#include <filesystem>
#include <string_view>

namespace map {

inline constexpr float DEFAULT_GRAVITY = 9.81f;

// Metres per second squared; 9.81 until the first map start.
extern std::atomic<float> MAP_GRAVITY;

// The "gravity" of the map's entry (looked up under the lower-cased name), as an absolute value
// and at least 0.1; 9.81 when the file, the entry or the number is missing. Reads anew each call.
float map_gravity(const std::filesystem::path& data_dir, std::string_view map_name);

}  // namespace map
