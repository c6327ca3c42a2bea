// Scripted clicks for automated runs (TRWK_MENU_CLICK).
#include <charconv>

#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "frontend/menu_options.hpp"
#include "frontend/menu_scene.hpp"
#include "ngui/node_methods.hpp"
#include "shell/engine.hpp"

namespace menu {
namespace {

// A plain non-negative decimal number with an optional "+"; anything else is 0.
std::size_t parse_ordinal(std::string_view text) {
    // std::from_chars accepts no plus sign, so one is dropped first: "+3" gives 3, while "++3"
    // still fails and gives 0.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first non-digit, so the end check is what turns "3x" into 0 instead of
    // 3; a number too large for size_t sets the error and also gives 0.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return 0;
    return value;
}

// Item i of a comma-separated list, untrimmed; none past the end.
std::optional<std::string_view> list_item(std::string_view list, std::size_t index) {
    std::size_t start = 0;
    // Each pass steps over one comma: for "a,b" and index 1, start becomes 2 and the result is
    // "b". A trailing comma yields a last item that is empty, not none.
    for (; index > 0; --index) {
        const std::size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) return std::nullopt;
        start = comma + 1;
    }
    const std::size_t comma = list.find(',', start);
    return list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
}

}  // namespace

ScriptedClick parse_scripted_click(std::string_view item) {
    const std::size_t hash = item.find('#');
    if (hash == std::string_view::npos) return {std::string(item), 0};
    return {std::string(item.substr(0, hash)), parse_ordinal(item.substr(hash + 1))};
}

// The ordinal counts from 0 over active buttons of that name in node order, so "Play#2" means the
// third. With too few matches the lookup falls back to the name alone, whether or not that node is
// a button or active.
std::optional<std::size_t> scripted_click_target(const ngui::NguiScreen& screen, const ScriptedClick& click) {
    std::size_t skipped = 0;
    for (std::size_t node = 0; node < screen.nodes.size(); ++node) {
        if (screen.nodes[node].name != click.name || !screen.nodes[node].button) continue;
        if (!ngui::active_in_hierarchy(screen, node)) continue;
        if (skipped++ == click.ordinal) return node;
    }
    return ngui::find_node(screen, click.name);
}

void menu_test_clicks(ecs::Res<app::RealTime> time, ecs::Res<MenuOptions> options,
                      ecs::Query<ecs::Entity, const ngui::NguiScreen&, const ecs::InheritedVisibility&> screens,
                      ecs::MessageWriter<ngui::NguiClick> clicks, ecs::Local<std::size_t> sent) {
    if (!options->menu_click) return;
    const auto item = list_item(*options->menu_click, *sent);
    // Item n falls due at 2 * (n + 1) seconds: the first at 2, the second at 4.
    if (!item || time->elapsed < 2.0 * static_cast<double>(*sent + 1)) return;
    const ScriptedClick click = parse_scripted_click(*item);
    for (auto [entity, screen, visibility] : screens) {
        if (!visibility.visible) continue;
        const auto node = scripted_click_target(screen, click);
        if (!node) continue;
        quill::log::info("test click {}", quill::log::shown(click.name));
        clicks.write(ngui::NguiClick{click.name, entity, *node});
        // The count moves on only after a click is written, so an item without a target is tried
        // again on the next run and holds back those after it.
        ++*sent;
        return;
    }
}

}  // namespace menu
