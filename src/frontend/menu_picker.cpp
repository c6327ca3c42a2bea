// The plain map picker: plain UI nodes in a centred column, the maps as a wrapping grid of
// buttons; it scrolls when the column is taller than the window.
#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/ui/text.hpp"
#include "frontend/menu_scene.hpp"
#include "shell/engine.hpp"
#include "shell/export_files.hpp"
#include "shell/match_start.hpp"
#include "shell/scene.hpp"

namespace menu {
namespace {

constexpr glm::vec4 TEXT_WHITE{1.0f};
constexpr glm::vec4 MODE_COLOUR{0.7f, 0.75f, 0.85f, 1.0f};
constexpr glm::vec4 HELP_COLOUR{0.6f, 0.65f, 0.75f, 1.0f};
constexpr glm::vec4 LABEL_BACKGROUND{0.0f, 0.0f, 0.0f, 0.6f};
constexpr float LABEL_SIZE = 18.0f;
constexpr float LABEL_PADDING = 4.0f;
constexpr float BUTTON_TEXT_SIZE = 20.0f;
constexpr float DEFAULT_TEXT_SIZE = 16.0f;
constexpr std::string_view HELP =
    "In game: WASD move, Space jump, mouse aim/fire, right mouse zoom, R reload,\n"
    "1-9 weapons, V fly camera, F10 back to this menu";

// Order of the column's items.
enum : std::uint8_t { TITLE, MODE_LINE, NO_MAPS, GRID, BUTTONS, HELP_TEXT };

ui::Text menu_text(std::string value, float size, glm::vec4 colour) {
    return ui::Text{std::move(value), std::filesystem::path(MENU_FONT), size, colour};
}

// The node starts with an empty box; arrange_map_picker fills it in from the PickerItem, so the
// item's order and margin are all a caller has to choose.
ecs::Entity spawn_item(ecs::Commands& commands, ecs::Entity root, PickerItem item) {
    const auto entity = commands.spawn(ui::Node{}, item);
    commands.set_parent(entity, root);
    return entity;
}

// Texts that stand on the lobby's scene: a dark shadow keeps them readable over a light wall.
void spawn_text_item(ecs::Commands& commands, ecs::Entity root, PickerItem item, ui::Text text) {
    const auto entity = spawn_item(commands, root, item);
    text.shadow = ui::TextShadow{{2.0f, 2.0f}, {0.0f, 0.0f, 0.0f, 0.9f}};
    commands.insert(entity, std::move(text));
    commands.insert(entity, ui::PassThrough{});
}

// For display only: "old_town" is shown as "old town", while MapButton keeps the underscores
// because scene::start_match receives that name.
std::string spaced(std::string_view map) {
    std::string text(map);
    std::ranges::replace(text, '_', ' ');
    return text;
}

// The index must be the map's position in the list, since arrange_map_picker uses it to pick the
// button's cell from the grid plan. The button's position stays 0, 0 until then.
void spawn_map_button(ecs::Commands& commands, ecs::Entity grid, const std::filesystem::path& data_dir,
                      const assets::AssetServer& server, std::size_t index, const std::string& map) {
    const auto button = commands.spawn(ui::Node{ui::px(0), ui::px(0), ui::px(MAP_BUTTON_SIZE.x), ui::px(MAP_BUTTON_SIZE.y)},
                                       ui::BackgroundColor{BUTTON_REST}, ui::Interaction::None, MapButton{map},
                                       PickerCell{index});
    commands.set_parent(button, grid);
    // The preview is looked up under the unspaced map name. Without that file the button gets no
    // image and shows its plain background and label.
    const std::string preview = "previews/" + map + ".png";
    if (export_files::file_exists(data_dir / preview))
        commands.insert(button, ui::ImageNode{server.load<assets::Image>(preview)});
    // The label sits at the button's bottom, across its width.
    const float label_height = LABEL_SIZE * 1.25f + 2.0f * LABEL_PADDING;
    // The label is 18 * 1.25 + 2 * 4 = 30.5 pixels high, so it starts 109.5 pixels down the
    // 140-pixel button.
    const auto label = commands.spawn(
        ui::Node{ui::px(0), ui::px(MAP_BUTTON_SIZE.y - label_height), ui::percent(100), ui::px(label_height)},
        ui::BackgroundColor{LABEL_BACKGROUND}, ui::PassThrough{});
    commands.set_parent(label, button);
    const auto text = commands.spawn(ui::Node{ui::px(LABEL_PADDING), ui::px(LABEL_PADDING), ui::px(0), ui::px(0)},
                                     ui::PassThrough{}, menu_text(spaced(map), LABEL_SIZE, TEXT_WHITE));
    commands.set_parent(text, label);
}

// The marker's type decides which branch of plain_menu_buttons answers the press; the index
// decides the button's slot in the row, counted from 0 without gaps.
template <class Marker>
void spawn_row_button(ecs::Commands& commands, ecs::Entity row, std::size_t index, std::string_view caption, Marker marker) {
    const auto button = commands.spawn(ui::Node{ui::px(0), ui::px(0), ui::px(ROW_BUTTON_SIZE.x), ui::px(ROW_BUTTON_SIZE.y)},
                                       ui::BackgroundColor{BUTTON_REST}, ui::Interaction::None, marker,
                                       PickerRowButton{index});
    commands.set_parent(button, row);
    // The caption has no position yet because its width is unknown until the font is loaded;
    // PickerCaption makes arrange_map_picker measure and centre it.
    const auto text = commands.spawn(ui::Node{ui::px(0), ui::px(0), ui::px(0), ui::px(0)}, ui::PassThrough{},
                                     menu_text(std::string(caption), BUTTON_TEXT_SIZE, TEXT_WHITE), PickerCaption{});
    commands.set_parent(text, button);
}

// Team fight is tested first, so it wins if both flags are set.
std::string_view mode_line(bool sandbox, bool team_fight) {
    if (team_fight) return "Team Fight - pick a map";
    if (sandbox) return "Sandbox - pick a map";
    return "Campaign - pick a map";
}

}  // namespace

// Spawns the whole tree under one root carrying MapPicker, so despawning that root removes the
// picker. Nothing is laid out here: the tree only holds orders, margins and indices, and
// arrange_map_picker turns them into boxes.
void open_map_picker(ecs::Commands& commands, const std::filesystem::path& data_dir,
                     const assets::AssetServer& server, bool overlay, bool sandbox, bool team_fight) {
    const auto maps = mode_select::list_maps(data_dir.string());
    // The root remembers the mode for the later map click. Its backdrop is 80% black over the
    // lobby layout and fully transparent when the picker is the main menu.
    const auto root = commands.spawn(MapPicker{sandbox, team_fight},
                                     ui::Node{ui::px(0), ui::px(0), ui::percent(100), ui::percent(100)},
                                     ui::GlobalZIndex{PICKER_Z},
                                     ui::BackgroundColor{glm::vec4(0.0f, 0.0f, 0.0f, overlay ? 0.8f : 0.0f)});
    spawn_text_item(commands, root, {TITLE}, menu_text("TARNWICK", 56.0f, TEXT_WHITE));
    spawn_text_item(commands, root, {MODE_LINE}, menu_text(std::string(mode_line(sandbox, team_fight)), 22.0f, MODE_COLOUR));
    // The item exists only for an empty list; the column is sorted by order, so a missing number
    // leaves no hole.
    if (maps.empty()) spawn_text_item(commands, root, {NO_MAPS}, menu_text("No maps imported yet.", DEFAULT_TEXT_SIZE, TEXT_WHITE));
    const auto grid = spawn_item(commands, root, {GRID, 20.0f});
    commands.insert(grid, ui::PassThrough{});
    for (std::size_t i = 0; i < maps.size(); ++i) spawn_map_button(commands, grid, data_dir, server, i, maps[i]);
    const auto row = spawn_item(commands, root, {BUTTONS, 30.0f});
    commands.insert(row, ui::PassThrough{});
    // The row's width is worked out from the number of buttons spawned here, so adding or removing
    // one needs no change to the layout code.
    if (overlay) {
        spawn_row_button(commands, row, 0, "Back", CloseButton{});
    } else {
        spawn_row_button(commands, row, 0, "Import game files", SetupButton{});
        spawn_row_button(commands, row, 1, "Quit", QuitButton{});
    }
    spawn_text_item(commands, root, {HELP_TEXT, 30.0f}, menu_text(std::string(HELP), DEFAULT_TEXT_SIZE, HELP_COLOUR));
}

// Pure layout arithmetic without ECS access. Example: 6 maps in a 1280-pixel window give a width
// of 900 and 4 buttons per row, so 2 rows and a height of 2 * 140 + 10 = 290. The full row is 830
// wide and starts at 35; the last row holds 2 buttons, is 410 wide and starts at 245.
GridPlan plan_map_grid(std::size_t maps, float window_width) {
    // The width is capped at GRID_MAX_WIDTH but never drops below one button, so a very narrow
    // window still gets a single column.
    const float width = std::min(GRID_MAX_WIDTH, std::max(window_width, MAP_BUTTON_SIZE.x));
    // n buttons need only n - 1 gaps, hence the extra gap added to the width before dividing: (900
    // + 10) / 210 = 4.33, cut to 4.
    const auto per_row = std::max<std::size_t>(
        1, static_cast<std::size_t>((width + PICKER_GAP) / (MAP_BUTTON_SIZE.x + PICKER_GAP)));
    GridPlan plan;
    // Division rounded up. No maps give 0 rows, and the test for 0 below keeps the unsigned rows -
    // 1 from wrapping round to a huge height.
    const std::size_t rows = (maps + per_row - 1) / per_row;
    plan.size = {width, rows == 0 ? 0.0f : rows * MAP_BUTTON_SIZE.y + (rows - 1) * PICKER_GAP};
    for (std::size_t i = 0; i < maps; ++i) {
        const std::size_t row = i / per_row;
        // The last row may be short; it holds at least one button because map i lies in it, so
        // in_row - 1 cannot wrap.
        const std::size_t in_row = std::min(per_row, maps - row * per_row);
        const float row_width = in_row * MAP_BUTTON_SIZE.x + (in_row - 1) * PICKER_GAP;
        const float left = (width - row_width) / 2.0f;
        plan.cells.push_back({{left + (i % per_row) * (MAP_BUTTON_SIZE.x + PICKER_GAP),
                               row * (MAP_BUTTON_SIZE.y + PICKER_GAP)},
                              MAP_BUTTON_SIZE});
    }
    return plan;
}

// Two passes: the first sums the height needed for centring, the second hands out positions.
// Example: items 50 and 100 high, the second with margin 20, in a 600-pixel window: the height is
// 50 + 10 + 20 + 100 = 180, the first top is 210 and the second is 210 + 50 + 30 = 290.
std::pair<std::vector<PixelBox>, float> plan_picker_column(std::span<const PickerItem> items, glm::vec2 window,
                                                           float scroll) {
    float height = 0.0f;
    for (std::size_t i = 0; i < items.size(); ++i) height += items[i].size.y + items[i].margin_top + (i > 0 ? PICKER_GAP : 0.0f);
    // A column taller than the window starts at 0 instead of a negative centred position;
    // otherwise its upper part could not be reached, as scroll only moves it further up.
    float top = std::max((window.y - height) / 2.0f, 0.0f) - scroll;
    std::vector<PixelBox> boxes;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The spacing rule must match the height sum above, or the centring drifts: the first item
        // gets its margin but no gap.
        top += items[i].margin_top + (i > 0 ? PICKER_GAP : 0.0f);
        boxes.push_back({{(window.x - items[i].size.x) / 2.0f, top}, items[i].size});
        top += items[i].size.y;
    }
    return {boxes, height};
}

