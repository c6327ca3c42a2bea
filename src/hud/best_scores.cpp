/*
 * Keeps the highest score for each map: recording loads the whole table, merges one score and
 * writes the table back, even when the old best stands.
 */
#include "hud/best_scores.hpp"

#include <algorithm>

#include "shell/user_files.hpp"

namespace results {

std::int32_t merge_best_score(BestScores& scores, std::string_view map_name, std::int32_t score) {
    // Indexing adds a missing map with 0, so a first score of -5 leaves and returns 0.
    std::int32_t& best = scores[std::string(map_name)];
    best = std::max(best, score);
    return best;
}

BestScores load_best_scores() { return user_files::load<BestScores>(BEST_SCORES_FILE).value_or(BestScores{}); }

void save_best_scores(const BestScores& scores) { user_files::save_record(BEST_SCORES_FILE, scores, "best scores"); }

std::int32_t record_best_score(std::string_view map_name, std::int32_t score) {
    BestScores scores = load_best_scores();
    const std::int32_t best = merge_best_score(scores, map_name, score);
    save_best_scores(scores);
    return best;
}

}  // namespace results
