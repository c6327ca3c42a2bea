// Load time of a generated map (glTF buffers and 100 PNG textures of 1024 x 1024; the line gives
// the sizes of the files and of the decoded texels): read, parse, decode and instance in a fresh
// app, beside the floor of reading the same files and decoding the same PNGs with bare libpng over
// as many threads as the asset server has workers, the two taking turns. Goal: within 1.2x of the
// floor. Both sides must have taken in the same files and decoded the same texels.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "engine/assets/worker_pool.hpp"
#include "engine/core/files.hpp"
#include "engine/gltf/gltf.hpp"
#include "engine/json/json.hpp"
#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"

namespace {

namespace assets = quill::assets;
namespace gltf = quill::gltf;

// With as many textures as meshes, each mesh gets a material and a texture of its own, so no PNG
// in the folder goes unreferenced by the map.
constexpr int mesh_count = 100;
constexpr int texture_count = 100;
constexpr int texture_size = 1024;
// Must stay at or below 65,536, because write_map stores the vertex indices as 16-bit values.
constexpr int vertices_per_mesh = 15000;
// Lies in the build tree and outlives the run, so later runs measure the same generated map.
const std::filesystem::path data_dir = std::filesystem::path(QUILL_BINARY_DIR) / "bench-assets-data";
const std::string map_path = "maps/bench/map.gltf";

// A xorshift generator: the caller owns the state, and the same seed yields the same files. The
// state must not be zero, since shifting and xoring zero gives zero for ever.
std::uint32_t next(std::uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Smooth colour with a few bits of noise: compresses about as well as real texture art.
void write_texture(const std::filesystem::path& path, int index) {
    // RGBA8, so 1024 x 1024 x 4 = 4,194,304 bytes; the first factor is a size_t to keep the
    // product out of int.
    std::vector<std::uint8_t> texels(std::size_t{texture_size} * texture_size * 4);
    // The index changes the noise from one texture to the next, so the PNGs do not share their
    // contents.
    std::uint32_t seed = 0x9e3779b9u + static_cast<std::uint32_t>(index);
    for (int y = 0; y < texture_size; ++y)
        for (int x = 0; x < texture_size; ++x) {
            auto* t = &texels[(std::size_t(y) * texture_size + std::size_t(x)) * 4];
            // One draw serves the whole texel: red takes bits 0 to 3, green bits 4 to 7 and blue
            // bits 8 to 11.
            const std::uint32_t noise = next(seed);
            // The gradient climbs one step every four texels and wraps at 256. For x = 400, index
            // = 3 and noise bits of 9, red is 100 + 21 + 9 = 130.
            t[0] = static_cast<std::uint8_t>((x / 4 + index * 7 + (noise & 15)) & 255);
            t[1] = static_cast<std::uint8_t>((y / 4 + ((noise >> 4) & 15)) & 255);
            t[2] = static_cast<std::uint8_t>(((x + y) / 8 + ((noise >> 8) & 15)) & 255);
            t[3] = 255;
        }
    // libpng's simplified API wants the struct zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = texture_size;
    image.height = texture_size;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, which is how texels is laid out; the null
    // colour map goes with a direct RGBA format.
    png_image_write_to_file(&image, path.c_str(), 0, texels.data(), 0, nullptr);
}

// Both sides record their work under this key, which is how the ledger can set them against each
// other.
constexpr const char* goal_name = "load of a map with 100 1024x1024 PNGs";

void append(std::string& bin, const void* data, std::size_t size) { bin.append(static_cast<const char*>(data), size); }

// Builds the JSON as comma-separated fragments, one string per glTF array, while the binary data
// gathers in bin, then joins them at the end. Positions in those arrays serve as the cross
// references, so entries must be appended in the order in which the indices are counted.
void write_map() {
    const auto folder = data_dir / "maps/bench";
    // The marker is written last, so a generation that was cut short is done again. After a change
    // to the constants or the layout the folder has to be deleted, or the old map stays in use.
    if (std::filesystem::exists(folder / "done")) return;
    std::filesystem::create_directories(folder);
    std::string bin, views, accessors, meshes, nodes, materials, textures, images, roots;
    // Called before an entry is appended, so the first one gets no comma and none trails at the
    // end.
    const auto sep = [](std::string& s) { if (!s.empty()) s += ","; };
    // Views carry no index of their own; their order of creation must match the order of the
    // accessor calls below.
    const auto view = [&](std::size_t offset, std::size_t length) {
        sep(views);
        views += R"({"buffer":0,"byteOffset":)" + std::to_string(offset) + R"(,"byteLength":)" + std::to_string(length) + "}";
    };
    int view_count = 0;
    // Accessor i reads buffer view i, one to one. The first call writes bufferView 0, raises the
    // count to 1 and returns 0, the index the mesh refers to.
    const auto accessor = [&](int component, const char* type, int count) {
        sep(accessors);
        accessors += R"({"bufferView":)" + std::to_string(view_count++) + R"(,"componentType":)" + std::to_string(component) +
                     R"(,"count":)" + std::to_string(count) + R"(,"type":")" + type + "\"}";
        return view_count - 1;
    };
    std::uint32_t seed = 12345;
    for (int m = 0; m < mesh_count; ++m) {
        std::vector<float> vertex_data;  // positions, normals, uvs: three streams one after another
        // Positions fall on a grid of hundredths from 0.00 to 9.99.
        for (int v = 0; v < vertices_per_mesh; ++v)
            for (int k = 0; k < 3; ++k) vertex_data.push_back(static_cast<float>(next(seed) % 1000) / 100.0f);
        for (int v = 0; v < vertices_per_mesh; ++v) vertex_data.insert(vertex_data.end(), {0.0f, 1.0f, 0.0f});
        for (int v = 0; v < vertices_per_mesh; ++v) vertex_data.insert(vertex_data.end(), {0.5f, 0.5f});
        std::vector<std::uint16_t> indices;
        // Three indices per vertex make 45,000 per mesh, each below 15,000 and so within 16 bits.
        for (int i = 0; i < vertices_per_mesh * 3; ++i) indices.push_back(static_cast<std::uint16_t>(next(seed) % vertices_per_mesh));
        // Taken before anything is appended: the views of this mesh count from here.
        const std::size_t at = bin.size();
        // Three floats per vertex: 15,000 x 12 = 180,000 bytes each for positions and normals. The
        // uvs, at 8 bytes a vertex, start at twice that and take 120,000.
        const std::size_t stream = std::size_t{vertices_per_mesh} * 12;
        append(bin, vertex_data.data(), vertex_data.size() * 4);
        view(at, stream);
        view(at + stream, stream);
        view(at + 2 * stream, std::size_t{vertices_per_mesh} * 8);
        // The index view must be written before the indices are appended, while bin.size() is
        // still their offset: 480,000 in the first mesh.
        view(bin.size(), indices.size() * 2);
        // The padding after the indices keeps the next mesh's floats on a 4-byte boundary. The
        // present 90,000 bytes need none; an odd number of 16-bit indices would need two.
        append(bin, indices.data(), indices.size() * 2);
        while (bin.size() % 4) bin.push_back('\0');
        // Declarators are evaluated left to right, so the four accessors pair up with the four
        // views made above: mesh m gets 4m to 4m + 3, in the order positions, normals, uvs,
        // indices.
        const int p = accessor(5126, "VEC3", vertices_per_mesh), n = accessor(5126, "VEC3", vertices_per_mesh);
        const int uv = accessor(5126, "VEC2", vertices_per_mesh), ix = accessor(5123, "SCALAR", vertices_per_mesh * 3);
        sep(meshes);
        meshes += R"({"primitives":[{"attributes":{"POSITION":)" + std::to_string(p) + R"(,"NORMAL":)" + std::to_string(n) +
                  R"(,"TEXCOORD_0":)" + std::to_string(uv) + R"(},"indices":)" + std::to_string(ix) + R"(,"material":)" +
                  std::to_string(m % texture_count) + "}]}";
        sep(nodes);
        nodes += R"({"name":"Block)" + std::to_string(m) + R"(","mesh":)" + std::to_string(m) + R"(,"extras":{"lightmap":"lm.png","lightmap_rect":[0,0,1,1]}})";
        // Every node is a root of the scene, so the hierarchy is flat and the scene lists all mesh
        // numbers.
        sep(roots);
        roots += std::to_string(m);
    }
    // Image, texture and material t are appended in the same pass, so one number serves for all
    // three along the chain from material to PNG.
    for (int t = 0; t < texture_count; ++t) {
        const std::string name = "tex" + std::to_string(t) + ".png";
        write_texture(folder / name, t);
        sep(images);
        images += R"({"uri":")" + name + "\"}";
        sep(textures);
        textures += R"({"source":)" + std::to_string(t) + "}";
        sep(materials);
        materials += R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":)" + std::to_string(t) + "}}}";
    }
    // The stream is a temporary and closes at the end of the statement, so the data has been
    // handed over before the marker is written.
    std::ofstream(folder / "map.bin", std::ios::binary) << bin;
    std::ofstream(folder / "map.gltf") << R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[)" << roots << R"(]}],"nodes":[)"
                                       << nodes << R"(],"meshes":[)" << meshes << R"(],"materials":[)" << materials
                                       << R"(],"textures":[)" << textures << R"(],"images":[)" << images
                                       << R"(],"buffers":[{"uri":"map.bin","byteLength":)" << bin.size() << R"(}],"bufferViews":[)"
                                       << views << R"(],"accessors":[)" << accessors << "]}";
    std::ofstream(folder / "done") << "1";
}

