/*
 * Moves the action bindings between memory and their JSON file, and supports rebinding. Loading
 * lays the file's readable pairs over the defaults; saving turns each binding back into its name.
 * The ACTIONS table drives both directions, and an action's enum value is its slot in the array.
 * The conflict and capture functions change nothing: storing a new binding is left to the caller.
 */
#include "player/controls.hpp"

#include <algorithm>
#include <map>

#include "engine/app/app.hpp"
#include "shell/engine.hpp"
#include "shell/user_files.hpp"

namespace controls {
namespace {

using NamePairs = std::map<std::string, std::string>;

bool is_bindable(KeyCode key) {
    return std::ranges::any_of(KEY_NAMES, [key](const KeyName& row) { return row.key == key; });
}

NamePairs named_pairs(const Controls& controls) {
    // A std::map orders the pairs by action name in byte order, as the file lists them.
    NamePairs pairs;
    // A binding without a name is left out of the file, so the next load gives that action its
    // default.
    for (const auto& row : ACTIONS)
        if (auto name = binding_name(binding_of(controls, row.action))) pairs.emplace(row.json_name, *name);
    return pairs;
}

}  // namespace

Controls default_controls() {
    return Controls{};
}

Binding binding_of(const Controls& controls, InputAction action) {
    return controls.bindings[index_of(action)];
}

Controls load_controls() {
    Controls controls = default_controls();
    // Pairs read this way are not checked for conflicts: two actions may share a key.
    auto pairs = user_files::load<NamePairs>(CONTROLS_FILE);
    if (!pairs) return controls;
    for (const auto& row : ACTIONS) {
        auto entry = pairs->find(std::string(row.json_name));
        if (entry == pairs->end()) continue;
        // A name that does not parse leaves this action's default and does not affect the others.
        if (auto binding = parse_binding(entry->second)) controls.bindings[index_of(row.action)] = *binding;
    }
    return controls;
}

void save_controls(const Controls& controls) {
    user_files::save_record(CONTROLS_FILE, named_pairs(controls), "key bindings");
}

// The action itself is skipped, so giving it the key it already has is no conflict. Trying W for
// Jump under the defaults returns 6, the index of Forward.
std::uint8_t binding_conflict(const Controls& controls, const Binding& binding, InputAction action) {
    for (const auto& row : ACTIONS)
        if (row.action != action && binding_of(controls, row.action) == binding)
            return static_cast<std::uint8_t>(row.action);
    return NO_CONFLICT;
}

std::optional<Binding> capture_binding(std::span<const KeyCode> keys_just_pressed,
                                       std::span<const MouseButtonCode> buttons_just_pressed) {
    // A key that cannot be bound, such as Escape, is passed over and the search goes on; mouse
    // buttons count only when no key fits.
    for (KeyCode code : keys_just_pressed)
        if (is_bindable(code)) return key(code);
    for (const MouseButtonCode& button : buttons_just_pressed)
        if (button.button != MouseButton::Other) return mouse(button.button);
    return std::nullopt;
}

void insert_controls(app::App& app) { app.insert_resource(load_controls()); }

}  // namespace controls
