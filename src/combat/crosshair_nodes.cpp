// The crosshair's UI nodes: the root and centre once per match, the parts per weapon and frame.
#include <algorithm>

#include "combat/crosshair.hpp"
#include "combat/particles_options.hpp"
#include "engine/core/log.hpp"
#include "shell/engine.hpp"

namespace weapons {

// Builds the crosshair as UI nodes and lays them out around a centre node. Each update takes the
// current weapon slot, rebuilds the centre's children if the weapon id differs from the one last
// shown, then turns the slot's spread into a gap and writes a box for every part. The loaded file
// and the shown id persist in the system's local state between updates.
float spread_gap(float spread) { return std::min(GAP_PER_BLOOM * spread, MAX_GAP); }

// Works with y up from the centre and flips y only in the result. A "left" part with offset 4,
// size 10x2, gap 6 and scale 2 has its centre at x = -15, giving left -40, top -2, 20 wide and 4
// high; its mirrored copy starts at 20.
glm::vec4 part_box(const CrosshairSprite& sprite, float gap, float scale) {
    const glm::vec2 size = sprite.size;
    // Half the size is added so that offset plus gap measures to the part's inner edge, not its
    // middle.
    const float side = -(sprite.offset.x + gap + size.x / 2.0f);
    const float above = sprite.offset.y + gap + size.y / 2.0f;
    // A part with another name stays at the centre and ignores offset and gap.
    glm::vec2 centre{0.0f};
    if (sprite.part == "left") centre = {side, 0.0f};
    else if (sprite.part == "leftUp") centre = {side, above};
    else if (sprite.part == "leftDown") centre = {side, -above};
    else if (sprite.part == "up") centre = {0.0f, above};
    else if (sprite.part == "down") centre = {0.0f, -above};
    if (sprite.mirrored) centre.x = -centre.x;
    const float w = size.x * scale, h = size.y * scale;
    return {centre.x * scale - w / 2.0f, -centre.y * scale - h / 2.0f, w, h};
}

float crosshair_scale(const window::WindowSize* window) {
    // A height of 0 would otherwise shrink every part to nothing.
    if (!window || window->height == 0) return 1.0f;
    return static_cast<float>(window->height) / REFERENCE_HEIGHT;
}

void spawn_crosshair_root(ecs::Commands commands) {
    const auto root = commands.spawn(ecs::Name{"crosshair"}, Crosshair{},
                                     ui::Node{.left = ui::px(0), .top = ui::px(0), .width = ui::percent(100), .height = ui::percent(100)},
                                     ui::PassThrough{}, ui::GlobalZIndex{CROSSHAIR_Z}, ecs::Visibility::Inherited);
    // With no size and 50% on both axes, its origin is the middle of the window at any window
    // size, which is what part_box's coordinates are relative to.
    const auto centre = commands.spawn(ecs::Name{"crosshair centre"}, CrosshairCenter{},
                                       ui::Node{.left = ui::percent(50), .top = ui::percent(50), .width = ui::px(0), .height = ui::px(0)},
                                       ui::PassThrough{}, ecs::Visibility::Inherited);
    commands.set_parent(centre, root);
}

namespace {

void rebuild_parts(ecs::Commands& commands, ecs::Entity centre, const ecs::Children* children, const CrosshairFile& file,
                   std::string_view weapon_id, const assets::AssetServer& server) {
    if (children)
        for (const ecs::Entity child : children->entities) commands.despawn_recursive(child);
    for (const CrosshairNode& node : crosshair_nodes(file, weapon_id)) {
        ui::ImageNode image{.image = server.load<assets::Image>(node.image), .flip_x = node.flip_x, .flip_y = node.flip_y};
        // The node starts blank; update_crosshair finds it by its CrosshairSprite and fills in the
        // box.
        const auto part = commands.spawn(ecs::Name{"crosshair " + node.sprite.part}, node.sprite, ui::Node{}, std::move(image),
                                         ui::PassThrough{}, ecs::Visibility::Inherited);
        commands.set_parent(part, centre);
    }
}

}  // namespace

void update_crosshair(ecs::Res<ActiveLoadout> loadout, ecs::Res<paths::DataDir> data_dir, ecs::Res<assets::AssetServer> server,
                      ecs::Res<particles::ParticleOptions> options, ecs::Option<ecs::Res<window::WindowSize>> window,
                      CrosshairCenters centres, ecs::Query<const CrosshairSprite&, ui::Node&> parts, ecs::Local<CrosshairState> state,
                      ecs::Commands commands) {
    const WeaponSlot* slot = loadout->current_slot();
    if (!slot) return;
    // An empty result is kept too, so a failed read is not retried on later frames.
    if (!state->file) state->file = read_crosshairs(data_dir->path);
    const float scale = crosshair_scale(window ? &*window : nullptr);
    const auto centre = centres.single();
    if (!centre) return;
    if (state->shown != slot->id) {
        // Recorded only once a centre exists, so a missing centre leaves the rebuild pending.
        state->shown = slot->id;
        rebuild_parts(commands, std::get<0>(*centre), std::get<1>(*centre), *state->file, slot->id, *server);
    }
    // Bloom 2 gives a gap of 12; from 5 on it stays at 30.
    const float gap = spread_gap(slot->spread);
    for (auto [sprite, node] : parts) {
        const glm::vec4 box = part_box(sprite, gap, scale);
        ecs::set_if_neq(node, ui::Node{ui::px(box.x), ui::px(box.y), ui::px(box.z), ui::px(box.w)});
        if (options->trace_fx)
            quill::log::debug("crosshair {} {}: centre {:.0f},{:.0f} size {:.0f}x{:.0f}", sprite.part, sprite.mirrored,
                              box.x + box.z / 2.0f, box.y + box.w / 2.0f, box.z, box.w);
    }
}

}  // namespace weapons
