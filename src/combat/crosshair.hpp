#pragma once
// Crosshairs: the parts of the current weapon's crosshair (ui/crosshairs/crosshairs.json and its
// images) as UI image nodes around the screen centre, moving apart with the weapon's bloom and
// scaled with the window's height. `spawn_crosshair_root` makes the root and its zero-sized centre
// once per match; `update_crosshair` rebuilds the parts when the weapon changes and places them
// every frame.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "combat/weapons.hpp"
#include "engine/ui/ui.hpp"
#include "engine/window/window.hpp"
#include "shell/engine.hpp"
#include "shell/paths.hpp"

namespace particles {
struct ParticleOptions;  // particles_options.hpp
}

namespace weapons {

inline constexpr std::string_view CROSSHAIRS_FOLDER = "ui/crosshairs";
inline constexpr std::string_view CROSSHAIRS_FILE = "ui/crosshairs/crosshairs.json";
inline constexpr std::string_view DEFAULT_CROSSHAIR = "1";
inline constexpr float REFERENCE_HEIGHT = 768.0f;  // the parts' offsets and sizes are in px of a window this high
inline constexpr float GAP_PER_BLOOM = 6.0f;
inline constexpr float MAX_GAP = 30.0f;
inline constexpr int CROSSHAIR_Z = -1;  // under every layout screen

// One named part of a crosshair, in reference px.
struct CrosshairPart {
    std::string sprite;  // ui/crosshairs/{sprite}.png
    std::array<float, 2> offset{};
    std::array<float, 2> size{};
    bool operator==(const CrosshairPart&) const = default;
};

struct CrosshairFile {
    std::map<std::string, std::map<std::string, CrosshairPart>> crosshairs;  // by decimal key ("1")
    std::map<std::string, std::int32_t> weapons;  // weapon id to crosshair number
};

// The crosshairs of a crosshairs.json text, or none when it does not read. Never logs.
std::optional<CrosshairFile> parse_crosshairs(std::string_view text);
// The data directory's file; empty when it cannot be read or does not parse.
CrosshairFile read_crosshairs(const std::filesystem::path& data_dir);

// Markers of the root and the centre node.
struct Crosshair {};
struct CrosshairCenter {};

// On a drawn part; `mirrored` on the right-hand copy of a left-hand part.
struct CrosshairSprite {
    std::string part;
    glm::vec2 offset{0.0f};
    glm::vec2 size{0.0f};
    bool mirrored = false;
    bool operator==(const CrosshairSprite&) const = default;
};

// A part to spawn: what it is and how its image is flipped.
struct CrosshairNode {
    CrosshairSprite sprite;
    std::string image;  // asset path
    bool flip_x = false;
    bool flip_y = false;
    bool operator==(const CrosshairNode&) const = default;
};

// The part nodes of the weapon's crosshair: its own number's, else "1"'s; empty when neither exists.
std::vector<CrosshairNode> crosshair_nodes(const CrosshairFile& file, std::string_view weapon_id);

// The spread gap in reference px: 6 x bloom, at most 30.
float spread_gap(float spread);
// The part's box in window px relative to the centre node (y down): left, top, width, height.
glm::vec4 part_box(const CrosshairSprite& sprite, float gap, float scale);
// Window height / 768; 1 without a window.
float crosshair_scale(const window::WindowSize* window);

// The crosshairs file and the weapon shown, per match.
struct CrosshairState {
    std::optional<CrosshairFile> file;
    std::optional<std::string> shown;
};

void spawn_crosshair_root(ecs::Commands commands);

using CrosshairCenters = ecs::Query<ecs::Entity, const ecs::Children*, ecs::With<CrosshairCenter>>;

void update_crosshair(ecs::Res<ActiveLoadout> loadout, ecs::Res<paths::DataDir> data_dir,
                      ecs::Res<assets::AssetServer> server, ecs::Res<particles::ParticleOptions> options,
                      ecs::Option<ecs::Res<window::WindowSize>> window, CrosshairCenters centres,
                      ecs::Query<const CrosshairSprite&, ui::Node&> parts, ecs::Local<CrosshairState> state,
                      ecs::Commands commands);

}  // namespace weapons
