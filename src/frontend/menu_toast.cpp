// The toast: a short message at the bottom centre that disappears by itself.
#include "engine/ui/text.hpp"
#include "frontend/menu_scene.hpp"
#include "shell/engine.hpp"

namespace menu {
namespace {

constexpr float TOAST_TEXT_SIZE = 20.0f;
constexpr float TOAST_PADDING = 10.0f;
constexpr float TOAST_BOTTOM = 40.0f;
constexpr float TOAST_HEIGHT = TOAST_TEXT_SIZE * 1.25f + 2.0f * TOAST_PADDING;
constexpr glm::vec4 TOAST_BACKGROUND{0.0f, 0.0f, 0.0f, 0.7f};

}  // namespace

ecs::Entity spawn_toast_box(ecs::Commands& commands, std::string text) {
    // Nodes are placed from their parent's top-left corner: a holder of no height along the
    // window's bottom edge lets the toast hang above that edge whatever the window's size.
    const auto toast = commands.spawn(ui::Node{ui::px(0), ui::percent(100), ui::percent(100), ui::px(0)},
                                      ui::GlobalZIndex{TOAST_Z}, ui::PassThrough{});
    const auto box = commands.spawn(
        ui::Node{ui::percent(25), ui::px(-TOAST_BOTTOM - TOAST_HEIGHT), ui::percent(50), ui::px(TOAST_HEIGHT)},
        ui::BackgroundColor{TOAST_BACKGROUND}, ui::PassThrough{});
    commands.set_parent(box, toast);
    // The text hangs from the box's middle and moves left by half its width once measured.
    const auto middle = commands.spawn(ui::Node{ui::percent(50), ui::px(TOAST_PADDING), ui::px(0), ui::px(0)}, ui::PassThrough{});
    commands.set_parent(middle, box);
    const auto label = commands.spawn(ui::Node{}, ui::PassThrough{}, ToastText{},
                                      ui::Text{std::move(text), std::filesystem::path(MENU_FONT), TOAST_TEXT_SIZE, glm::vec4(1.0f)});
    commands.set_parent(label, middle);
    return toast;
}

ecs::Entity spawn_toast(ecs::Commands& commands, std::string text) {
    const auto toast = spawn_toast_box(commands, std::move(text));
    commands.insert(toast, Toast{});
    return toast;
}

void centre_toast_texts(ecs::Query<ui::Node&, const ui::Text&, ToastText&> texts,
                        ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts) {
    for (auto [node, text, toast] : texts) {
        if (toast.read().measured) continue;
        if (!*fonts) *fonts = std::make_shared<ui::FontLibrary>();
        const glm::vec2 size = ui::measure_text(**fonts, text);
        toast->measured = true;
        *node = ui::Node{ui::px(-size.x / 2.0f), ui::px(0), ui::px(size.x), ui::px(size.y)};
    }
}

}  // namespace menu
