#pragma once
// best_scores.json in the per-user folder: the best Arena score reached on each map.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace results {

inline constexpr std::string_view BEST_SCORES_FILE = "best_scores.json";

// Map name (the CurrentMap text) to its best score.
using BestScores = std::map<std::string, std::int32_t>;

// Stores the larger of the stored best (0 when the map has none) and the score under the map's
// name and returns it; the other maps stay.
std::int32_t merge_best_score(BestScores& scores, std::string_view map_name, std::int32_t score);

// The file's scores; empty when it does not exist. One that cannot be read or is not an object of
// 32-bit integers is kept aside as best_scores.json.bad and counts as empty.
BestScores load_best_scores();

// Writes the file whole; a failure logs "could not save best scores to {}: {}".
void save_best_scores(const BestScores& scores);

// The end of an Arena match: load, merge the score, save; returns the best for the map.
std::int32_t record_best_score(std::string_view map_name, std::int32_t score);

}  // namespace results
