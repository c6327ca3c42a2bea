#pragma once
// A loaded screen: one entity carrying the screen's records and what code put over them; the
// layout pass gives each drawn node its UI entity (widget_entities, empty at the spawn).
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/assets/image.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/commands.hpp"
#include "ngui/ngui.hpp"
#include "shell/engine.hpp"

namespace ngui {

using ImageHandle = assets::Handle<assets::Image>;

struct LabelCacheEntry {
    std::string text;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What a node's sprite was found as in its atlas.
struct SpriteLookup {
    ImageHandle image;
    SpriteFrame frame;
};

struct NguiScreen {
    std::vector<NodeDef> nodes;
    std::vector<std::optional<ecs::Entity>> widget_entities;
    std::vector<std::optional<ecs::Entity>> hit_entities;
    std::map<std::string, std::pair<ImageHandle, AtlasDef>> atlases;
    std::map<std::string, std::pair<ImageHandle, FontDef>> fonts;
    std::map<std::string, ImageHandle> textures;
    Strings strings;
    std::map<std::size_t, bool> active_overrides;
    std::map<std::size_t, std::string> text_overrides;
    std::map<std::size_t, ImageHandle> image_overrides;
    std::map<std::size_t, glm::vec2> size_overrides;
    std::map<std::size_t, glm::vec2> offset_overrides;
    std::map<std::size_t, float> slider_values;
    std::map<std::size_t, float> fill_overrides;
    std::set<std::size_t> recolored;
    std::set<std::size_t> resprited;
    std::map<std::size_t, LabelCacheEntry> label_cache;
    // By node: its sprite as the layout found it, kept until set_sprite names another.
    std::vector<std::optional<SpriteLookup>> sprite_lookups;
    glm::vec2 last_window_size{0.0f};
    bool dirty = true;
};

// How every png of one screen loads: from "ui/<screen>/", point-sampled when filters.json says so.
struct ImageLoading {
    std::string asset_folder;
    Filters filters;
    const assets::AssetServer* server = nullptr;
};

ImageHandle load_ngui_image(const ImageLoading& loading, std::string_view png);

// Reads ui/<screen>/ and queues the screen entity and its node entities; none (and no message)
// when ui.json, atlases.json or fonts.json is missing or bad. Logs "ngui screen {}: {} nodes".
std::optional<ecs::Entity> spawn_ngui_screen(ecs::Commands& commands,
                                                    const assets::AssetServer& server,
                                                    const std::filesystem::path& data_dir, std::string_view screen);

}  // namespace ngui
