// info.json: its records, and reading it at a map start.
#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/core/text.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "world/map.hpp"
#include "world/map_gravity.hpp"

namespace map {
namespace {

// The file leaves the lightmap scale at 1 when it does not give one; the resource's empty
// value has 0, so the file is read into this variant of the record.
struct MapInfoFile : MapInfo {
    // Set in the constructor, so it stands before any field is read: a file with "lightmap_scale":
    // 0.5 ends at 0.5, one without the key at 1.
    MapInfoFile() { lightmap_scale = 1.0f; }
};

}  // namespace
}  // namespace map

namespace quill::json {

// These explicit specialisations have to be declared before parse_map_info makes the reader use
// them.
template <>
struct Codec<map::Marker> : RecordCodec<map::Marker> {
    using R = map::Marker;
    static constexpr std::string_view name = "Marker";
    static constexpr auto fields = std::make_tuple(required("name", &R::name), required("position", &R::position));
};

template <>
struct Codec<map::AmbientMode> : CodeCodec<map::AmbientMode, std::int32_t> {
    using enum map::AmbientMode;
    // Pairs the file's numbers with the enumerators. The codes have a gap: 2 has no entry, so it
    // belongs to the values that other stands for.
    static constexpr std::array codes{std::pair{Skybox, 0}, std::pair{Trilight, 1}, std::pair{Flat, 3}, std::pair{Custom, 4}};
    static constexpr map::AmbientMode other = Other;
};

template <>
struct Codec<map::FogMode> : CodeCodec<map::FogMode, std::uint32_t> {
    using enum map::FogMode;
    static constexpr std::array codes{std::pair{Linear, 1u}, std::pair{Exponential, 2u}, std::pair{ExponentialSquared, 3u}};
    // Unlike the neighbouring tables, this one has no separate unknown value: a fog code outside 1
    // to 3 is treated as Exponential.
    static constexpr map::FogMode other = Exponential;
};

template <>
struct Codec<map::LightType> : CodeCodec<map::LightType, std::uint32_t> {
    using enum map::LightType;
    // 0 is a real code here, a spot light, so it cannot double as "not given"; the light record
    // makes its type required.
    static constexpr std::array codes{std::pair{Spot, 0u}, std::pair{Directional, 1u}, std::pair{Point, 2u}};
    static constexpr map::LightType other = Other;
};

template <>
struct Codec<map::BakeMode> : CodeCodec<map::BakeMode, std::uint32_t> {
    using enum map::BakeMode;
    // The codes are 1, 2 and 4, so 0 and 3 fall under Other.
    static constexpr std::array codes{std::pair{Mixed, 1u}, std::pair{Baked, 2u}, std::pair{Realtime, 4u}};
    static constexpr map::BakeMode other = Other;
};

template <>
struct Codec<map::RenderSettings> : RecordCodec<map::RenderSettings> {
    using R = map::RenderSettings;
    static constexpr std::string_view name = "RenderSettings";
    // Only fog is a plain field; the other settings are nullable, so that a setting the file does
    // not give can be told apart from one given as zero.
    static constexpr auto fields = std::make_tuple(
        nullable("ambient_mode", &R::ambient_mode), nullable("ambient_sky", &R::ambient_sky),
        nullable("ambient_intensity", &R::ambient_intensity), field("fog", &R::fog),
        nullable("fog_color", &R::fog_color), nullable("fog_mode", &R::fog_mode), nullable("fog_start", &R::fog_start),
        nullable("fog_end", &R::fog_end), nullable("fog_density", &R::fog_density));
};

template <>
struct Codec<map::LightDef> : RecordCodec<map::LightDef> {
    using R = map::LightDef;
    static constexpr std::string_view name = "LightDef";
    // A light needs its name, type, colour, intensity and direction; position, range, spot angle
    // and baked may be left out.
    static constexpr auto fields = std::make_tuple(
        required("name", &R::name), required("type", &R::type), required("color", &R::color),
        required("intensity", &R::intensity), required("direction", &R::direction), field("position", &R::position),
        field("range", &R::range), nullable("spot_angle", &R::spot_angle), field("baked", &R::baked));
};

template <>
struct Codec<map::SkyboxDef> : RecordCodec<map::SkyboxDef> {
    using R = map::SkyboxDef;
    static constexpr std::string_view name = "SkyboxDef";
    static constexpr auto fields =
        std::make_tuple(required("png", &R::png), required("tint", &R::tint), field("rotation", &R::rotation));
};

// The members are the base record's; the field table names them through the file variant.
template <>
struct Codec<map::MapInfoFile> : RecordCodec<map::MapInfoFile> {
    using R = map::MapInfoFile;
    using B = map::MapInfo;
    static constexpr std::string_view name = "MapInfo";
    // A pointer to an inherited member has the base class's type, here MapInfo, so the record type
    // cannot be deduced from it. R and the member's type are therefore spelled out, and the
    // pointer converts to one of the file variant. A new field needs the same form.
    static constexpr auto fields = std::make_tuple(
        field<R, std::vector<map::Marker>>("markers", &B::markers), field<R, float>("lightmap_scale", &B::lightmap_scale),
        field<R, map::RenderSettings>("render", &B::render), field<R, std::vector<map::LightDef>>("lights", &B::lights),
        nullable<R, std::optional<map::SkyboxDef>>("skybox", &B::skybox));
};

}  // namespace quill::json

namespace map {

// Reads into the file variant to get its default scale, then moves only the base part out. The
// variant adds no members of its own, so nothing is lost by that.
core::Result<MapInfo> parse_map_info(std::string_view text) {
    auto file = json::read_text<MapInfoFile>(text);
    if (!file) return core::fail(file.error());
    return MapInfo(std::move(file).value());
}

// Stores the value on each call, so a map without a gravity of its own goes back to 9.81 and does
// not keep the previous map's value.
float apply_map_gravity(const std::filesystem::path& data_dir, std::string_view map) {
    const float gravity = map_gravity(data_dir, map);
    MAP_GRAVITY = gravity;
    // Logs only a value that differs noticeably from the default: 9.815 stays silent, 12 is
    // logged.
    if (std::abs(gravity - DEFAULT_GRAVITY) > 0.01f) quill::log::info("map gravity {:.2f} m/s^2", gravity);
    return gravity;
}

std::optional<MapInfo> read_map_info(const std::filesystem::path& data_dir, std::string_view map) {
    const auto path = data_path(data_dir, {"maps", map, "info.json"});
    // No message here, because data_path has already logged the refusal.
    if (!path) return std::nullopt;
    auto text = core::read_file(*path);
    // Turns badly encoded text into a failed read, so the branch below logs both cases in the same
    // form.
    if (text && !core::is_valid_utf8(*text)) text = core::fail("stream did not contain valid UTF-8");
    if (!text) {
        quill::log::error("{}: {} (did you export the map?)", path->string(), quill::log::shown(text.error()));
        return std::nullopt;
    }
    auto info = parse_map_info(*text);
    if (!info) {
        quill::log::error("{}: {}", path->string(), quill::log::shown(info.error()));
        return std::nullopt;
    }
    return std::move(info).value();
}

}  // namespace map
