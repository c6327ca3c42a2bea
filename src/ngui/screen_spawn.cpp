/*
 * Loads a screen's files and queues one entity that carries everything as an NguiScreen. The node,
 * atlas and font files are read first, and a failure in any of them returns before an image is
 * requested or a command queued. Strings and filters are optional and fall back to empty. Images
 * are then requested through load_ngui_image, and the finished screen is moved onto the entity for
 * the layout pass to fill in.
 */
#include <utility>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/ui.hpp"
#include "ngui/screen.hpp"
#include "shell/engine.hpp"

namespace ngui {
namespace {

constexpr std::string_view INPUT_BLOCKER = "InputBlocker";

// The file's records, or none when it is unreadable or does not parse.
template <class T>
std::optional<T> read_records(const std::filesystem::path& data_dir, const std::filesystem::path& path,
                              core::Result<T> (*parse)(std::string_view)) {
    // An unreadable file and a parse error both end as nullopt, and the parser's error is dropped
    // here. The caller decides whether that stops the screen or means an empty default.
    const auto text = core::read_export_file(data_dir, path);
    if (!text) return std::nullopt;
    auto records = parse(*text);
    if (!records) return std::nullopt;
    return std::move(records).value();
}

// Leaves every field at its default, so the sampling of these images follows SamplerDescriptor's
// own defaults.
assets::SamplerDescriptor point_sampler() { return assets::SamplerDescriptor{}; }

// Atlases and fonts alike: each record's png starts loading beside the record.
template <class Record>
std::map<std::string, std::pair<ImageHandle, Record>> load_paged(const ImageLoading& loading,
                                                                 std::map<std::string, Record> records) {
    std::map<std::string, std::pair<ImageHandle, Record>> loaded;
    for (auto& [name, record] : records) {
        // The png name has to be used before the record is moved into the map on the next line.
        ImageHandle image = load_ngui_image(loading, record.png);
        loaded.emplace(name, std::pair{std::move(image), std::move(record)});
    }
    return loaded;
}

auto load_screen_atlases(const ImageLoading& loading, Atlases atlases) { return load_paged(loading, std::move(atlases)); }
auto load_screen_fonts(const ImageLoading& loading, Fonts fonts) { return load_paged(loading, std::move(fonts)); }

std::map<std::string, ImageHandle> load_screen_textures(const ImageLoading& loading, const std::vector<NodeDef>& nodes) {
    std::map<std::string, ImageHandle> loaded;
    // Nodes that share a png share one map entry; each of them requests the image and the last
    // handle stays.
    for (const NodeDef& node : nodes)
        if (node.texture && node.texture->png) loaded[*node.texture->png] = load_ngui_image(loading, *node.texture->png);
    return loaded;
}

// Each blocker starts with an override of false, which wins over the file's active state. If nodes
// 3 and 7 have the name, the result is {3: false, 7: false}; the match is on the whole name.
std::map<std::size_t, bool> collect_hidden_blockers(const std::vector<NodeDef>& nodes) {
    std::map<std::size_t, bool> hidden;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == INPUT_BLOCKER) hidden.emplace(i, false);
    return hidden;
}

}  // namespace

ImageHandle load_ngui_image(const ImageLoading& loading, std::string_view png) {
    const std::string path = loading.asset_folder + "/" + std::string(png);
    // Filters are keyed by the png name as the record gives it, not by the joined path. A png
    // without an entry loads with the server's default settings.
    const auto filter = loading.filters.find(std::string(png));
    if (filter != loading.filters.end() && filter->second == TextureFilter::Point)
        return loading.server->load_with_settings<assets::Image>(path, assets::ImageLoaderSettings{.sampler = point_sampler()});
    return loading.server->load<assets::Image>(path);
}

std::optional<ecs::Entity> spawn_ngui_screen(ecs::Commands& commands, const assets::AssetServer& server,
                                             const std::filesystem::path& data_dir, std::string_view screen) {
    const std::filesystem::path folder = data_dir / "ui" / screen;
    auto nodes = read_records(data_dir, folder / "ui.json", parse_screen_nodes);
    if (!nodes) return std::nullopt;
    auto atlases = read_records(data_dir, folder / "atlases.json", parse_atlases);
    if (!atlases) return std::nullopt;
    auto fonts = read_records(data_dir, folder / "fonts.json", parse_fonts);
    if (!fonts) return std::nullopt;

    NguiScreen loaded;
    // The strings lie outside the screen's folder, so screens read the same file.
    loaded.strings = read_records(data_dir, data_dir / "ui/strings_en-gb.json", parse_strings).value_or(Strings{});
    const ImageLoading loading{"ui/" + std::string(screen),
                               read_records(data_dir, folder / "filters.json", parse_filters).value_or(Filters{}), &server};
    loaded.atlases = load_screen_atlases(loading, std::move(*atlases));
    loaded.fonts = load_screen_fonts(loading, std::move(*fonts));
    // Textures, hidden blockers and slot counts are all taken from the nodes before these are
    // moved into the screen below.
    loaded.textures = load_screen_textures(loading, *nodes);
    loaded.active_overrides = collect_hidden_blockers(*nodes);
    // The layout pass spawns the UI entity of each node that draws; until then every slot is empty.
    loaded.widget_entities.resize(nodes->size());
    loaded.hit_entities.resize(nodes->size());
    loaded.nodes = std::move(*nodes);

    const ecs::Entity entity = commands.spawn(ecs::Name{"ngui " + std::string(screen)},
                                              ui::Node{.width = ui::percent(100), .height = ui::percent(100)},
                                              ui::PassThrough{});
    // Logged before the insert, because the move leaves `loaded` without a dependable node count.
    quill::log::info("ngui screen {}: {} nodes", screen, loaded.nodes.size());
    commands.insert(entity, std::move(loaded));
    return entity;
}

}  // namespace ngui
