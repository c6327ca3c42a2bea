#pragma once
// The match's pause flag. The module's namespace is pause_screen: POSIX declares a global
// pause(), and a namespace cannot share its name.

namespace pause_screen {

// True while the match is paused (the pause panel or the settings window is up); reset to false
// at every match start.
struct Paused {
    bool paused = false;
};

}  // namespace pause_screen
