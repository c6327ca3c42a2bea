// The floating name tags over the bots' heads, placed with the player's camera.
#include <algorithm>
#include <cmath>

#include "bots/tdm_bots_bodies.hpp"
#include "bots/tdm_bots_systems.hpp"
#include "shell/engine.hpp"

namespace tdm_bots {

namespace {

// Places each name tag over its bot as the player's camera sees it. For every tag update_name_tags
// asks name_tag_spot for a screen point and a text size; without a spot the tag is hidden.
// Otherwise the node is sized to its text and moved. The node's width and height double as the
// stored measurement, so text is measured again only when its size changes.
constexpr float REFERENCE_SHARE = 0.32f;  // of the viewport's height
constexpr float NEAREST = 0.1f;           // metres: nearer tags are sized as if this far

// Compares through read() first, so a tag that already has the wanted visibility is not written
// to.
void set_visibility(const ecs::Mut<ecs::Visibility>& visibility, ecs::Visibility wanted) {
    if (visibility.read() != wanted) *visibility = wanted;
}

}  // namespace

// Perspective scaling: the size halves when the distance doubles. With a viewport 1080 high, a 90
// degree field of view and 10 m, it is 345.6 / 20 = 17.28, so 17 if the limits allow it. Whole
// sizes also spare a new measurement for each small change in distance.
float name_tag_size(const TagCamera& camera, float distance) {
    const float reference = REFERENCE_SHARE * camera.viewport.y;
    const float size = reference / (std::tan(camera.projection.fov_y * 0.5f) * 2.0f * std::max(distance, NEAREST));
    return std::round(std::clamp(size, TAG_MIN_SIZE, TAG_MAX_SIZE));
}

std::optional<TagSpot> name_tag_spot(const TagCamera& camera, glm::vec3 bot_position, bool alive, Team team,
                                     const std::function<bool(glm::vec3, glm::vec3)>& clear_sight) {
    if (!alive) return std::nullopt;
    const glm::vec3 anchor = bot_position + glm::vec3(0.0f, TAG_ANCHOR_HEIGHT, 0.0f);
    const glm::vec3 eye = glm::vec3(camera.transform[3]);
    const float distance = glm::distance(anchor, eye);
    // Written negated so that a NaN distance is refused too. The range test comes before the sight
    // test, which costs a physics query.
    if (!(distance < TAG_RANGE)) return std::nullopt;
    // Only Red tags need a clear line from the eye; those of Blue show through walls.
    if (team == Team::Red && !clear_sight(eye, anchor)) return std::nullopt;
    const auto on_screen = render::world_to_viewport(camera.projection, camera.transform, camera.viewport, anchor);
    if (!on_screen) return std::nullopt;
    return TagSpot{*on_screen, name_tag_size(camera, distance)};
}

void update_name_tags(ecs::Option<ecs::Res<window::WindowSize>> window, ecs::Res<physics::PhysicsWorld> physics,
                      ecs::Query<const render::PerspectiveProjection&, const ecs::GlobalTransform&, ecs::With<camera::PlayerCamera>> cameras,
                      ecs::Query<const ecs::GlobalTransform&, const BotVitals&> bots,
                      ecs::Query<const NameTag&, ui::Node&, ui::Text&, ecs::Visibility&> tags,
                      ecs::Local<std::shared_ptr<ui::FontLibrary>> fonts) {
    // Without exactly one player camera the tags stay as they were last placed.
    if (cameras.count() != 1) return;
    const auto [projection, placed] = *cameras.begin();
    // The fallback viewport serves while there is no window or its size is zero.
    TagCamera camera{projection, placed.matrix, FALLBACK_VIEWPORT};
    if (window && window->width > 0 && window->height > 0)
        camera.viewport = glm::vec2(static_cast<float>(window->width), static_cast<float>(window->height));
    const auto clear_sight = [&physics](glm::vec3 from, glm::vec3 to) { return bot_line_of_sight(*physics, from, to); };

    for (auto [tag, node, text, visibility] : tags) {
        const auto bot = bots.get(tag.bot);
        const auto spot = bot ? name_tag_spot(camera, std::get<0>(*bot).translation(), std::get<1>(*bot).health > 0.0f,
                                              std::get<1>(*bot).team, clear_sight)
                              : std::nullopt;
        if (!spot) {
            set_visibility(visibility, ecs::Visibility::Hidden);
            continue;
        }
        // A width of zero or less marks a node that has not been measured yet, even if its text
        // size already matches.
        if (text.read().size != spot->size || node.read().width.value <= 0.0f) {
            text->size = spot->size;
            // Created at the first measurement and kept in the Local for later runs.
            if (!*fonts) *fonts = std::make_shared<ui::FontLibrary>();
            const glm::vec2 measured = ui::measure_text(**fonts, text.read());
            node->width = ui::px(measured.x);
            node->height = ui::px(measured.y);
        }
        // Read after the possible resize above, so the placement uses the new size. The tag is
        // centred on the anchor with its lower edge there: an 80 x 20 tag at (400, 300) gets left
        // 360 and top 280.
        const glm::vec2 size{node.read().width.value, node.read().height.value};
        const ui::Val left = ui::px(spot->anchor.x - size.x * 0.5f);
        const ui::Val top = ui::px(spot->anchor.y - size.y);
        if (node.read().left != left || node.read().top != top) {
            node->left = left;
            node->top = top;
        }
        // Inherited rather than forced visible, so a hidden parent still hides the tag.
        set_visibility(visibility, ecs::Visibility::Inherited);
    }
}

}  // namespace tdm_bots
