/*
 * Loads and saves the loadout record through user_files, falling back to a default-constructed
 * one.
 */
#include "shell/loadout.hpp"

#include "shell/user_files.hpp"

namespace loadout {

SavedLoadout load_loadout() { return user_files::load<SavedLoadout>(LOADOUT_FILE).value_or(SavedLoadout{}); }

bool save_loadout(const SavedLoadout& saved) { return user_files::save_record(LOADOUT_FILE, saved, "the loadout"); }

}  // namespace loadout
