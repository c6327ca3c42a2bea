// Arbitrary bytes as every screen file and as label markup: none may crash, and a screen that
// reads has a tree whose parents all lead to a top node.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ngui/ngui.hpp"

namespace {

// Parents come from a checked file: walking up from any node ends within the node count.
void check_tree(const std::vector<ngui::NodeDef>& nodes) {
    for (const ngui::NodeDef& node : nodes) {
        std::optional<ngui::NodeIndex> at = node.parent;
        for (std::size_t steps = 0; at; ++steps) {
            if (*at >= nodes.size() || steps > nodes.size()) std::abort();
            at = nodes[*at].parent;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (const auto nodes = ngui::parse_screen_nodes(input)) check_tree(*nodes);
    (void)ngui::parse_atlases(input);
    (void)ngui::parse_filters(input);
    (void)ngui::parse_strings(input);
    const auto text = ngui::parse_markup(input, glm::vec4(1.0f));
    if (const auto fonts = ngui::parse_fonts(input))
        for (const auto& [name, font] : *fonts) (void)ngui::measure_text(text, font, font.size, glm::vec2(1.0f));
    return 0;
}
