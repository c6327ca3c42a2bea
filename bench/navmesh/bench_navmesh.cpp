// find_path on a generated 100 x 100 grid of unit squares (10,000 polygons), corner to corner.
// Goal: one query under 1 ms. Reference in the same run: a plain breadth-first walk over every
// polygon of the same mesh, the floor any search over it stands on.
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "world/navmesh.hpp"

namespace {

constexpr int SIDE = 100;

navmesh::NavMesh grid_mesh() {
    navmesh::NavFile file;
    const auto vertex = [](int x, int z) { return static_cast<std::uint32_t>(z * (SIDE + 1) + x); };
    for (int z = 0; z <= SIDE; ++z)
        for (int x = 0; x <= SIDE; ++x) file.verts.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    const auto cell = [](int x, int z) { return static_cast<std::uint32_t>(z * SIDE + x); };
    for (int z = 0; z < SIDE; ++z) {
        for (int x = 0; x < SIDE; ++x) {
            file.polys.push_back({vertex(x, z), vertex(x + 1, z), vertex(x + 1, z + 1), vertex(x, z + 1)});
            const auto fx = static_cast<float>(x);
            const auto fz = static_cast<float>(z);
            std::vector<navmesh::NavLink> links;
            if (x > 0) links.push_back({cell(x - 1, z), {fx, 0, fz}, {fx, 0, fz + 1}});
            if (x + 1 < SIDE) links.push_back({cell(x + 1, z), {fx + 1, 0, fz}, {fx + 1, 0, fz + 1}});
            if (z > 0) links.push_back({cell(x, z - 1), {fx, 0, fz}, {fx + 1, 0, fz}});
            if (z + 1 < SIDE) links.push_back({cell(x, z + 1), {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}});
            file.links.push_back(std::move(links));
        }
    }
    navmesh::NavMesh mesh;
    mesh.polygons = std::move(build_nav_polygons(file).value());
    return mesh;
}

const navmesh::NavMesh& mesh() {
    static const navmesh::NavMesh grid = grid_mesh();
    return grid;
}

struct Query {
    glm::vec3 start;
    glm::vec3 goal;
};

constexpr float NEAR = 0.5f;
constexpr float FAR = SIDE - 0.5f;
const std::array<Query, 4> CORNER_TO_CORNER = {{
    {{NEAR, 0, NEAR}, {FAR, 0, FAR}},
    {{FAR, 0, FAR}, {NEAR, 0, NEAR}},
    {{NEAR, 0, FAR}, {FAR, 0, NEAR}},
    {{FAR, 0, NEAR}, {NEAR, 0, FAR}},
}};

void find_path_corner_to_corner(benchmark::State& state) {
    const navmesh::NavMesh& grid = mesh();
    std::size_t expansions_total = 0;
    std::size_t query = 0;
    for (auto _ : state) {
        const Query& q = CORNER_TO_CORNER[query++ % CORNER_TO_CORNER.size()];
        std::size_t expansions = 0;
        auto path = navmesh::find_path(grid, q.start, q.goal, expansions);
        if (!path) state.SkipWithError("no path across the grid");
        benchmark::DoNotOptimize(path);
        expansions_total += expansions;
    }
    state.counters["paths/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["expansions/query"] =
        benchmark::Counter(static_cast<double>(expansions_total), benchmark::Counter::kAvgIterations);
    state.SetLabel("goal: under 1 ms per query");
}
BENCHMARK(find_path_corner_to_corner)->Unit(benchmark::kMicrosecond);

void reference_breadth_first_walk(benchmark::State& state) {
    const navmesh::NavMesh& grid = mesh();
    std::vector<std::uint8_t> seen;
    std::vector<std::uint32_t> queue;
    for (auto _ : state) {
        seen.assign(grid.polygons.size(), 0);
        queue.clear();
        queue.push_back(0);
        seen[0] = 1;
        for (std::size_t head = 0; head < queue.size(); ++head)
            for (const navmesh::NavLink& link : grid.polygons[queue[head]].links)
                if (!seen[link.neighbour]) {
                    seen[link.neighbour] = 1;
                    queue.push_back(link.neighbour);
                }
        benchmark::DoNotOptimize(queue.data());
    }
    state.counters["polygons/walk"] = static_cast<double>(queue.size());
}
BENCHMARK(reference_breadth_first_walk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