// FNV-1a over the decoded texels.
std::uint64_t fingerprint(std::span<const std::uint8_t> bytes) {
    // The xor comes before the multiplication, and the product wraps modulo 2^64. The result
    // depends on the order of the bytes, so swapped rows or channels show up too.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
}

// What a side took in of one file: its bytes and, for an image, its decoded texels.
struct TakenFile {
    std::string path;  // under the data folder
    std::uintmax_t bytes = 0;
    std::uint32_t width = 0, height = 0;
    // Only a view: whoever owns the texels must keep them alive until file_lines has made its
    // text.
    std::span<const std::uint8_t> texels{};
};

// One line per file, sorted, for the same-work check.
std::string file_lines(std::vector<TakenFile> files) {
    // Directory order and the order of the loaded images need not agree, so sorting by path is
    // what makes equal work give equal text.
    std::sort(files.begin(), files.end(), [](const TakenFile& a, const TakenFile& b) { return a.path < b.path; });
    std::string text = std::to_string(files.size()) + " files\n";
    for (const TakenFile& file : files) {
        text += "file " + file.path + ": " + std::to_string(file.bytes) + " bytes";
        // A file without texels gets its size alone. A PNG decoded on one side only therefore
        // gives two different lines.
        if (!file.texels.empty()) {
            // The longest possible text is 91 characters: two 10-digit sizes, a 20-digit byte
            // count, 16 hex digits and the words between them.
            char decoded[96];
            std::snprintf(decoded, sizeof decoded, ", %ux%u decoded to %zu bytes, fingerprint %016llx", file.width, file.height,
                          file.texels.size(), static_cast<unsigned long long>(fingerprint(file.texels)));
            text += decoded;
        }
        text += "\n";
    }
    return text;
}

