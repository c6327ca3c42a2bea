// The particle records of node extras, and the rules that read a settings record: blending, the
// tile sheet and the curves sampled over a particle's life.
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

#include "combat/particles.hpp"
#include "shell/engine.hpp"

namespace particles {

std::optional<Extras> read_extras(std::string_view text) {
    auto read = json::read_text<Extras>(text);
    if (!read) return std::nullopt;
    return std::move(read).value();
}

std::optional<FlashExtras> read_flash_extras(std::string_view text) {
    auto read = json::read_text<FlashExtras>(text);
    if (!read) return std::nullopt;
    return std::move(read).value();
}

// Settings without a render part, and blend names other than the two tested, fall back to
// additive.
Blend blend_of(const ParticleSettings& settings) {
    if (!settings.render) return Blend::Add;
    if (settings.render->blend == "alpha") return Blend::Alpha;
    if (settings.render->blend == "mul") return Blend::Multiply;
    return Blend::Add;
}

bool full_model(const ParticleSettings& settings) { return settings.v >= 2; }

// Zero counts are raised to one, since the callers divide by them and take remainders.
std::array<std::uint32_t, 2> tile_grid(const ParticleSettings& settings) {
    return {std::max<std::uint32_t>(settings.tiles[0], 1), std::max<std::uint32_t>(settings.tiles[1], 1)};
}

namespace {

// The two neighbouring entries of a list of m entries spread evenly over a life, and how far k is
// from the first toward the second.
struct Between {
    std::size_t a = 0;
    std::size_t b = 0;
    float t = 0.0f;
};

// The list must have at least one entry, or m - 1 wraps round. Five entries at k = 0.6 give x =
// 2.4, so a = 2, b = 3 and t = 0.4; at k = 1 both indices are 4 and t is 0.
Between between(std::size_t m, float k) {
    const float x = (static_cast<float>(m) - 1.0f) * std::clamp(k, 0.0f, 1.0f);
    const std::size_t a = std::min(static_cast<std::size_t>(std::floor(x)), m - 1);
    return {a, std::min(a + 1, m - 1), x - std::trunc(x)};
}

}  // namespace

glm::vec4 colour_vec(const Colour& c) { return {c[0], c[1], c[2], c[3]}; }

// Dividing each axis by its length takes the scale out. The axes must not be zero, and they must
// be perpendicular for the transpose to serve as the inverse, as the particle update uses it.
glm::mat3 world_rotation(const glm::mat4& matrix) {
    return glm::mat3(glm::normalize(glm::vec3(matrix[0])), glm::normalize(glm::vec3(matrix[1])), glm::normalize(glm::vec3(matrix[2])));
}

// Both overloads need a list that is not empty; the callers test for that first.
float sample(const std::vector<float>& list, float k) {
    const Between at = between(list.size(), k);
    return list[at.a] + at.t * (list[at.b] - list[at.a]);
}

glm::vec4 sample(const std::vector<Colour>& list, float k) {
    const Between at = between(list.size(), k);
    return colour_vec(list[at.a]) + at.t * (colour_vec(list[at.b]) - colour_vec(list[at.a]));
}

// Cells are counted along a row and then down. On a 4 x 4 sheet with no frames curve, one cycle
// and no offset, k = 0.6 gives 9.6, so cell 9, which is column 1 of row 2.
std::array<std::uint32_t, 2> tile_at(const ParticleSettings& settings, float k, float frame_offset) {
    const auto [columns, rows] = tile_grid(settings);
    // In 64 bits: a sheet of 65536 x 65536 cells must not wrap to none.
    const std::uint64_t cells = std::uint64_t{columns} * (settings.single_row ? 1 : rows);
    float position = k;
    // An empty curve stands for a constant 1. With one cycle and no offset that is exactly the
    // cell count, which the remainder below turns into cell 0.
    if (settings.frames) position = settings.frames->empty() ? 1.0f : sample(*settings.frames, k);
    const double index = static_cast<double>(position) * settings.uv_cycles * static_cast<double>(cells) + frame_offset;
    constexpr double largest = std::numeric_limits<std::uint32_t>::max();
    // The negated test sends NaN to 0 along with negative values, and the upper limit is applied
    // before the cast because converting a value out of range is undefined.
    const std::uint32_t whole = !(index > 0.0) ? 0 : index >= largest ? std::numeric_limits<std::uint32_t>::max()
                                                                      : static_cast<std::uint32_t>(index);
    const std::uint64_t i = whole % cells;
    if (settings.single_row) return {static_cast<std::uint32_t>(i), settings.row};
    return {static_cast<std::uint32_t>(i % columns), static_cast<std::uint32_t>(i / columns)};
}

glm::mat3 tile_transform(const ParticleSettings& settings, std::array<std::uint32_t, 2> cell) {
    const auto [columns, rows] = tile_grid(settings);
    glm::mat3 out(1.0f);
    out[0][0] = 1.0f / static_cast<float>(columns);
    out[1][1] = 1.0f / static_cast<float>(rows);
    out[2][0] = static_cast<float>(cell[0]) / static_cast<float>(columns);
    out[2][1] = static_cast<float>(cell[1]) / static_cast<float>(rows);
    return out;
}

}  // namespace particles
