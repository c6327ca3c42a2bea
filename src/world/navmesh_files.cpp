/*
 * Loads a map's navigation data from disk and hands it to the build step. The codecs describe how
 * links, the polygon file and collider records look in JSON; load_navmesh reads the polygon file,
 * then the colliders, and passes both with the map's gravity to build_navmesh. The two files weigh
 * differently: without usable polygons the result is an empty mesh, without usable colliders it is
 * a mesh with no trampoline handling.
 */
#include <glm/vec3.hpp>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/shown.hpp"
#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "world/map_gravity.hpp"
#include "world/map_paths.hpp"
#include "world/navmesh.hpp"

// A link is written as [neighbour, [ax, ay, az], [bx, by, bz]], nothing else.
template <>
struct json::Codec<navmesh::NavLink> {
    static core::Result<navmesh::NavLink> read(const Value& value) {
        constexpr std::string_view expected = "a link [neighbour, a, b]";
        if (value.kind != Kind::Array) return invalid_type(value, expected);
        // The length is settled first because the reads below index items 0 to 2 directly.
        if (value.items.size() != 3) return invalid_length(value, value.items.size(), expected);
        auto neighbour = json::read<std::uint32_t>(value.items[0]);
        if (!neighbour) return core::fail(neighbour.error());
        auto a = json::read<glm::vec3>(value.items[1]);
        if (!a) return core::fail(a.error());
        auto b = json::read<glm::vec3>(value.items[2]);
        if (!b) return core::fail(b.error());
        return navmesh::NavLink{*neighbour, *a, *b};
    }
};

template <>
struct json::Codec<navmesh::NavFile> : json::RecordCodec<navmesh::NavFile> {
    static constexpr std::string_view name = "NavFile";
    static constexpr auto fields = std::make_tuple(required("verts", &navmesh::NavFile::verts),
                                                   required("polys", &navmesh::NavFile::polys),
                                                   required("links", &navmesh::NavFile::links));
};

// Only "box" has a code of its own; trampoline detection needs no other shape told apart.
template <>
struct json::Codec<navmesh::NavColliderKind> : json::CodeCodec<navmesh::NavColliderKind, std::string> {
    static constexpr std::array codes{std::pair{navmesh::NavColliderKind::Box, "box"}};
    static constexpr navmesh::NavColliderKind other = navmesh::NavColliderKind::Other;
};

template <>
struct json::Codec<navmesh::NavCollider> : json::RecordCodec<navmesh::NavCollider> {
    static constexpr std::string_view name = "C";
    // `size` and `tag` may be absent: trampoline_box then takes a side length of 1, and a record
    // without a tag is not a trampoline.
    static constexpr auto fields = std::make_tuple(required("kind", &navmesh::NavCollider::kind),
                                                   required("world", &navmesh::NavCollider::world),
                                                   field("center", &navmesh::NavCollider::center),
                                                   optional("size", &navmesh::NavCollider::size),
                                                   optional("tag", &navmesh::NavCollider::tag));
};

namespace navmesh {

namespace {

core::Result<std::vector<NavPolygon>> read_polygons(const std::filesystem::path& path) {
    auto text = core::read_file(path);
    if (!text) return core::fail(text.error());
    auto file = parse_navmesh_json(*text);
    if (!file) return core::fail(file.error());
    return build_nav_polygons(*file);
}

// A file that cannot be read and one without trampolines look the same to the caller: an empty
// list.
std::vector<Box> read_trampoline_boxes(const std::filesystem::path& path) {
    auto text = core::read_file(path);
    if (!text) return {};
    return parse_trampoline_boxes(*text);
}

}  // namespace

core::Result<NavFile> parse_navmesh_json(std::string_view text) { return json::read_text<NavFile>(text); }

std::vector<Box> parse_trampoline_boxes(std::string_view text) {
    auto records = json::read_text<std::vector<NavCollider>>(text);
    if (!records) return {};
    std::vector<Box> boxes;
    for (const NavCollider& record : *records)
        if (is_trampoline_box(record)) boxes.push_back(trampoline_box(record));
    return boxes;
}

NavMesh load_navmesh(const std::filesystem::path& data_dir, std::string_view map) {
    const auto inside = map::data_path(data_dir, {"maps", map});
    // No folder for this map name: the mesh comes back empty, with `loaded` false and no warning
    // from here.
    if (!inside) return {};
    const std::filesystem::path& folder = *inside;
    const std::filesystem::path path = folder / "navmesh.json";
    auto polygons = read_polygons(path);
    if (!polygons) {
        quill::log::warn("{}: {} (no path finding; run export_navmesh.py)", path.string(), quill::log::shown(polygons.error()));
        return {};
    }
    const std::vector<Box> boxes = read_trampoline_boxes(folder / "colliders.json");
    NavBuild build = build_navmesh(std::move(*polygons), boxes, map::map_gravity(data_dir, map));
    // `left_out` is set as soon as there were boxes, so a count of 0 is logged too.
    if (build.left_out) quill::log::info("navmesh: {} polygons on trampolines left out", *build.left_out);
    if (build.jumps > 0) quill::log::info("navmesh: {} jumps between separate parts", build.jumps);
    quill::log::info("navmesh: {} polygons", build.mesh.polygons.size());
    // Set only after the polygons were read and built, so a file with no polygons still counts as
    // loaded while the early returns above do not.
    build.mesh.loaded = true;
    // The mesh is a member of a local, so it would be copied without the explicit move.
    return std::move(build.mesh);
}

}  // namespace navmesh
