/*
 * Builds the import screen's nodes: a root filling the window, with texts, bar and button row as
 * column items ordered 0 to 6. Most nodes start without a position, since arrange_setup_screen
 * computes it from ColumnItem, TextBlock and ButtonCaption. What changes while the screen is up is
 * reached through Status, Detail, Failures, Bar, BarFill and Action, so a node without its marker
 * would keep its starting content.
 */
#include <array>

#include "setup/import_screen.hpp"
#include "shell/engine.hpp"

namespace setup {
namespace {

constexpr glm::vec4 WHITE{1.0f};
constexpr glm::vec4 SOFT{0.7f, 0.75f, 0.85f, 1.0f};
constexpr glm::vec4 WARM{0.95f, 0.7f, 0.55f, 1.0f};
constexpr glm::vec4 BAR_BACK{0.18f, 0.22f, 0.3f, 1.0f};
constexpr glm::vec4 BAR_FRONT{0.35f, 0.8f, 0.35f, 1.0f};
constexpr glm::vec2 BAR_SIZE{480, 10};

struct ButtonDef {
    Action action;
    std::string_view caption;
};
// Buttons are spawned and parented in this order, whatever the numeric order of Action.
constexpr std::array BUTTONS{ButtonDef{Action::Import, "Import"}, ButtonDef{Action::Play, "Play"},
                             ButtonDef{Action::ChooseFolder, "Choose folder..."},
                             ButtonDef{Action::SearchAgain, "Search again"}};

// Returns the entity so that the caller can add a marker to the texts that change later.
ecs::Entity spawn_text(ecs::Commands& commands, ecs::Entity root, ColumnItem item, TextBlock block) {
    const auto entity = commands.spawn(ui::Node{}, ui::PassThrough{}, item, std::move(block));
    commands.set_parent(entity, root);
    return entity;
}

void spawn_bar(ecs::Commands& commands, ecs::Entity root, std::uint8_t order) {
    // Without a TextBlock or ButtonRow the item is laid out as a box of BAR_SIZE, centred in the
    // window.
    const auto bar = commands.spawn(ui::Node{}, ui::PassThrough{}, ColumnItem{order, 0, BAR_SIZE}, Bar{},
                                    ui::BackgroundColor{BAR_BACK}, ecs::Visibility::Hidden);
    commands.set_parent(bar, root);
    // The fill is a child of the bar, so its width is a percentage of the bar's; setup_status_text
    // changes that width and nothing else.
    const auto fill = commands.spawn(ui::Node{ui::px(0), ui::px(0), ui::percent(0), ui::percent(100)}, ui::PassThrough{},
                                     BarFill{}, ui::BackgroundColor{BAR_FRONT});
    commands.set_parent(fill, bar);
}

void spawn_buttons(ecs::Commands& commands, ecs::Entity root, std::uint8_t order) {
    const auto row = commands.spawn(ui::Node{}, ui::PassThrough{}, ColumnItem{order, 16}, ButtonRow{});
    commands.set_parent(row, root);
    for (const auto& [action, caption] : BUTTONS) {
        ui::Node node{};
        // Hidden until the first status is applied, so no button shows before it is known to fit
        // the state.
        node.display = ui::Display::None;
        // The caption is stored twice: ButtonCaption is what the layout measures for the button's
        // width, the label below is what gets drawn.
        const auto button = commands.spawn(node, action, ButtonCaption{std::string(caption)}, ui::Interaction::None,
                                           ui::BackgroundColor{BUTTON_COLOR});
        commands.set_parent(button, row);
        const auto label = commands.spawn(ui::Node{ui::px(BUTTON_PADDING.x), ui::px(BUTTON_PADDING.y), ui::percent(100), ui::px(BUTTON_TEXT_SIZE)},
                                          ui::PassThrough{},
                                          ui::Text{std::string(caption), std::filesystem::path(SCREEN_FONT), BUTTON_TEXT_SIZE, WHITE});
        commands.set_parent(label, button);
    }
}

}  // namespace

void setup_root_ui(ecs::Commands commands) {
    const auto root = commands.spawn(ui::Node{ui::px(0), ui::px(0), ui::percent(100), ui::percent(100)}, ui::PassThrough{});
    spawn_text(commands, root, {0}, TextBlock{"TARNWICK", 56, WHITE});
    spawn_text(commands, root, {1}, TextBlock{"Import the maps, weapons and zombies from your own copy of the game", 20, SOFT});
    // Starts empty and so has no line nodes; the margin of 24 sets the status apart from the
    // heading.
    commands.insert(spawn_text(commands, root, {2, 24}, TextBlock{"", 24, WHITE}), Status{});
    // The last number is the wrapping width: 760 here and 900 for the list, less in a narrow
    // window.
    commands.insert(spawn_text(commands, root, {3}, TextBlock{"", 17, SOFT, 760}), Detail{});
    spawn_bar(commands, root, 4);
    spawn_buttons(commands, root, 5);
    commands.insert(spawn_text(commands, root, {6, 16}, TextBlock{"", 15, WARM, 900}), Failures{});
}

}  // namespace setup