// Compares case as written, which fits the lower-case names write_map gives.
bool is_png(const std::filesystem::path& path) { return path.extension() == ".png"; }

// Leaves out the marker, which belongs to the generator and not to the map; the floor would
// otherwise list a file that the load does not. What remains is the glTF, its buffer and the
// textures.
std::vector<std::filesystem::path> map_files() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir / "maps/bench"))
        if (entry.path().filename() != "done") files.push_back(entry.path());
    return files;
}

// The map's sizes as the goal line names them, in MB: the files, and the PNGs' decoded texels.
struct MapSizes {
    double files = 0, decoded = 0;
};
// Decoded sizes come from the constants, without decoding: 1024 x 1024 x 4 bytes is about 4.19 MB
// a texture, so 100 of them make about 419 MB. A megabyte is a million bytes here.
MapSizes map_sizes() {
    MapSizes sizes;
    for (const auto& path : map_files()) {
        sizes.files += static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        if (is_png(path)) sizes.decoded += double(texture_size) * texture_size * 4 / 1e6;
    }
    return sizes;
}

// The floor's one file: read whole, and a PNG decoded into RGBA8 by libpng's simplified API.
struct FloorFile {
    std::uintmax_t bytes = 0;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> texels;
};

// Failures do not stop the run: an unreadable file counts as 0 bytes and a PNG that fails to
// decode keeps no texels, which then shows in the ledger's text.
FloorFile read_and_decode(const std::filesystem::path& path) {
    FloorFile file;
    const auto bytes = quill::core::read_file(path).value_or({});
    file.bytes = bytes.size();
    if (!is_png(path)) return file;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads the header and fills in the width, height and the file's own format. The wanted format
    // must be set after this call and before PNG_IMAGE_SIZE, which computes the buffer size from
    // it.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return file;
    image.format = PNG_FORMAT_RGBA;
    file.texels.resize(PNG_IMAGE_SIZE(image));
    // The buffer has already been sized, so a failed decode must empty it, or its contents would
    // be fingerprinted as if they were an image.
    if (!png_image_finish_read(&image, nullptr, file.texels.data(), 0, nullptr)) file.texels.clear();
    file.width = image.width;
    file.height = image.height;
    return file;
}

