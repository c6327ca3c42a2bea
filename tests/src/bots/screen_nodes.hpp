/*
 * Fills an ngui screen in memory, so that a test can work on it without loading one. Nodes are
 * appended with add, whose returned index serves as the parent of later nodes. The lookups then
 * find a node by its name, and Step runs a system on the test's world so that its queued commands
 * have taken effect when the call returns.
 */
#pragma once
// Loaded screens built node by node for the tests, and the systems run as the schedule would.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/ecs.hpp"
#include "ngui/node_methods.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"

namespace test_screens {

struct ScreenNodes {
    ngui::NguiScreen screen;

    std::size_t add(std::string name, std::optional<std::size_t> parent = std::nullopt, std::string label_key = {}) {
        ngui::NodeDef node;
        node.name = std::move(name);
        if (parent) node.parent = *parent;
        node.widget = ngui::WidgetDef{};
        node.label = ngui::LabelDef{};
        node.label->key = std::move(label_key);
        screen.nodes.push_back(std::move(node));
        // Both entity lists get an empty slot per node, which keeps them indexed like the nodes.
        screen.widget_entities.emplace_back();
        screen.hit_entities.emplace_back();
        return screen.nodes.size() - 1;
    }
};

inline std::size_t node_named(const ngui::NguiScreen& screen, std::string_view name) {
    const auto node = ngui::find_node(screen, name);
    // A misspelt name fails the test here instead of reading through an empty result.
    if (!node) throw std::runtime_error("no node " + std::string(name));
    return *node;
}

inline std::string text_of(const ngui::NguiScreen& screen, std::string_view name) {
    return ngui::label_text(screen, node_named(screen, name));
}

inline bool shown(const ngui::NguiScreen& screen, std::string_view name) {
    return ngui::active_self(screen, node_named(screen, name));
}

// One system with its own state, run and its commands applied.
template <auto F>
struct Step {
    std::unique_ptr<ecs::System> system = ecs::make_system(ecs::sys<F>);
    void operator()(ecs::World& world) {
        system->run(world, "test");
        world.apply_commands();
    }
};

}  // namespace test_screens
