/*
 * Loads the player's level and experience, looks up what the next level costs and stores the
 * result of a gain.
 */
#include "shell/progress.hpp"

#include <limits>

#include "engine/core/numbers.hpp"
#include "shell/balance.hpp"
#include "shell/engine.hpp"
#include "shell/user_files.hpp"

namespace progress {

Progress load_progress() { return user_files::load<Progress>(PROGRESS_FILE).value_or(Progress{}); }

std::optional<std::int64_t> xp_to_next_level(const std::filesystem::path& data_dir, std::int32_t level) {
    // The highest level has no next one; this also keeps level + 1 from overflowing.
    if (level == std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    const auto table = balance::load_view<balance::ProgressionBalance>(data_dir);
    for (const balance::Level& entry : table.levels)
        if (entry.L == level + 1) return entry.XP;
    return std::nullopt;
}

bool add_xp(const std::filesystem::path& data_dir, std::int64_t gained) {
    using core::saturating_add;
    using core::saturating_sub;
    const Progress old = load_progress();
    Progress now{old.level, saturating_add(old.xp, gained)};
    // One gain can pass several levels. At level 1 with 250 xp, and needs of 100 and then 120, the
    // loop ends at level 3 with 30 left. It also ends when the table has no next level, and the
    // remaining xp is kept.
    for (auto need = xp_to_next_level(data_dir, now.level); need && now.xp >= *need;
         need = xp_to_next_level(data_dir, now.level)) {
        now.xp = saturating_sub(now.xp, *need);
        ++now.level;
    }
    user_files::save_record(PROGRESS_FILE, now, "progress");
    return now.level > old.level;
}

}  // namespace progress
