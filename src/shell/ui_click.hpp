#pragma once
// The click on a node of a loaded layout screen. The UI layout runtime writes it; the sound and
// the screens read it. Kept here, below both, so neither includes the other for it.
#include <string>

namespace ngui {

struct NguiClick {
    std::string node_name;  // the clicked node's exported name
};

}  // namespace ngui
