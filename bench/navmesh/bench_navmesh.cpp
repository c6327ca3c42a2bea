// find_path on a generated 100 x 100 grid of unit squares (10,000 polygons), corner to corner.
// Goal: one query under 1 ms. Reference in the same run, taking turns with it: a plain
// breadth-first walk from the same start polygon to the same goal polygon, the floor any search
// over the mesh stands on. Both must join the same polygons on every query.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/goal_line.hpp"
#include "support/medians.hpp"
#include "support/work_ledger.hpp"
#include "world/navmesh.hpp"

namespace {

// Counts cells, not vertices: 100 cells need 101 vertices a side, so the mesh has 10,201 vertices
// and 10,000 polygons. The name in goal_name spells out the size and must be changed along with
// it.
constexpr int SIDE = 100;

// Fills polys and links in step, so entry i of both belongs to cell i, then has build_nav_polygons
// turn them into the mesh's polygons.
navmesh::NavMesh grid_mesh() {
    navmesh::NavFile file;
    // The row stride is SIDE + 1, matching the push order below with x running fastest: vertex(0,
    // 1) is 101.
    const auto vertex = [](int x, int z) { return static_cast<std::uint32_t>(z * (SIDE + 1) + x); };
    for (int z = 0; z <= SIDE; ++z)
        for (int x = 0; x <= SIDE; ++x) file.verts.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
    // Links name their neighbour by this index, so it must follow the order in which the loops
    // push polygons: cell(0, 1) is 100.
    const auto cell = [](int x, int z) { return static_cast<std::uint32_t>(z * SIDE + x); };
    for (int z = 0; z < SIDE; ++z) {
        for (int x = 0; x < SIDE; ++x) {
            // The corners go round the square's edge rather than row by row: cell 0 gets vertices
            // 0, 1, 102, 101.
            file.polys.push_back({vertex(x, z), vertex(x + 1, z), vertex(x + 1, z + 1), vertex(x, z + 1)});
            const auto fx = static_cast<float>(x);
            const auto fz = static_cast<float>(z);
            std::vector<navmesh::NavLink> links;
            // A link carries the two ends of the shared edge, and both cells give them in the same
            // order: cell 0 to 1 and cell 1 to 0 both hold (1, 0, 0) and (1, 0, 1). The bounds
            // checks leave corner cells two links and other border cells three.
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

// Built on the first call and then shared, so both benchmarks search the same mesh. Each calls it
// before its loop, which keeps the building out of the times.
const navmesh::NavMesh& mesh() {
    static const navmesh::NavMesh grid = grid_mesh();
    return grid;
}

struct Query {
    glm::vec3 start;
    glm::vec3 goal;
};

// Half a unit in from the border puts every end at the centre of a corner cell, away from edges
// where two polygons meet.
constexpr float NEAR = 0.5f;
constexpr float FAR = SIDE - 0.5f;
const std::array<Query, 4> CORNER_TO_CORNER = {{
    {{NEAR, 0, NEAR}, {FAR, 0, FAR}},
    {{FAR, 0, FAR}, {NEAR, 0, NEAR}},
    {{NEAR, 0, FAR}, {FAR, 0, NEAR}},
    {{FAR, 0, NEAR}, {NEAR, 0, FAR}},
}};

constexpr const char* goal_name = "find_path corner to corner on 100 x 100 polygons";
// A whole number of rounds over the four queries, so every run does each the same number of times.
constexpr int ITERATIONS = 100 * static_cast<int>(CORNER_TO_CORNER.size());

struct Ends {
    std::uint32_t start = 0;
    std::uint32_t goal = 0;
};

// The polygons under each query's ends, found once outside the timed loops.
const std::array<Ends, CORNER_TO_CORNER.size()>& query_polygons() {
    static const auto ends = [] {
        std::array<Ends, CORNER_TO_CORNER.size()> out{};
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = {navmesh::nav_polygon_at(mesh().polygons, CORNER_TO_CORNER[i].start).value(),
                      navmesh::nav_polygon_at(mesh().polygons, CORNER_TO_CORNER[i].goal).value()};
        return out;
    }();
    return ends;
}

// One line per query: which polygons it joined and whether it got there.
std::string query_lines(const std::array<bool, CORNER_TO_CORNER.size()>& reached) {
    // Both sides take their polygon numbers from query_polygons, so a differing reached flag is
    // what would set their texts apart.
    std::string text;
    for (std::size_t i = 0; i < reached.size(); ++i)
        text += "query " + std::to_string(i) + ": polygon " + std::to_string(query_polygons()[i].start) + " to polygon " +
                std::to_string(query_polygons()[i].goal) + (reached[i] ? " reached\n" : " not reached\n");
    return text;
}

void find_path_corner_to_corner(benchmark::State& state) {
    const navmesh::NavMesh& grid = mesh();
    std::size_t expansions_total = 0;
    std::size_t query = 0;
    std::array<bool, CORNER_TO_CORNER.size()> reached{};
    for (auto _ : state) {
        const std::size_t index = query++ % CORNER_TO_CORNER.size();
        const Query& q = CORNER_TO_CORNER[index];
        std::size_t expansions = 0;
        auto path = navmesh::find_path(grid, q.start, q.goal, expansions);
        // The last point must equal the goal exactly, with no tolerance. Each turn overwrites its
        // query's flag, so the record holds the last result of each.
        reached[index] = path && !path->empty() && path->back() == q.goal;
        benchmark::DoNotOptimize(path);
        expansions_total += expansions;
    }
    // Divides the total by the iterations, giving the mean per query.
    state.counters["expansions/query"] =
        benchmark::Counter(static_cast<double>(expansions_total), benchmark::Counter::kAvgIterations);
    bench::work_ledger().record(goal_name, "ours", query_lines(reached));
}
BENCHMARK(find_path_corner_to_corner)->Unit(benchmark::kMicrosecond)->Iterations(ITERATIONS)->Repetitions(9)->ReportAggregatesOnly(true);

// The floor: a plain breadth-first walk from the start's polygon until the goal's is reached.
void reference_breadth_first_walk(benchmark::State& state) {
    const navmesh::NavMesh& grid = mesh();
    // Kept outside the loop so that later walks reuse the memory instead of timing fresh
    // allocations.
    std::vector<std::uint8_t> seen;
    std::vector<std::uint32_t> queue;
    std::size_t query = 0;
    std::size_t visited_total = 0;
    std::array<bool, CORNER_TO_CORNER.size()> reached{};
    for (auto _ : state) {
        const std::size_t index = query++ % CORNER_TO_CORNER.size();
        const Ends ends = query_polygons()[index];
        seen.assign(grid.polygons.size(), 0);
        queue.assign(1, ends.start);
        seen[ends.start] = 1;
        std::size_t head = 0;
        // head is both the read position and the count of polygons expanded. The goal corner is
        // the one cell 198 steps away, so it is queued last and head stops at 9,999.
        for (; head < queue.size() && queue[head] != ends.goal; ++head)
            for (const navmesh::NavLink& link : grid.polygons[queue[head]].links)
                if (!seen[link.neighbour]) {
                    // Marked when queued, not when read; otherwise cell 101 would be queued from
                    // both cell 1 and cell 100.
                    seen[link.neighbour] = 1;
                    queue.push_back(link.neighbour);
                }
        // If the queue runs out before the goal, head equals its size and the query counts as not
        // reached.
        reached[index] = head < queue.size();
        visited_total += head;
        benchmark::DoNotOptimize(queue.data());
    }
    state.counters["polygons/walk"] = benchmark::Counter(static_cast<double>(visited_total), benchmark::Counter::kAvgIterations);
    bench::work_ledger().record(goal_name, "floor", query_lines(reached));
}
BENCHMARK(reference_breadth_first_walk)->Unit(benchmark::kMicrosecond)->Iterations(ITERATIONS)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    bench::MedianReporter reporter;
    bench::run_interleaved(argc, argv, reporter);
    // The times are looked up by benchmark function name, so renaming one means changing it here
    // too. They are in microseconds, which makes the limit 1 ms.
    const bool figures = bench::print_goal_line({.name = goal_name,
                                                 .unit = "us",
                                                 .ours = reporter.time("find_path_corner_to_corner", benchmark::kMicrosecond),
                                                 .floor_name = "breadth-first walk to the goal's polygon",
                                                 .floor = reporter.time("reference_breadth_first_walk", benchmark::kMicrosecond),
                                                 .target = bench::Target::OursBelow,
                                                 .limit = 1000.0});
    return bench::finish(reporter, figures);
}
