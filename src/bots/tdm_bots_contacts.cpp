// The contact helper of a bot's move and the trace of a screen's shown labels.
#include <fmt/format.h>

#include "bots/tdm_bots.hpp"
#include "ngui/node_methods.hpp"

namespace tdm_bots {

// Folds one touch of a bot's slide into its contact flags and, separately, lists a screen's
// visible labels as name=text for the trace. The flags are set here and not cleared, so several
// touches in one step add up.
void on_bot_contact(BotContacts& contacts, const map::Surface* surface, glm::vec3 normal) {
    if (normal.y > GROUND_NORMAL_Y) {
        contacts.grounded = true;
        if (surface && surface->kind == map::Surface::TRAMPOLINE) contacts.trampoline_normal = normal;
    }
    // The slope does not matter here, so a wall of such a surface counts as much as a floor; a
    // touch without a surface is not deadly.
    if (surface && surface->kind != map::Surface::TRAMPOLINE) contacts.deadly = true;
}

std::vector<std::string> shown_label_entries(const ngui::NguiScreen& screen) {
    std::vector<std::string> entries;
    for (std::size_t node = 0; node < screen.nodes.size(); ++node) {
        if (!screen.nodes[node].label || !ngui::active_in_hierarchy(screen, node)) continue;
        entries.push_back(fmt::format("{}={}", screen.nodes[node].name, ngui::label_text(screen, node)));
    }
    return entries;
}

}  // namespace tdm_bots
