/*
 * Checks the parsers for a screen's atlases, fonts, texture filters and strings, and the search
 * for a texture file on disk. The parsers take text and return a core::Result: the failure cases
 * compare the whole error message, position included, and the other tests look into the returned
 * maps. Four small wrappers bring the parsers, whose result types differ, to one signature, so
 * that one table can hold them all. The texture cases write real files into a temporary folder
 * instead.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "ngui/ngui.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/temp_folder.hpp"

namespace ngui {
namespace {

// Success becomes an empty string, so a case whose text parses after all fails against its
// expected message.
template <class T>
std::string error_of(core::Result<T> read) {
    return read ? "" : read.error();
}

struct FileErrorCase {
    const char* name;
    std::string (*read)(std::string_view);
    const char* text;
    const char* error;
};

std::string atlases_error(std::string_view text) { return error_of(parse_atlases(text)); }
std::string fonts_error(std::string_view text) { return error_of(parse_fonts(text)); }
std::string filters_error(std::string_view text) { return error_of(parse_filters(text)); }
std::string strings_error(std::string_view text) { return error_of(parse_strings(text)); }

class CompanionErrors : public testing::TestWithParam<FileErrorCase> {};

TEST_P(CompanionErrors, FailWithTheExactText) { EXPECT_EQ(GetParam().read(GetParam().text), GetParam().error); }

// Columns count from 1 and name the place where the offending value begins. A missing field points
// at the opening brace of its record, column 6 in {"a":{, and a duplicate field at its second
// value, column 27. Records may also be written as arrays, whose length then has to match the
// number of fields. 2147483648 is one more than an i32 can hold.
const FileErrorCase ERROR_CASES[] = {
    {"AtlasMissingSprites", atlases_error, R"({"a":{"png":"a.png"}})", "missing field `sprites` at line 1 column 6"},
    {"AtlasDuplicatePng", atlases_error, R"({"a":{"png":"a.png","png":"b.png","sprites":{}}})",
     "duplicate field `png` at line 1 column 27"},
    {"AtlasArrayOfOne", atlases_error, R"({"a":["a.png"]})",
     "invalid length 1, expected struct AtlasDef with 2 elements at line 1 column 6"},
    {"AtlasSpriteNotNumbers", atlases_error, R"({"a":{"png":"a.png","sprites":{"s":[1,"x"]}}})",
     "invalid type: string \"x\", expected f32 at line 1 column 39"},
    {"AtlasNotARecord", atlases_error, R"({"a":3})", "invalid type: integer `3`, expected struct AtlasDef at line 1 column 6"},
    {"FontGlyphOfSix", fonts_error, R"({"f":{"png":"f.png","size":32,"glyphs":{"65":[0,0,1,1,0,0]}}})",
     "invalid length 6, expected an array of length 7 at line 1 column 46"},
    {"FontGlyphOfEight", fonts_error, R"({"f":{"png":"f.png","size":32,"glyphs":{"65":[0,0,1,1,0,0,1,1]}}})",
     "invalid length 8, expected an array of length 7 at line 1 column 46"},
    {"FontMissingSize", fonts_error, R"({"f":{"png":"f.png","glyphs":{}}})", "missing field `size` at line 1 column 6"},
    {"FontPageOfThree", fonts_error, R"({"f":{"png":"f.png","size":32,"page":[1,2,3],"glyphs":{}}})",
     "invalid length 3, expected an array of length 2 at line 1 column 38"},
    {"FontArrayOfThree", fonts_error, R"({"f":["f.png",32,null]})",
     "invalid length 3, expected struct FontDef with 4 elements at line 1 column 6"},
    {"FilterWithFraction", filters_error, R"({"a.png":1.5})", "invalid type: floating point `1.5`, expected i32 at line 1 column 10"},
    {"FilterBeyondI32", filters_error, R"({"a.png":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
    {"StringNotText", strings_error, R"({"k":1})", "invalid type: integer `1`, expected a string at line 1 column 6"},
    {"StringsNotAnObject", strings_error, R"([])", "invalid type: sequence, expected a map at line 1 column 1"},
};

INSTANTIATE_TEST_SUITE_P(CompanionFiles, CompanionErrors, testing::ValuesIn(ERROR_CASES), support::CaseName{});

TEST(CompanionFiles, SpriteListsOfAnyLengthTakeMissingNumbersAsZero) {
    // An unknown field such as extra is skipped without an error.
    const auto atlases = parse_atlases(R"({"a":{"png":"a.png","sprites":{},"extra":1},"a":{"png":"later.png","sprites":{}}})");
    ASSERT_TRUE(atlases) << atlases.error();
    EXPECT_EQ(atlases->at("a").png, "later.png");  // a repeated atlas keeps the later one
    const auto again = parse_atlases(R"({"a":{"png":"a.png","sprites":{"four":[1,2,3,4],"eight":[1,2,3,4,5,6,7,8],
        "twelve":[1,2,3,4,5,6,7,8,9,10,11,12],"hollow":[0,0,8,8,2,2,2,2,0,0,0,0,0.6],"filled":[0,0,8,8,2,2,2,2,0,0,0,0,0.5]}}})");
    ASSERT_TRUE(again) << again.error();
    const auto& sprites = again->at("a").sprites;
    // Numbers 1 to 4 fill the first vector, 5 to 8 the second and 9 to 12 the padding; whatever a
    // shorter list leaves out stays zero.
    EXPECT_EQ(sprites.at("four"), (SpriteFrame{{1, 2, 3, 4}, glm::vec4(0), glm::vec4(0), false}));
    EXPECT_EQ(sprites.at("eight"), (SpriteFrame{{1, 2, 3, 4}, {5, 6, 7, 8}, glm::vec4(0), false}));
    EXPECT_EQ(sprites.at("twelve").padding, glm::vec4(9, 10, 11, 12));
    // The thirteenth number is the hollow flag, and it has to be above 0.5: 0.6 sets it, exactly
    // 0.5 does not.
    EXPECT_TRUE(sprites.at("hollow").hollow);
    EXPECT_FALSE(sprites.at("filled").hollow);
}

TEST(CompanionFiles, FontsReadTheirGlyphsAndAPageOfNoneIsAbsent) {
    // Font f names its fields, while g gives the same four as an array in the order png, size,
    // page, glyphs. A null page and a page left out both read as no page.
    const auto fonts = parse_fonts(R"({"f":{"png":"f.png","size":32,"page":null,"glyphs":{"65":[1,2,3,4,5,6,7]}},
                                       "g":["g.png",16,[256,128],{}]})");
    ASSERT_TRUE(fonts) << fonts.error();
    EXPECT_FALSE(fonts->at("f").page);
    EXPECT_EQ(fonts->at("f").glyphs.at("65"), (GlyphMetrics{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(fonts->at("g").page, glm::vec2(256, 128));
    const auto absent = parse_fonts(R"({"f":{"png":"f.png","size":32,"glyphs":{}}})");
    ASSERT_TRUE(absent) << absent.error();
    EXPECT_FALSE(absent->at("f").page);
}

TEST(CompanionFiles, OnlyFilterZeroIsPointSampling) {
    // A repeated file name is accepted here, and a negative number is valid too: anything other
    // than 0 gives Smooth.
    const auto filters = parse_filters(R"({"a.png":0,"b.png":1,"c.png":-4,"a.png":0})");
    ASSERT_TRUE(filters) << filters.error();
    EXPECT_EQ(filters->at("a.png"), TextureFilter::Point);
    EXPECT_EQ(filters->at("b.png"), TextureFilter::Smooth);
    EXPECT_EQ(filters->at("c.png"), TextureFilter::Smooth);
}

TEST(CompanionFiles, StringsKeepTheLaterOfARepeatedKey) {
    // A repeated key in a map overwrites the earlier one, unlike a repeated field inside a record,
    // which is an error in the table above.
    const auto strings = parse_strings(R"({"k":"first","k":"second","other":""})");
    ASSERT_TRUE(strings) << strings.error();
    EXPECT_EQ(strings->at("k"), "second");
    EXPECT_EQ(strings->at("other"), "");
}

// The files are created in the screen's texture folder; path is the expected answer, relative to
// the data folder.
struct TextureCase {
    const char* name;
    std::vector<const char*> files;
    const char* wanted;
    const char* path;
};

class TextureLookup : public testing::TestWithParam<TextureCase> {};

TEST_P(TextureLookup, FindsTheNumberedFileOrThePlainName) {
    support::TempFolder data;
    // For NoFolder the list is empty, so this loop writes nothing and the search has no texture
    // folder to read.
    for (const char* file : GetParam().files) support::write_text(data.path() / "ui/menu/textures" / file, "png");
    EXPECT_EQ(find_ngui_texture(data.path(), "menu", GetParam().wanted), GetParam().path);
}

// A match is the wanted name, an underscore, one or more hex digits of either case and .png. Among
// several the first by name wins, not the first written: cursor_34.png is created before
// cursor_12.png, yet the latter is found. Without a match the plain name is returned, even though
// no such file exists in these cases.
const TextureCase TEXTURE_CASES[] = {
    {"HexSuffix", {"cursor_1a2B.png"}, "cursor", "ui/menu/textures/cursor_1a2B.png"},
    {"NoDigitsOrNotHex", {"cursor_.png", "cursor_xyz.png", "cursor_1_2.png"}, "cursor", "ui/menu/textures/cursor.png"},
    {"FirstInNameOrder", {"cursor_34.png", "cursor_12.png", "cursor_ff.png"}, "cursor", "ui/menu/textures/cursor_12.png"},
    {"CaseMatters", {"Cursor_12.png"}, "cursor", "ui/menu/textures/cursor.png"},
    {"OtherExtension", {"cursor_12.jpg", "cursor_12.png.bak"}, "cursor", "ui/menu/textures/cursor.png"},
    {"NoFolder", {}, "cursor", "ui/menu/textures/cursor.png"},
};

INSTANTIATE_TEST_SUITE_P(CompanionFiles, TextureLookup, testing::ValuesIn(TEXTURE_CASES), support::CaseName{});

}  // namespace
}  // namespace ngui
