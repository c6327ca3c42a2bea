// rays/rays.json: the look of every ray by key, read once per match.
#include "combat/beams.hpp"
#include "engine/core/files.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"

// Must stand before the first use of the codec in parse_rays, as the language requires of a
// specialisation. The two nullable entries are the optional members of RayDef.
template <>
struct json::Codec<beams::RayDef> : json::RecordCodec<beams::RayDef> {
    using R = beams::RayDef;
    static constexpr std::string_view name = "RayDef";
    static constexpr auto fields =
        std::make_tuple(field("life", &R::life), nullable("freezer_life", &R::freezer_life), field("width", &R::width),
                        field("width_curve", &R::width_curve), nullable("texture", &R::texture));
};

namespace beams {

std::optional<std::map<std::string, RayDef>> parse_rays(std::string_view text) {
    auto rays = json::read_text<std::map<std::string, RayDef>>(text);
    if (!rays) return std::nullopt;
    return std::move(rays).value();
}

// An unreadable file and a bad text give the same empty result, so callers cannot tell them apart.
std::optional<std::map<std::string, RayDef>> read_rays(const std::filesystem::path& data_dir) {
    const auto text = core::read_export_file(data_dir, data_dir / RAYS_FILE);
    if (!text) return std::nullopt;
    return parse_rays(*text);
}

void load_rays(ecs::Res<paths::DataDir> data_dir, ecs::Commands commands) {
    // Rays is inserted even when reading fails, as an empty map. spawn_beams then finds no key and
    // spawns nothing.
    scene::insert_scene_resource(commands, Rays{read_rays(data_dir->path).value_or(std::map<std::string, RayDef>{})});
}

}  // namespace beams