// A 900-pixel column in a 720-pixel window can scroll by 180; one that fits gives 0, which pins
// the scroll at the top.
float max_picker_scroll(float column_height, float window_height) { return std::max(column_height - window_height, 0.0f); }

// Runs as an Update system, so window size changes and wheel movement are picked up without
// events. It measures new texts, plans the column, clamps the scroll, then writes node boxes
// through set_if_neq so that unchanged ones are left alone.
void arrange_map_picker(ecs::Res<window::WindowSize> window, ecs::Res<window::MouseWheel> wheel,
                        ecs::Query<MapPicker&> pickers, ecs::Query<PickerItem&, ui::Node&, const ui::Text*> items,
                        ecs::Query<const PickerCell&, ui::Node&, const MapButton&> cells,
                        ecs::Query<const PickerRowButton&, ui::Node&> row_buttons,
                        ecs::Query<ui::Node&, const ui::Text&, PickerCaption&> captions,
                        ecs::Res<launch::LaunchOptions> options, ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts) {
    for (auto [state] : pickers) {
        // Created only once a picker exists, then kept in the system's local state for later runs.
        if (!*fonts) *fonts = std::make_shared<ui::FontLibrary>();
        const glm::vec2 size{static_cast<float>(window->width), static_cast<float>(window->height)};
        const GridPlan grid = plan_map_grid(cells.count(), size.x);
        // The column's items by order, the texts measured; the row's captions centred in their buttons.
        std::vector<std::pair<PickerItem, ecs::Mut<ui::Node>>> column;
        for (auto [node, text, caption] : captions) {
            // A caption's text is not altered after spawning, so one measurement is enough.
            if (caption.read().measured) continue;
            const glm::vec2 measured = ui::measure_text(**fonts, text);
            caption->measured = true;
            // A caption measured 80 pixels wide in the 200-pixel button gets a left of 60.
            node->left = ui::px((ROW_BUTTON_SIZE.x - measured.x) / 2.0f);
            node->top = ui::px((ROW_BUTTON_SIZE.y - measured.y) / 2.0f);
        }
        for (auto [item, node, text] : items) {
            // Texts are measured once; their size stays in the item.
            if (text && item.read().size == glm::vec2(0.0f)) item->size = ui::measure_text(**fonts, *text);
            // Works on a copy: the sizes of the grid and the button row depend on the window and
            // the button count, so they are worked out afresh instead of being stored in the item.
            PickerItem placed = item.read();
            // An item without text that is not the grid must be the button row. Two buttons make
            // it 2 * 210 - 10 = 410 wide.
            if (placed.order == GRID) placed.size = grid.size;
            else if (!text) placed.size = {row_buttons.count() * (ROW_BUTTON_SIZE.x + PICKER_GAP) - PICKER_GAP, ROW_BUTTON_SIZE.y};
            column.emplace_back(placed, node);
        }
        // The query's order is not relied on; the PickerItem order alone decides what stands above
        // what.
        std::ranges::sort(column, {}, [](const auto& entry) { return entry.first.order; });
        std::vector<PickerItem> sizes;
        for (const auto& entry : column) sizes.push_back(entry.first);
        // The height does not depend on the scroll, so a first plan at scroll 0 supplies the
        // limit; the boxes are planned again below once the scroll is known.
        auto [boxes, height] = plan_picker_column(sizes, size, 0.0f);
        const float limit = max_picker_scroll(height, size.y);
        // A positive wheel value lowers the scroll and so moves the column down. Clamping on each
        // run also pulls the scroll back when the window grows: at scroll 30, one step up gives 30
        // - 60, clamped to 0.
        const float scrolled = std::clamp(state.read().scroll - PICKER_WHEEL_STEP * wheel->y, 0.0f, limit);
        if (scrolled != state.read().scroll) state->scroll = scrolled;
        boxes = plan_picker_column(sizes, size, scrolled).first;
        // Cell positions are relative to the grid, so a scroll leaves them unchanged; this flag
        // still gets the buttons' new window positions traced. The |= matters, as it evaluates
        // set_if_neq for each item where a short-circuiting || would stop writing after the first
        // move.
        bool column_moved = false;
        for (std::size_t i = 0; i < column.size(); ++i)
            column_moved |= ecs::set_if_neq(column[i].second, ui::Node{ui::px(boxes[i].position.x), ui::px(boxes[i].position.y),
                                                       ui::px(boxes[i].size.x), ui::px(boxes[i].size.y)});
        // The grid's window position is needed only to turn cell positions into the window pixels
        // of the trace.
        const auto grid_item = std::ranges::find(column, GRID, [](const auto& entry) { return entry.first.order; });
        const glm::vec2 grid_corner = grid_item == column.end() ? glm::vec2(0.0f) : boxes[grid_item - column.begin()].position;
        for (auto [cell, node, button] : cells) {
            // Guards the lookup below. The plan has as many cells as there are map buttons, so the
            // indices 0 to count - 1 given by open_map_picker all fit.
            if (cell.index >= grid.cells.size()) continue;
            const PixelBox& box = grid.cells[cell.index];
            const bool moved = ecs::set_if_neq(node, ui::Node{ui::px(box.position.x), ui::px(box.position.y),
                                                              ui::px(MAP_BUTTON_SIZE.x), ui::px(MAP_BUTTON_SIZE.y)});
            if (!moved && !column_moved) continue;
            if (options->trace) {
                const glm::vec2 at = grid_corner + box.position;
                quill::log::info("map picker button {} [{}, {}]-[{}, {}]", button.map, at.x, at.y, at.x + box.size.x,
                                 at.y + box.size.y);
            }
        }
        // Positions are relative to the row: button 0 starts at 0, button 1 at 210.
        for (auto [button, node] : row_buttons)
            ecs::set_if_neq(node, ui::Node{ui::px(button.index * (ROW_BUTTON_SIZE.x + PICKER_GAP)), ui::px(0),
                                           ui::px(ROW_BUTTON_SIZE.x), ui::px(ROW_BUTTON_SIZE.y)});
        return;  // one picker at a time
    }
}

