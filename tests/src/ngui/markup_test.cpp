/*
 * Checks how label text with colour and style tags becomes coloured characters, and how such
 * characters are measured with a font. The markup cases fold the parser's output into runs of one
 * colour, which keeps the expected values short. The measuring cases send their text through the
 * same parser first, so tags are already gone when widths are added up. Small fonts built in place
 * supply the advances, and widths and line heights are expected in font units, not label units.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ngui/ngui.hpp"
#include "support/case_name.hpp"

namespace ngui {
namespace {

const glm::vec4 WHITE{1.0f};
const glm::vec4 RED{1.0f, 0.0f, 0.0f, 1.0f};
const glm::vec4 GREEN{0.0f, 1.0f, 0.0f, 1.0f};

// One run of characters that share a colour.
struct Run {
    std::u32string text;
    glm::vec4 colour;
    // Lets gtest compare whole vectors of runs. Colours are compared exactly, without a tolerance.
    bool operator==(const Run&) const = default;
};

// Neighbours of equal colour merge, so a style tag that vanishes between them leaves no seam:
// "bold" and " x" come out as one run.
std::vector<Run> runs(const std::vector<ColouredChar>& chars) {
    std::vector<Run> out;
    for (const ColouredChar& c : chars) {
        // The empty test must come first, as back() on an empty vector is undefined.
        if (out.empty() || out.back().colour != c.colour) out.push_back({U"", c.colour});
        out.back().text.push_back(c.code);
    }
    return out;
}

struct MarkupCase {
    const char* name;
    const char* text;
    std::vector<Run> expected;
};

class Markup : public testing::TestWithParam<MarkupCase> {};

// White is the base colour, in force before a tag sets another and again once the last one is
// popped.
TEST_P(Markup, GivesTheRuns) { EXPECT_EQ(runs(parse_markup(GetParam().text, WHITE)), GetParam().expected); }

// A pop removes one colour, so in NestedColours c is red again and d is white. Text that fails to
// form a known tag is kept as written, brackets included. A cut UTF-8 sequence becomes one U+FFFD
// and does not swallow the bracket after it, so the tag still works.
const MarkupCase MARKUP_CASES[] = {
    {"ColourThenPop", "[ff0000]red[-] plain", {{U"red", RED}, {U" plain", WHITE}}},
    {"PopWithNothingPushed", "[-]a[-]", {{U"a", WHITE}}},
    {"NestedColours", "[FF0000]a[00ff00]b[-]c[-]d", {{U"a", RED}, {U"b", GREEN}, {U"c", RED}, {U"d", WHITE}}},
    {"PushedColourIsOpaque", "[80ff00]x", {{U"x", glm::vec4(128.0f / 255.0f, 1.0f, 0.0f, 1.0f)}}},
    {"StyleTagsVanish", "[b]bold[/b] [i][u][s][c][sub][sup]x[//sup]", {{U"bold x", WHITE}}},
    {"UrlTags", "[url=x]link[/url]", {{U"link", WHITE}}},
    {"ShortUrlPrefixIsText", "[ur]x", {{U"[ur]x", WHITE}}},
    {"UnclosedColour", "[00FF00", {{U"[00FF00", WHITE}}},
    {"UnknownTag", "a[ab]b", {{U"a[ab]b", WHITE}}},
    {"NotHex", "[ff00fG]x", {{U"[ff00fG]x", WHITE}}},
    {"ClosingBracketAndNewline", "a]\n[", {{U"a]\n[", WHITE}}},
    {"FirstClosingBracketEndsTheTag", "[[ff0000]x", {{U"[", WHITE}, {U"x", RED}}},
    {"Utf8", "[ff0000]\xc3\xa9\xe2\x82\xac", {{U"\u00e9\u20ac", RED}}},
    {"CutSequenceBeforeATag", "\xc3[ff0000]x", {{U"\ufffd", WHITE}, {U"x", RED}}},
    {"NonAsciiTagIsText", "[\xc3\xa9]x", {{U"[\u00e9]x", WHITE}}},
    {"Empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(LabelMarkup, Markup, testing::ValuesIn(MARKUP_CASES), support::CaseName{});

FontDef font_of(float size, std::initializer_list<std::pair<const char*, float>> advances) {
    FontDef font;
    font.size = size;
    for (const auto& [code, advance] : advances) font.glyphs[code] = GlyphMetrics{0, 0, 4, 4, 0, 0, advance};
    return font;
}

// The fallback goes one way: b has its own glyph under 98, but B has none under 66 and gives null.
// For c both 99 and 67 are missing.
TEST(GlyphMetrics, ALowerCaseLetterFallsBackToItsCapital) {
    const FontDef font = font_of(40, {{"65", 10}, {"98", 7}, {"49", 3}});
    EXPECT_EQ(find_glyph(font, U'A')->advance, 10.0f);
    EXPECT_EQ(find_glyph(font, U'a')->advance, 10.0f);
    EXPECT_EQ(find_glyph(font, U'b')->advance, 7.0f);
    EXPECT_EQ(find_glyph(font, U'B'), nullptr);  // only lower case falls back
    EXPECT_EQ(find_glyph(font, U'1')->advance, 3.0f);
    EXPECT_EQ(find_glyph(font, U'c'), nullptr);
}

struct MeasureCase {
    const char* name;
    const char* text;
    float label_size;
    glm::vec2 spacing;
    std::vector<float> widths;
    float max_width;
    float line_height;
};

class Measure : public testing::TestWithParam<MeasureCase> {};

// The expected line count is the number of widths, so an empty line needs its own 0 in the table.
TEST_P(Measure, GivesLinesInFontUnits) {
    const FontDef font = font_of(40, {{"65", 10}, {"66", 6}});
    const MeasureCase& c = GetParam();
    const auto measure = measure_text(parse_markup(c.text, WHITE), font, c.label_size, c.spacing);
    EXPECT_EQ(measure.lines, c.widths.size());
    EXPECT_EQ(measure.line_widths, c.widths);
    EXPECT_EQ(measure.max_width, c.max_width);
    EXPECT_EQ(line_height(font, c.label_size, c.spacing), c.line_height);
}

// Spacing is scaled by font size over label size: in Lines, 10 * 40 / 40 is added to the 40 of the
// font, giving 50. TinyLabel also measures "a" with the glyph of A.
const MeasureCase MEASURE_CASES[] = {
    // 5 * (10 + 2 * 40 / 20)
    {"SpacingInLabelUnits", "AAAAA", 20, {2, 0}, {70}, 70, 40},
    {"MarkupAndMissingGlyphsAddNothing", "[ff0000]A?B[-]", 20, {0, 0}, {16}, 16, 40},
    {"Lines", "AB\n\nA", 40, {0, 10}, {16, 0, 10}, 16, 50},
    {"EmptyIsOneLine", "", 20, {0, 0}, {0}, 0, 40},
    // label size below 1 counts as 1: 10 + 1 * 40
    {"TinyLabel", "a", 0.25f, {1, 1}, {50}, 50, 80},
};

INSTANTIATE_TEST_SUITE_P(GlyphMetrics, Measure, testing::ValuesIn(MEASURE_CASES), support::CaseName{});

}  // namespace
}  // namespace ngui
