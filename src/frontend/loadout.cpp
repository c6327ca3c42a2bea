/*
 * Keeps the loadout as JSON in one user file; a load that yields nothing gives a default
 * SavedLoadout, and a failed save is logged, not returned.
 */
#include "frontend/loadout.hpp"

#include "engine/core/log.hpp"
#include "shell/user_files.hpp"

namespace loadout {

SavedLoadout load_loadout() { return user_files::load<SavedLoadout>(LOADOUT_FILE).value_or(SavedLoadout{}); }

void save_loadout(const SavedLoadout& saved) {
    auto written = user_files::save(LOADOUT_FILE, quill::json::write(saved));
    if (!written)
        quill::log::warn("could not save the loadout to {}: {}", user_files::path_of(LOADOUT_FILE).string(),
                         written.error());
}

}  // namespace loadout
