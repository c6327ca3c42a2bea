// The particle records of node extras and the rules read from them: tiles and curves.
#include "combat/particles.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"

namespace particles {
namespace {

// Turns JSON text into particle and flash records and checks which records are accepted, which
// defaults fill the gaps, and what the tile, transform, blend and curve rules make of the result.
// The reading tests build their text from this string of required keys and append further keys to
// it, while the rule tests fill the settings directly. Most checks run as tables, where a case
// holds an input beside its expected result, so a new rule usually needs only a new row.
constexpr std::string_view REQUIRED = R"("life": 1, "size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2], "row": 0, "single_row": false)";

std::string emitter_extras(std::string_view settings) {
    // The settings go between the braces as bare members, and the two closing braces end the
    // settings and then the record. Text added after the required keys must therefore start with
    // its own comma.
    return std::string(R"({"particle_texture": "smoke.png", "particle": {)") + std::string(settings) + "}}";
}

struct ExtrasCase {
    std::string_view name;
    // Owns its text, because most rows are joined from pieces at start-up and a view would outlive
    // the joined string.
    std::string text;
    bool valid = false;
};

// Each refused row breaks one thing, so a failure points at one rule. The row 4294967296 is 2 to
// the 32nd, one more than a 32-bit unsigned value holds. Null is accepted where a setting is
// optional but refused for a plain number such as the rate. An array may stop after the six
// required values, but not one earlier.
const ExtrasCase extras_cases[] = {
    {"OnlyTheRequiredKeys", emitter_extras(REQUIRED), true},
    {"NoParticle", R"({"particle_texture": "smoke.png"})", false},
    {"NoTexture", R"({"particle": {)" + std::string(REQUIRED) + "}}", false},
    {"NoLife", emitter_extras(R"("size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2], "row": 0, "single_row": false)"), false},
    {"NoSingleRow", emitter_extras(R"("life": 1, "size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2], "row": 0)"), false},
    {"TilesOfThree", emitter_extras(R"("life": 1, "size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2, 2], "row": 0, "single_row": false)"),
     false},
    {"RowAsFloat", emitter_extras(R"("life": 1, "size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2], "row": 1.0, "single_row": false)"),
     false},
    {"NegativeRow", emitter_extras(R"("life": 1, "size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2], "row": -1, "single_row": false)"),
     false},
    {"RowBeyondU32",
     emitter_extras(R"("life": 1, "size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2], "row": 4294967296, "single_row": false)"), false},
    {"SingleRowAsInteger",
     emitter_extras(R"("life": 1, "size": 0.5, "color": [1, 1, 1, 1], "tiles": [2, 2], "row": 0, "single_row": 0)"), false},
    {"ColourOfThree", emitter_extras(R"("life": 1, "size": 0.5, "color": [1, 1, 1], "tiles": [2, 2], "row": 0, "single_row": false)"),
     false},
    {"AKeyTwice", emitter_extras(std::string(REQUIRED) + R"(, "rate": 1, "rate": 2)"), false},
    {"NullOptionals",
     emitter_extras(std::string(REQUIRED) + R"(, "bursts": null, "shape": null, "render": null, "life_range": null, "frames": null)"), true},
    {"NullForAPlainValue", emitter_extras(std::string(REQUIRED) + R"(, "rate": null)"), false},
    {"UnknownKeysSkipped", emitter_extras(std::string(REQUIRED) + R"(, "sparkle": true)"), true},
    {"TheArrayForm", R"(["smoke.png", [1, 0.5, [1, 1, 1, 1], [2, 2], 0, false]])", true},
    {"SettingsArrayTooShort", R"(["smoke.png", [1, 0.5, [1, 1, 1, 1], [2, 2], 0]])", false},
    {"SettingsArrayTooLong",
     R"(["smoke.png", [1, 0.5, [1, 1, 1, 1], [2, 2], 0, false, 0, 0.2, false, false, false, null, [0, 0], null, [0, 0], [0, 0], 0,)"
     R"( null, 0, null, null, null, null, null, null, [0, 0], 1, null, 7]])",
     false},
    {"NotJson", R"({"particle_texture": )", false},
};

// Shares its name with the plain tests below. The table's cases register under the prefix
// Records/, so googletest sees two separate suites.
class EmitterExtras : public ::testing::TestWithParam<ExtrasCase> {};