// The Changed filter makes a button act when its interaction turns to Pressed, not on each frame
// it is held. The marker pointers are null where the component is absent, which is how one query
// serves all four kinds of button. They are handled in a fixed order: Back, map, Quit, setup.
void plain_menu_buttons(
    ecs::Query<const ui::Interaction&, ecs::Changed<ui::Interaction>, const MapButton*, const SetupButton*,
               const QuitButton*, const CloseButton*>
        buttons,
    ecs::Query<ecs::Entity, const MapPicker&> pickers, ecs::Res<launch::LaunchOptions> options,
    ecs::MessageWriter<app::AppExit> exits, ecs::Commands commands) {
    bool close = false;
    for (auto [interaction, map, setup, quit, back] : buttons)
        if (interaction == ui::Interaction::Pressed && back) close = true;
    // Removes the root with its children, so buttons, labels and captions go along with it.
    if (close)
        for (auto [entity, picker] : pickers) commands.despawn_recursive(entity);
    // Takes the mode from the first picker found. Without a picker the defaults stand, which means
    // neither sandbox nor team fight.
    MapPicker kind;
    for (auto [entity, picker] : pickers) {
        kind = picker;
        break;
    }
    // Only a team fight passes a mode key; campaign and sandbox pass none and differ by the
    // sandbox flag.
    for (auto [interaction, map, setup, quit, back] : buttons)
        if (interaction == ui::Interaction::Pressed && map)
            scene::start_match(*options, map->map, kind.sandbox, kind.team_fight ? std::optional<std::string>("teamfight") : std::nullopt);
    for (auto [interaction, map, setup, quit, back] : buttons)
        if (interaction == ui::Interaction::Pressed && quit) exits.write(app::AppExit{0});
    // A single scene request is enough, so the loop ends at the first pressed setup button.
    for (auto [interaction, map, setup, quit, back] : buttons) {
        if (interaction != ui::Interaction::Pressed || !setup) continue;
        scene::request_scene(scene::SceneRequest::Setup{});
        return;
    }
}

void plain_button_colors(
    ecs::Query<const ui::Interaction&, ui::BackgroundColor&, ecs::Changed<ui::Interaction>, const MapButton*,
               const SetupButton*, const QuitButton*, const CloseButton*>
        buttons) {
    for (auto [interaction, background, map, setup, quit, back] : buttons) {
        // The marker pointers are optional, so the query also matches interactive nodes outside
        // the picker; skipping those leaves their backgrounds as they are.
        if (!map && !setup && !quit && !back) continue;
        // Hovered and pressed look the same; only a return to None restores the resting colour.
        background->srgb = interaction == ui::Interaction::None ? BUTTON_REST : BUTTON_HOVER;
    }
}

}  // namespace menu