// The floor: every file of the map read and every PNG decoded, the files shared out over as
// many threads as the asset server's workers.
double read_and_decode_seconds() {
    // Listing the folder and making the result slots happen before the clock starts. The slots are
    // not resized afterwards, so each thread can write to its own without a lock.
    const std::vector<std::filesystem::path> paths = map_files();
    std::vector<FloorFile> taken(paths.size());
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next_file{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < assets::default_worker_count(); ++t)
        threads.emplace_back([&] {
            // Each fetch_add hands out an index once, so a thread held up by a large PNG does not
            // hold back the others. A thread ends when it draws a number past the last file.
            for (std::size_t i; (i = next_file.fetch_add(1)) < paths.size();) taken[i] = read_and_decode(paths[i]);
        });
    // The joins belong to the measured time, and they make the threads' results visible to this
    // one.
    for (std::thread& thread : threads) thread.join();
    // The clock stops before the fingerprints are computed; hashing hundreds of megabytes would
    // otherwise count towards the floor.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<TakenFile> files;
    for (std::size_t i = 0; i < paths.size(); ++i)
        files.push_back({std::filesystem::relative(paths[i], data_dir).generic_string(), taken[i].bytes, taken[i].width,
                         taken[i].height, taken[i].texels});
    // The entries still point into taken, which lives until the function returns.
    bench::work_ledger().record(goal_name, "floor", file_lines(std::move(files)));
    return seconds;
}