TEST_P(EmitterExtras, ReadWhenTheRecordIsWhole) { EXPECT_EQ(read_extras(GetParam().text).has_value(), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(Records, EmitterExtras, ::testing::ValuesIn(extras_cases), support::CaseName{});

// Pins the defaults that a file gets by leaving keys out; changing one changes the look of each
// emitter that relies on it.
TEST(EmitterExtras, TheRequiredKeysAloneKeepEveryDefault) {
    const auto extras = read_extras(emitter_extras(REQUIRED));
    ASSERT_TRUE(extras);
    const ParticleSettings& s = extras->particle;
    EXPECT_EQ(extras->particle_texture, "smoke.png");
    EXPECT_EQ(s.life, 1.0f);
    EXPECT_EQ(s.v, 0u);
    EXPECT_EQ(s.duration, 0.2f);
    EXPECT_EQ(s.uv_cycles, 1.0f);
    EXPECT_FALSE(s.bursts);
    EXPECT_FALSE(s.shape);
    EXPECT_FALSE(s.render);
    // Additive blending is the answer even with no render record at all.
    EXPECT_EQ(blend_of(s), Blend::Add);
}

// The array gives the values by position: texture first, then life, size, colour, tiles, row and
// single_row. Reordering the fields of the record would silently change what such files mean.
TEST(EmitterExtras, TheArrayFormReadsLikeTheObjectForm) {
    const auto object = read_extras(emitter_extras(REQUIRED));
    const auto array = read_extras(R"(["smoke.png", [1, 0.5, [1, 1, 1, 1], [2, 2], 0, false]])");
    ASSERT_TRUE(object && array);
    EXPECT_EQ(array->particle_texture, object->particle_texture);
    // Compares the whole settings, so the defaults after the sixth value have to agree as well.
    EXPECT_EQ(array->particle, object->particle);
}

struct ShapeCase {
    std::string_view name;
    std::string_view shape;
    Shape expected;
};

// Values missing from the end of the array stay zero: [4, 25] sets the type and the second field
// and leaves the radius at 0. The object form can set the radius and skip the field between.
const ShapeCase shape_cases[] = {
    {"ConeAsArray", "[4, 25]", Shape{4, 25.0f, 0.0f}},
    {"CircleAsArray", "[10]", Shape{10, 0.0f, 0.0f}},
    {"Object", R"({"type": 12, "radius": 2})", Shape{12, 0.0f, 2.0f}},
};

class ShapeForms : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeForms, ReadInEitherForm) {
    const auto extras = read_extras(emitter_extras(std::string(REQUIRED) + R"(, "shape": )" + std::string(GetParam().shape)));
    ASSERT_TRUE(extras);
    // Compares an optional with a plain shape, so a shape that was dropped fails the check instead
    // of being dereferenced.
    EXPECT_EQ(extras->particle.shape, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeForms, ::testing::ValuesIn(shape_cases), support::CaseName{});

// Mixes both forms in one list: the first burst is an array of three values and takes one cycle
// and a zero interval by default, the second is an object that sets its own cycles.
TEST(EmitterExtras, BurstsAndRenderTakeTheirDefaults) {
    const auto extras =
        read_extras(emitter_extras(std::string(REQUIRED) + R"(, "bursts": [[0, 1, 2], {"time": 1, "min": 0, "max": 0, "cycles": 3}], "render": {})"));
    ASSERT_TRUE(extras);
    const auto& bursts = *extras->particle.bursts;
    // Stops the test on a wrong size, since the lines below index both bursts.
    ASSERT_EQ(bursts.size(), 2u);
    EXPECT_EQ(bursts[0], (BurstDef{0.0f, 1.0f, 2.0f, 1, 0.0f}));
    EXPECT_EQ(bursts[1].cycles, 3u);
    // An empty render object still creates a record with its own defaults, unlike a render key
    // that is left out or null.
    EXPECT_EQ(extras->particle.render->length_scale, 2.0f);
    EXPECT_EQ(extras->particle.render->mode, 0);
    EXPECT_EQ(blend_of(extras->particle), Blend::Add);
}

struct BlendCase {
    std::string_view name;
    std::string_view blend;
    Blend expected;
};

// Names match by exact case: "alpha" blends by alpha, while "Alpha" is unknown and falls back to
// additive.
const BlendCase blend_cases[] = {
    {"Alpha", "alpha", Blend::Alpha}, {"Mul", "mul", Blend::Multiply}, {"Add", "add", Blend::Add},
    {"Empty", "", Blend::Add},        {"Other", "Alpha", Blend::Add},
};

class Blends : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blends, AreNamedOrAdditive) {
    ParticleSettings settings;
    settings.render = Render{.blend = std::string(GetParam().blend)};
    EXPECT_EQ(blend_of(settings), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Render, Blends, ::testing::ValuesIn(blend_cases), support::CaseName{});

struct FlashCase {
    std::string_view name;
    std::string_view text;
    std::optional<FlashDef> expected;
};

// The time is required and the object is not. A null object and one left out both read as no
// object, and the array form may give the time alone.
const FlashCase flash_cases[] = {
    {"Full", R"({"flash_fire": {"time": 0.1, "object": "Smoke"}})", FlashDef{0.1f, "Smoke"}},
    {"NullObject", R"({"flash_fire": {"time": 0, "object": null}})", FlashDef{0.0f, std::nullopt}},
    {"ArrayForm", R"({"flash_fire": [0.05]})", FlashDef{0.05f, std::nullopt}},
    {"NoTime", R"({"flash_fire": {"object": "Smoke"}})", std::nullopt},
    {"NoFlash", R"({"particle_texture": "a.png"})", std::nullopt},
};

class FlashDrivers : public ::testing::TestWithParam<FlashCase> {};

TEST_P(FlashDrivers, ReadTheirRecord) {
    const auto read = read_flash_extras(GetParam().text);
    ASSERT_EQ(read.has_value(), GetParam().expected.has_value());
    // Past the assertion both sides are present or both are absent, so this return also guards the
    // reads of the expected value.
    if (!read) return;
    EXPECT_EQ(read->flash_fire.time, GetParam().expected->time);
    EXPECT_EQ(read->flash_fire.object, GetParam().expected->object);
}

INSTANTIATE_TEST_SUITE_P(Records, FlashDrivers, ::testing::ValuesIn(flash_cases), support::CaseName{});

// ---- tiles and curves ----

ParticleSettings sheet(std::uint32_t columns, std::uint32_t rows, bool single_row = false, std::uint32_t row = 0) {
    ParticleSettings settings;
    settings.tiles = {columns, rows};
    settings.single_row = single_row;
    settings.row = row;
    return settings;
}

struct TileCase {
    std::string_view name;
    ParticleSettings settings;
    float k = 0.0f;
    float offset = 0.0f;
    std::array<std::uint32_t, 2> cell{};
};

// Works on its own copy of the settings. An empty list still counts as frames being set, which is
// a different case from having none.
ParticleSettings with_frames(ParticleSettings settings, std::vector<float> frames) {
    settings.frames = std::move(frames);
    return settings;
}

// The life fraction times the number of cells, plus the offset, gives a cell counted along the
// rows. On a 2 by 2 sheet 0.5 gives cell 2, which is column 0 of row 1, and 1.0 gives cell 4,
// which wraps to the first. Frames replace the fraction: their last value 0.5 on four columns
// gives column 2. The 65536 by 65536 sheet has 2 to the 32nd cells, so a 32-bit product would
// become zero.
const TileCase tile_cases[] = {
    {"Start", sheet(2, 2), 0.0f, 0.0f, {0, 0}},
    {"ThirdCellRowByRow", sheet(2, 2), 0.5f, 0.0f, {0, 1}},
    {"LastCell", sheet(2, 2), 0.99f, 0.0f, {1, 1}},
    {"WrapsAtTheEnd", sheet(2, 2), 1.0f, 0.0f, {0, 0}},
    {"OffsetInTiles", sheet(2, 2), 0.0f, 1.0f, {1, 0}},
    {"NegativeGivesTheFirst", sheet(2, 2), 0.0f, -3.0f, {0, 0}},
    {"SingleRow", sheet(4, 3, true, 2), 0.5f, 0.0f, {2, 2}},
    {"EmptyFramesShowPositionOne", with_frames(sheet(2, 2), {}), 0.3f, 0.0f, {0, 0}},
    {"FramesSampled", with_frames(sheet(4, 1), {0.0f, 0.5f}), 1.0f, 0.0f, {2, 0}},
    {"NoColumnsCountAsOne", sheet(0, 2), 0.5f, 0.0f, {0, 1}},
    {"NoRowsCountAsOne", sheet(2, 0), 0.5f, 0.0f, {1, 0}},
    {"AHugeSheetDoesNotWrap", sheet(65536, 65536), 0.5f, 0.0f, {0, 32768}},
};

class Tiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(Tiles, FollowTheLife) {
    EXPECT_EQ(tile_at(GetParam().settings, GetParam().k, GetParam().offset), GetParam().cell);
}

INSTANTIATE_TEST_SUITE_P(Sheets, Tiles, ::testing::ValuesIn(tile_cases), support::CaseName{});

// Cell (3, 1) of a 4 by 2 sheet starts at 3/4 and 1/2 and ends at (1, 1), so mapping the two
// corners fixes both scale and offset. A sheet of zero by zero is treated as one cell and gives
// the identity.
TEST(Tiles, TheTransformShowsOneCellAndNeverDividesByZero) {
    const glm::mat3 cell = tile_transform(sheet(4, 2), {3, 1});
    EXPECT_EQ(cell * glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.75f, 0.5f, 1.0f));
    EXPECT_EQ(cell * glm::vec3(1.0f, 1.0f, 1.0f), glm::vec3(1.0f, 1.0f, 1.0f));
    const glm::mat3 empty = tile_transform(sheet(0, 0), {0, 0});
    EXPECT_EQ(empty, glm::mat3(1.0f));
}

// Points are spread evenly from birth to death. With three of them 0.25 lies halfway between the
// first two, giving 0.5; a fraction beyond 1 holds the last value, and a single point applies
// throughout.
TEST(Curves, AreSampledEvenlyOverTheLife) {
    EXPECT_EQ(sample(std::vector<float>{2.0f}, 0.7f), 2.0f);
    EXPECT_FLOAT_EQ(sample(std::vector<float>{0.0f, 1.0f, 0.0f}, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(sample(std::vector<float>{0.0f, 1.0f}, 2.0f), 1.0f);
    EXPECT_EQ(sample(std::vector<Colour>{{0, 0, 0, 0}, {1, 1, 1, 1}}, 0.5f), glm::vec4(0.5f));
}

}  // namespace
}  // namespace particles
