/*
 * Builds a screen from a named ui.json and looks its nodes up by name; trouble is reported through
 * EXPECT, so a test with a missing file or name fails but runs on, with an empty screen or node
 * index 0.
 */
#pragma once
// A layout screen of the demo export read into a screen component, without an app.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "ngui/ngui.hpp"
#include "ngui/node_methods.hpp"
#include "ngui/screen.hpp"
#include "support/demo_text.hpp"

namespace hud_testing {

inline ngui::NguiScreen demo_screen(std::string_view name) {
    ngui::NguiScreen screen;
    auto nodes = ngui::parse_screen_nodes(support::demo_text("ui/" + std::string(name) + "/ui.json"));
    EXPECT_TRUE(nodes) << (nodes ? "" : nodes.error());
    if (nodes) screen.nodes = std::move(*nodes);
    // Both lists need one entry per node, because they are indexed by node; the entries stay empty
    // since nothing is spawned here.
    screen.widget_entities.resize(screen.nodes.size());
    screen.hit_entities.resize(screen.nodes.size());
    return screen;
}

inline std::size_t node_named(const ngui::NguiScreen& screen, std::string_view name) {
    const auto found = ngui::find_node(screen, name);
    EXPECT_TRUE(found) << name;
    return found.value_or(0);
}

inline bool shown(const ngui::NguiScreen& screen, std::string_view name) {
    return ngui::active_in_hierarchy(screen, node_named(screen, name));
}

}  // namespace hud_testing