// The files the load took in: the glTF, the buffers its JSON names and every texture that
// arrived decoded in the image store.
std::string loaded_files(const quill::ecs::World& world, const assets::Handle<gltf::Gltf>& map) {
    const auto& server = world.resource<assets::AssetServer>();
    // Asks the disk for the size; an error gives 0 in place of an exception, and the line then
    // differs from the floor's.
    const auto size_of = [](const std::string& path) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(data_dir / path, error);
        return error ? 0 : bytes;
    };
    std::vector<TakenFile> files{{map_path, size_of(map_path)}};
    // Buffer names in the JSON are relative to the glTF, so map.bin becomes maps/bench/map.bin,
    // the spelling the floor gets from its relative paths.
    const std::string folder = std::filesystem::path(map_path).parent_path().generic_string() + "/";
    if (const auto json = quill::json::parse_file(data_dir / map_path); json && json->find("buffers"))
        for (const auto& buffer : json->find("buffers")->items)
            if (const auto* uri = buffer.find("uri")) files.push_back({folder + uri->text, size_of(folder + uri->text)});
    const auto& images = world.resource<assets::Assets<assets::Image>>();
    // An image that is absent from the store, has no data or has no known path is left out, so the
    // file count and the lines no longer match the floor's.
    if (const gltf::Gltf* loaded = world.resource<assets::Assets<gltf::Gltf>>().get(map))
        for (const auto& handle : loaded->images) {
            const assets::Image* image = images.get(handle);
            const auto path = server.path_of(handle.id().value);
            if (image && !image->data.empty() && path) files.push_back({*path, size_of(*path), image->width, image->height, image->data});
        }
    return file_lines(std::move(files));
}

// Everything a map load does, in a fresh app: the scene is spawned and every texture stored.
double load_map_seconds() {
    // The clock starts before the app exists, so setting up the plugins counts as part of the
    // load. A new app per call also means no asset is left over from an earlier round.
    const auto start = std::chrono::steady_clock::now();
    quill::app::App app = quill::app::App::headless();
    app.add_plugin(assets::AssetsPlugin(data_dir));
    app.add_plugin(gltf::gltf_plugin);
    auto& world = app.world();
    const auto map = world.resource<assets::AssetServer>().load<gltf::Gltf>(map_path);
    const auto root = world.spawn(gltf::SceneRoot{map, 0});
    for (;;) {
        app.update(1.0 / 60.0);
        const auto& server = world.resource<assets::AssetServer>();
        // Both conditions are needed: the marker tells that the scene's entities are there, while
        // textures may still be on their way through the workers.
        if (world.has<gltf::SceneSpawned>(root) && server.idle()) {
            app.update(1.0 / 60.0);  // stores what finished since the last frame
            break;
        }
        // Pausing between frames leaves the processor to the workers instead of spinning on it;
        // the load time can grow by about one such pause.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // As on the floor's side, time ends before the ledger's hashing and file lookups.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bench::work_ledger().record(goal_name, "ours", loaded_files(world, map));
    return seconds;
}

void read_and_decode_floor(benchmark::State& state) {
    write_map();
    // The measured seconds are handed over by hand, so the ledger work inside the call stays out
    // of the figure.
    for (auto _ : state) state.SetIterationTime(read_and_decode_seconds());
}

void load_map(benchmark::State& state) {
    write_map();
    for (auto _ : state) state.SetIterationTime(load_map_seconds());
}

}  // namespace

// One iteration is one whole pass over the map, and the nine repetitions supply the values for the
// median. UseManualTime is what makes the times set in the loop count.
BENCHMARK(read_and_decode_floor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(load_map)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // map_sizes lists the folder later and would throw if it did not exist, so the map is written
    // here whichever benchmarks run.
    write_map();
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    const MapSizes sizes = map_sizes();
    char name[160];
    std::snprintf(name, sizeof name, "%s (%.0f MB of files, the PNGs decoding to %.0f MB)", goal_name, sizes.files, sizes.decoded);
    const std::string floor_name = "reading the files and decoding the PNGs with bare libpng on " +
                                   std::to_string(assets::default_worker_count()) + " threads, as many as the workers";
    // The names asked of the reporter are those of the registered functions and must change with
    // them; both times are fetched in the unit the line prints.
    const bool figures = bench::print_goal_line({.name = name,
                                                 .unit = "ms",
                                                 .ours = reporter.time("load_map", benchmark::kMillisecond),
                                                 .floor_name = floor_name,
                                                 .floor = reporter.time("read_and_decode_floor", benchmark::kMillisecond),
                                                 .target = bench::Target::RatioAtMost,
                                                 .limit = 1.2});
    return bench::finish(reporter, figures);
}
