// Team spawn points from the map's markers, and the rules that keep a spawn clear of others.
#include <algorithm>
#include <cmath>
#include <limits>

#include "bots/tdm_bots.hpp"

namespace tdm_bots {
namespace {

// Turns the map's markers into spawn points for each team and picks one of them for a spawn.
// build_team_points sorts the markers by name and falls back to splitting them by x when a team
// has none. choose_spawn_point then draws among the points clear of the others, or takes the
// farthest one and steps aside. Distances ignore height, so somebody on the floor above a point
// still blocks it. No state is kept between calls.
constexpr std::string_view TEAM1_PREFIX = "MultyPlayerCreateZoneCommand1";
constexpr std::string_view TEAM2_PREFIX = "MultyPlayerCreateZoneCommand2";
constexpr std::string_view ZONE_PREFIX = "MultyPlayerCreateZone";
constexpr std::string_view NOT_TEAM_ZONES[] = {"Flag", "Duel", "COOP"};
constexpr std::string_view SPAWN_PREFIXES[] = {"MultyPlayerCreateZone", "BonusCreationZone", "EnemyCreationZone",
                                               "PlayerSpawnPoint"};

// Keeps the order of the markers, on which the later picks by index and the ties depend.
template <class Filter>
std::vector<glm::vec3> positions_of(std::span<const map::Marker> markers, Filter passes) {
    std::vector<glm::vec3> points;
    for (const auto& marker : markers)
        if (passes(marker.name)) points.push_back(marker.position);
    return points;
}

float horizontal_distance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

}  // namespace

bool is_team1_zone(std::string_view name) { return name.starts_with(TEAM1_PREFIX); }
bool is_team2_zone(std::string_view name) { return name.starts_with(TEAM2_PREFIX); }

// The zone prefix must open the name, but an excluded part counts anywhere in it:
// "MultyPlayerCreateZoneCommand1" passes and "MultyPlayerCreateZoneFlag" does not.
bool is_team_zone(std::string_view name) {
    if (!name.starts_with(ZONE_PREFIX)) return false;
    return std::none_of(std::begin(NOT_TEAM_ZONES), std::end(NOT_TEAM_ZONES),
                        [&](std::string_view part) { return name.find(part) != std::string_view::npos; });
}

bool is_spawn_marker(std::string_view name) {
    return std::any_of(std::begin(SPAWN_PREFIXES), std::end(SPAWN_PREFIXES),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

TeamPoints build_team_points(std::span<const map::Marker> markers) {
    TeamPoints teams;
    teams.blue = positions_of(markers, is_team1_zone);
    teams.red = positions_of(markers, is_team2_zone);
    auto zones = positions_of(markers, is_team_zone);
    if (zones.empty()) zones = positions_of(markers, is_spawn_marker);
    // One team without points is enough to drop both lists and split the zones at their mean x.
    // Zones at x = -10, 0 and 40 have the mean 10, so the first two go to red and the last to
    // blue.
    if (teams.blue.empty() || teams.red.empty()) {
        float sum_x = 0.0f;
        for (const auto& zone : zones) sum_x += zone.x;
        // The floor of 1 avoids dividing by zero when there are no zones.
        const float mean_x = sum_x / static_cast<float>(std::max<std::size_t>(zones.size(), 1));
        teams.blue.clear();
        teams.red.clear();
        for (const auto& zone : zones) {
            if (zone.x >= mean_x) teams.blue.push_back(zone);
            else if (zone.x < mean_x) teams.red.push_back(zone);
        }
        // Zones that share one x all land in blue, so both teams then get the full list.
        if (teams.blue.empty() || teams.red.empty()) teams.blue = teams.red = zones;
    }
    if (!zones.empty()) {
        teams.all = std::move(zones);
    } else {
        teams.all = teams.blue;
        teams.all.insert(teams.all.end(), teams.red.begin(), teams.red.end());
    }
    return teams;
}

// With no others the result is the largest float, so the point counts as clear. NaN distances are
// skipped.
float nearest_distance(glm::vec3 point, std::span<const glm::vec3> others) {
    float nearest = std::numeric_limits<float>::max();
    for (const auto& other : others) {
        const float distance = horizontal_distance(point, other);
        if (!std::isnan(distance)) nearest = std::min(nearest, distance);
    }
    return nearest;
}

std::vector<glm::vec3> spawn_points_clear_of(std::span<const glm::vec3> points, std::span<const glm::vec3> others) {
    std::vector<glm::vec3> clear;
    for (const auto& point : points)
        if (nearest_distance(point, others) >= SPAWN_CLEARANCE) clear.push_back(point);
    return clear;
}

// `candidates` must not be empty. The negated test lets a later candidate win a tie, so with no
// others the last one is returned.
glm::vec3 farthest_spawn_point(std::span<const glm::vec3> candidates, std::span<const glm::vec3> others) {
    glm::vec3 best = candidates.front();
    for (const auto& candidate : candidates.subspan(1))
        if (!(nearest_distance(candidate, others) < nearest_distance(best, others))) best = candidate;
    return best;
}

std::optional<glm::vec3> choose_spawn_point(std::span<const glm::vec3> points, std::span<const glm::vec3> others, float r,
                                            float angle) {
    if (points.empty()) return std::nullopt;
    const auto clear = spawn_points_clear_of(points, others);
    // The sidestep is SPAWN_SIDESTEP long for any angle, and the height is unchanged.
    if (clear.empty())
        return farthest_spawn_point(points, others) +
               glm::vec3(SPAWN_SIDESTEP * std::sin(angle), 0.0f, SPAWN_SIDESTEP * std::cos(angle));
    // With 5 clear points, r = 0.5 gives floor(2.5) = 2, the third point. The clamps below keep r
    // = 1 on the last point and a negative r on the first.
    const float scaled = std::floor(static_cast<float>(clear.size()) * r);
    const auto index = std::min(clear.size() - 1, static_cast<std::size_t>(std::max(scaled, 0.0f)));
    return clear[index];
}

}  // namespace tdm_bots
