/*
 * Turns the shared import record into what the player sees, in two stages. screen_view is a plain
 * function from a record to a ScreenView, with the wording and buttons chosen by status and the
 * list built from notes and failures. setup_status_text takes one snapshot per run, so texts, bar
 * and buttons agree with each other, and writes only the components whose value differs. It finds
 * its targets through the marker components given to the nodes when the screen was built.
 */
#include "setup/import_screen.hpp"

#include <fmt/format.h>

#include "engine/core/text.hpp"
#include "setup/setup_line.hpp"
#include "shell/engine.hpp"

namespace setup {
namespace {

constexpr std::string_view INSTALL_HINT =
    "Install \"Tarnwick: PC Edition\" from Steam (it is free), then press Search again. Or choose (or drop on this "
    "window) the folder with \"Tarnwick.exe\" in it.";
constexpr std::string_view PYTHON_HINT =
    "Install it from python.org (tick \"Add python.exe to PATH\"), then press Search again.";
constexpr std::string_view README_LINE = "The October 2026 game version reads everything: see the README.";

using Buttons = std::array<bool, ACTION_COUNT>;

// The Action values index the array directly, so they must stay below ACTION_COUNT; actions not
// listed remain false and their buttons hidden.
constexpr Buttons buttons_of(std::initializer_list<Action> actions) {
    Buttons shown{};
    for (const auto action : actions) shown[static_cast<std::size_t>(action)] = true;
    return shown;
}

// Title, detail, buttons and bar of each status (the list text is the same for all).
ScreenView status_view(const ImportStatus& status) {
    using enum Action;
    // One overload per alternative of ImportStatus: a status added to the variant without one here
    // fails to compile. The braces fill ScreenView in field order, with the list left empty for
    // screen_view.
    struct Visitor {
        ScreenView operator()(const Searching&) const { return {"Looking for Tarnwick...", "", "", {}, false, 0}; }
        ScreenView operator()(const NoPython&) const {
            return {"Python 3 is needed for the import", std::string(PYTHON_HINT), "", buttons_of({SearchAgain}), false, 0};
        }
        ScreenView operator()(const NotFound& s) const {
            // An empty reason leaves a leading space in front of the hint, which the trim below
            // removes.
            const auto detail = fmt::format("{} {}", s.reason, INSTALL_HINT);
            return {"Tarnwick not found", std::string(core::trim(detail)), "", buttons_of({ChooseFolder, SearchAgain}),
                    false, 0};
        }
        ScreenView operator()(const Found& s) const {
            return {"Found Tarnwick",
                    fmt::format("{}\nImport only reads the game's files and takes a few minutes.", s.folder.string()), "",
                    buttons_of({Import, ChooseFolder}), false, 0};
        }
        ScreenView operator()(const Updated& s) const {
            return {"Tarnwick was updated",
                    fmt::format("{}\nImport again so the rewrite uses the new version, or play with the files you have.",
                                s.folder.string()),
                    "", buttons_of({Import, Play}), false, 0};
        }
        ScreenView operator()(const Running& s) const {
            // A total of 0 means the amount of work is not known yet, so the title shows no count;
            // 3 of 40 gives "Importing... 3 / 40".
            auto title = s.total != 0 ? fmt::format("Importing... {} / {}", s.done, s.total) : std::string("Importing...");
            return {std::move(title), s.label, "", {}, true, progress_percent(s.done, s.total)};
        }
        ScreenView operator()(const Finished& s) const {
            // Only a successful end offers Play and keeps the bar, filled to 100; a failed one
            // leads back to choosing or searching.
            if (s.ok) return {"Import finished", s.summary, "", buttons_of({Play, ChooseFolder}), true, 100};
            return {"Import failed", s.summary, "", buttons_of({ChooseFolder, SearchAgain}), false, 0};
        }
    };
    return std::visit(Visitor{}, status);
}

// Joins the list with line breaks: the count of dropped notes, the kept notes, then one line for
// all failures, such as "Skipped: (3 earlier) maps, sounds".
std::string list_text(const ImportRecord& record) {
    std::vector<std::string> lines;
    if (record.earlier_notes != 0) lines.push_back(fmt::format("({} earlier notes)", record.earlier_notes));
    lines.insert(lines.end(), record.notes.begin(), record.notes.end());
    if (!record.failures.empty()) {
        const auto earlier = record.earlier_failures != 0 ? fmt::format("({} earlier) ", record.earlier_failures) : "";
        lines.push_back(fmt::format("Skipped: {}{}", earlier, fmt::join(record.failures, ", ")));
    }
    // The README line follows only a finished import that left something to report, so a run
    // without remarks keeps an empty list.
    if (std::holds_alternative<Finished>(record.status) && !lines.empty()) lines.emplace_back(README_LINE);
    return fmt::format("{}", fmt::join(lines, "\n"));
}

void set_text(ecs::Mut<TextBlock>& block, const std::string& value) {
    // Compares through read() first, so a text that stays the same is not written to.
    if (block.read().value != value) block->value = value;
}

}  // namespace

ScreenView screen_view(const ImportRecord& record) {
    auto view = status_view(record.status);
    view.list = list_text(record);
    return view;
}

void setup_status_text(ecs::Res<ImportJob> job, ecs::Query<TextBlock&, const Status*, const Detail*, const Failures*> texts,
                       ecs::Query<ecs::Visibility&, ecs::With<Bar>> bars, ecs::Query<ui::Node&, ecs::With<BarFill>> fills,
                       ecs::Query<const Action&, ui::Node&> buttons) {
    // All queries below use this one copy, taken under the lock and then used without it.
    const auto view = screen_view(import_snapshot(*job));
    for (auto [block, status, detail, failures] : texts) {
        if (status) set_text(block, view.title);
        if (detail) set_text(block, view.detail);
        if (failures) set_text(block, view.list);
    }
    const auto visibility = view.bar_shown ? ecs::Visibility::Inherited : ecs::Visibility::Hidden;
    for (auto [bar] : bars)
        if (bar.read() != visibility) *bar = visibility;
    // A hidden bar is reset to 0, so it does not reappear with an old fill.
    const auto fill = ui::percent(view.bar_shown ? view.fill_percent : 0);
    for (auto [node] : fills)
        if (node.read().width != fill) node->width = fill;
    for (auto [action, node] : buttons) {
        // Display::None also takes the button out of the row, because place_buttons skips it when
        // it lays the others out.
        const auto display = view.buttons[static_cast<std::size_t>(action)] ? ui::Display::Shown : ui::Display::None;
        if (node.read().display != display) node->display = display;
    }
}

}  // namespace setup
