/*
 * Checks how JSON is read into the structs and enums of the sample records: defaults, null
 * handling, the object and array forms, numeric ranges and coded enums. Text goes through
 * `read_text` for one of the sample types, and either the fields or the complete error message is
 * compared. The field order, defaults and type names of those records are therefore part of what
 * the tests expect, and changing a sample record means going through the tables here as well.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/json/sample_records.hpp"

namespace quill::json {
namespace {

// Only `name` is required. The values expected for the others are the defaults of the record: 3,
// no slot and 1.0.
TEST(Record, AbsentFieldsKeepTheirDefaults) {
    const auto entry = read_text<sample::Entry>(R"({"name": "a"})");
    ASSERT_TRUE(entry.ok()) << entry.error();
    EXPECT_EQ(entry->name, "a");
    EXPECT_EQ(entry->count, 3);
    EXPECT_EQ(entry->slot, std::nullopt);
    EXPECT_EQ(entry->scale, 1.0f);
}

TEST(Record, ReadsEveryFieldByKeyInAnyOrder) {
    const auto entry = read_text<sample::Entry>(R"({"scale": 2, "slot": 4, "count": -9, "name": "b"})");
    ASSERT_TRUE(entry.ok()) << entry.error();
    EXPECT_EQ(entry->name, "b");
    EXPECT_EQ(entry->count, -9);
    EXPECT_EQ(entry->slot, 4);
    EXPECT_EQ(entry->scale, 2.0f);
}

// Here null leaves the field as if its key were not there, so `scale` keeps its default of 1.0.
// That holds only for fields that allow it: `name` and `count` refuse null in the table below.
TEST(Record, NullCountsAsAbsentForNullableAndOptionalFields) {
    const auto entry = read_text<sample::Entry>(R"({"name": "a", "slot": null, "scale": null})");
    ASSERT_TRUE(entry.ok()) << entry.error();
    EXPECT_EQ(entry->slot, std::nullopt);
    EXPECT_EQ(entry->scale, 1.0f);
}

// Keys are compared with case, so "Name" is just another unknown key and its number never clashes
// with the string field. A skipped value must still be valid JSON, as the trailing comma case
// below shows.
TEST(Record, SkipsUnknownKeysWhateverTheirValue) {
    const auto entry = read_text<sample::Entry>(R"({"other": [1, {"x": null}], "name": "a", "Name": 5})");
    ASSERT_TRUE(entry.ok()) << entry.error();
    EXPECT_EQ(entry->name, "a");
}

// One text and the whole message expected when it is read as an Entry.
struct Refusal {
    std::string text;
    std::string error;
};

class EntryRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(EntryRefuses, WithTheErrorText) {
    const auto entry = read_text<sample::Entry>(GetParam().text);
    ASSERT_FALSE(entry.ok()) << GetParam().text;
    EXPECT_EQ(entry.error(), GetParam().error);
}

// A wrong value is reported where that value starts: column 24 for a second field with a
// five-letter key after "name": "a". A duplicate points at the second value, and an absent field
// or a wrong length at the start of the record. Floating-point numbers are quoted as parsed, not
// as typed, so 1e2 appears as `100.0`. In array form ["a"] is refused although {"name": "a"}
// reads, so the default of `count` does not help there; surplus elements are refused as well,
// where an object would skip unknown keys.
INSTANTIATE_TEST_SUITE_P(
    Rules, EntryRefuses,
    testing::Values(
        Refusal{R"({})", "missing field `name` at line 1 column 1"},
        Refusal{R"({"count": 1})", "missing field `name` at line 1 column 1"},
        Refusal{R"({"name": "a", "name": "b"})", "duplicate field `name` at line 1 column 23"},
        Refusal{R"({"name": "a", "other": [1,]})", "trailing comma at line 1 column 27"},
        Refusal{R"({"name": null})", "invalid type: null, expected a string at line 1 column 10"},
        Refusal{R"({"name": "a", "count": null})", "invalid type: null, expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "count": 2.5})", "invalid type: floating point `2.5`, expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "count": 30.0})", "invalid type: floating point `30.0`, expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "count": 1e2})", "invalid type: floating point `100.0`, expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "count": true})", "invalid type: boolean `true`, expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "count": "5"})", "invalid type: string \"5\", expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "count": 2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "count": -2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 24"},
        Refusal{R"({"name": "a", "scale": "1"})", "invalid type: string \"1\", expected f32 at line 1 column 24"},
        Refusal{R"({"name": "a", "scale": 1e39})", "invalid value: floating point `1e39`, expected f32 at line 1 column 24"},
        Refusal{R"({"name": "a", "scale": -3.4028236e38})",
                "invalid value: floating point `-3.4028236e38`, expected f32 at line 1 column 24"},
        Refusal{R"({"name": "a", "scale": false})", "invalid type: boolean `false`, expected f32 at line 1 column 24"},
        Refusal{R"("entry")", "invalid type: string \"entry\", expected struct Entry at line 1 column 1"},
        Refusal{R"(5)", "invalid type: integer `5`, expected struct Entry at line 1 column 1"},
        Refusal{R"([])", "invalid length 0, expected struct Entry with 4 elements at line 1 column 1"},
        Refusal{R"(["a"])", "invalid length 1, expected struct Entry with 4 elements at line 1 column 1"},
        Refusal{R"(["a", 1, null, 2, 0])", "invalid length 5, expected fewer elements in array at line 1 column 1"},
        Refusal{R"(["a", 1.5, null])", "invalid type: floating point `1.5`, expected i32 at line 1 column 7"}));

TEST(Record, IntegerFieldTakesTheWholeWidth) {
    const auto low = read_text<sample::Entry>(R"({"name": "a", "count": -2147483648})");
    ASSERT_TRUE(low.ok()) << low.error();
    // Written as a subtraction because 2147483648 is too big for an int literal.
    EXPECT_EQ(low->count, -2147483647 - 1);
    const auto high = read_text<sample::Entry>(R"({"name": "a", "count": 2147483647})");
    ASSERT_TRUE(high.ok()) << high.error();
    EXPECT_EQ(high->count, 2147483647);
}

// A float field also takes integer literals and exponents, and rounds to the nearest float.
TEST(Record, FloatFieldTakesAnyNumber) {
    const auto whole = read_text<sample::Entry>(R"({"name": "a", "scale": 5})");
    ASSERT_TRUE(whole.ok()) << whole.error();
    EXPECT_EQ(whole->scale, 5.0f);
    const auto fraction = read_text<sample::Entry>(R"({"name": "a", "scale": 0.1})");
    ASSERT_TRUE(fraction.ok()) << fraction.error();
    EXPECT_EQ(fraction->scale, 0.1f);
    const auto exponent = read_text<sample::Entry>(R"({"name": "a", "scale": -25E-1})");
    ASSERT_TRUE(exponent.ok()) << exponent.error();
    EXPECT_EQ(exponent->scale, -2.5f);
    // Slightly above the largest float, but it rounds down to it and is accepted. 3.4028236e38,
    // refused above in its negative form, lies past the rounding limit and would become infinite.
    const auto largest = read_text<sample::Entry>(R"({"name": "a", "scale": 3.4028235e38})");
    ASSERT_TRUE(largest.ok()) << largest.error();
    EXPECT_EQ(largest->scale, std::numeric_limits<float>::max());
}

// Elements are matched by position, in the order name, count, slot, scale. Leaving off the last
// one gives its default, just as an absent key does.
TEST(Record, ArrayFormLeavesOffTrailingDefaultedFields) {
    const auto short_form = read_text<sample::Entry>(R"(["a", 8, null])");
    ASSERT_TRUE(short_form.ok()) << short_form.error();
    EXPECT_EQ(short_form->name, "a");
    EXPECT_EQ(short_form->count, 8);
    EXPECT_EQ(short_form->slot, std::nullopt);
    EXPECT_EQ(short_form->scale, 1.0f);

    const auto long_form = read_text<sample::Entry>(R"(["b", 9, 2, 0.5])");
    ASSERT_TRUE(long_form.ok()) << long_form.error();
    EXPECT_EQ(long_form->slot, 2);
    EXPECT_EQ(long_form->scale, 0.5f);
}

// Taking an array is a property of the record type, not of records in general: Entry accepts one,
// and Coins reports it as a wrong type before looking at the elements.
TEST(Record, ObjectOnlyRecordRefusesTheArrayForm) {
    const auto coins = read_text<sample::Coins>("[1, 2]");
    ASSERT_FALSE(coins.ok());
    EXPECT_EQ(coins.error(), "invalid type: sequence, expected struct Coins at line 1 column 1");
}

struct UnsignedCase {
    std::string text;
    std::string error;  // empty when it reads
};

class U64Field : public testing::TestWithParam<UnsignedCase> {};

// An empty `error` marks a case that must read, and the value expected is then fixed at the
// largest u64. Another accepted case with a different number would need a field of its own for it.
TEST_P(U64Field, TakesOnlyWholeNumbersInRange) {
    const auto coins = read_text<sample::Coins>(GetParam().text);
    if (GetParam().error.empty()) {
        ASSERT_TRUE(coins.ok()) << coins.error();
        EXPECT_EQ(coins->gems, 18446744073709551615u);
        return;
    }
    ASSERT_FALSE(coins.ok());
    EXPECT_EQ(coins.error(), GetParam().error);
}

// -5 is still an integer, so it is an "invalid value". 18446744073709551616 is one past the
// largest u64; the parser has already turned it into a floating-point number, so it is refused as
// a wrong type and quoted in rounded form.
INSTANTIATE_TEST_SUITE_P(
    Wallet, U64Field,
    testing::Values(
        UnsignedCase{R"({"gems": 18446744073709551615})", ""},
        UnsignedCase{R"({"gems": -5})", "invalid value: integer `-5`, expected u64 at line 1 column 10"},
        UnsignedCase{R"({"gems": 2.5})", "invalid type: floating point `2.5`, expected u64 at line 1 column 10"},
        UnsignedCase{R"({"gems": 18446744073709551616})",
                     "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 10"},
        UnsignedCase{R"({"gems": "5"})", "invalid type: string \"5\", expected u64 at line 1 column 10"}));

// `read` decides which way a case is checked: when it is set the text must give that variant and
// `error` is ignored, otherwise the message must match.
struct EnumCase {
    std::string text;
    std::optional<sample::Smoothing> read;
    std::string error;
};

class EnumField : public testing::TestWithParam<EnumCase> {};

TEST_P(EnumField, TakesTheTextOrAOneKeyObject) {
    const auto smoothing = read_text<sample::Smoothing>(GetParam().text);
    if (GetParam().read) {
        ASSERT_TRUE(smoothing.ok()) << smoothing.error();
        EXPECT_EQ(*smoothing, *GetParam().read);
        return;
    }
    ASSERT_FALSE(smoothing.ok());
    EXPECT_EQ(smoothing.error(), GetParam().error);
}

// A variant is written either as its name or as an object with that name as the single key and
// null as the value. Names are compared with case. An unknown name is reported at the start of the
// whole value, even inside an object, whereas a value other than null is reported at its own
// position, column 10. Zero or two keys give a length error.
INSTANTIATE_TEST_SUITE_P(
    Variants, EnumField,
    testing::Values(
        EnumCase{R"("Fxaa")", sample::Smoothing::Fxaa, ""},
        EnumCase{R"({"Fxaa": null})", sample::Smoothing::Fxaa, ""},
        EnumCase{R"("smaa")", std::nullopt,
                 "unknown variant `smaa`, expected one of `Off`, `Msaa`, `Fxaa`, `Smaa` at line 1 column 1"},
        EnumCase{R"({"Fxaa": 1})", std::nullopt, "invalid type: integer `1`, expected unit variant at line 1 column 10"},
        EnumCase{R"({"Fxaa": {}})", std::nullopt, "invalid type: map, expected unit variant at line 1 column 10"},
        EnumCase{R"({"Taa": null})", std::nullopt,
                 "unknown variant `Taa`, expected one of `Off`, `Msaa`, `Fxaa`, `Smaa` at line 1 column 1"},
        EnumCase{R"({"Off": null, "Msaa": null})", std::nullopt,
                 "invalid length 2, expected a map with a single key at line 1 column 1"},
        EnumCase{R"({})", std::nullopt, "invalid length 0, expected a map with a single key at line 1 column 1"},
        EnumCase{R"(2)", std::nullopt,
                 "invalid type: integer `2`, expected one of `Off`, `Msaa`, `Fxaa`, `Smaa` at line 1 column 1"}));

// The same scheme as EnumCase, for whichever enum a test needs: an empty `read` means that the
// error is expected.
template <class E>
struct CodeCase {
    std::string text;
    std::optional<E> read;
    std::string error;
};

// Has to return void because the ASSERT macros leave with a plain return. They leave only this
// helper, so the caller's loop goes on to its remaining cases, and the text is added to each
// message to tell which one failed.
template <class E>
void expect_code(const CodeCase<E>& c) {
    const auto read = read_text<E>(c.text);
    if (c.read) {
        ASSERT_TRUE(read.ok()) << c.text << ": " << read.error();
        EXPECT_EQ(*read, *c.read) << c.text;
        return;
    }
    ASSERT_FALSE(read.ok()) << c.text;
    EXPECT_EQ(read.error(), c.error) << c.text;
}

// The codes have a gap: 0 and 2 name variants, while 1 and the largest u32 fall back to Other. The
// fallback covers only unlisted codes; a value that is no u32 at all, such as 2.0, -1 or null, is
// still an error.
TEST(CodedEnum, ANumberCodeNamesItsVariantAndAnUnlistedCodeGivesTheOtherOne) {
    using enum sample::LampKind;
    const CodeCase<sample::LampKind> cases[] = {
        {"0", Spot, ""},
        {"2", Point, ""},
        {"1", Other, ""},
        {"4294967295", Other, ""},
        {"2.0", std::nullopt, "invalid type: floating point `2.0`, expected u32 at line 1 column 1"},
        {"-1", std::nullopt, "invalid value: integer `-1`, expected u32 at line 1 column 1"},
        {R"("2")", std::nullopt, "invalid type: string \"2\", expected u32 at line 1 column 1"},
        {"null", std::nullopt, "invalid type: null, expected u32 at line 1 column 1"},
    };
    for (const auto& c : cases) expect_code(c);
}

// The text is a code and need not match the variant's name: "mul" gives Multiply, and "Add" with a
// capital is not listed and gives Other. That differs from Smoothing, where an unlisted name is
// refused.
TEST(CodedEnum, ATextCodeNamesItsVariantAndAnUnlistedTextGivesTheOtherOne) {
    using enum sample::Blend;
    const CodeCase<sample::Blend> cases[] = {
        {R"("add")", Add, ""},
        {R"("mul")", Multiply, ""},
        {R"("Add")", Other, ""},
        {R"("")", Other, ""},
        {"1", std::nullopt, "invalid type: integer `1`, expected a string at line 1 column 1"},
    };
    for (const auto& c : cases) expect_code(c);
}

// The flag is a bool in the struct but an i32 in the JSON. An absent key leaves it off, as the
// case with only "clip" shows, and in array form it is the first element.
TEST(IntegerFlag, AnyIntegerButZeroIsOnAndOtherKindsRefuse) {
    const std::pair<const char*, bool> flags[] = {{R"({"melee": 1})", true}, {R"({"melee": -7})", true},
                                                  {R"({"melee": 0})", false}, {R"({"clip": 3})", false},
                                                  {R"([2147483647])", true}};
    for (const auto& [text, on] : flags) {
        const auto gun = read_text<sample::Gun>(text);
        ASSERT_TRUE(gun.ok()) << text << ": " << gun.error();
        EXPECT_EQ(gun->melee, on) << text;
    }
    // The i32 rules apply before the test for zero, so a JSON true is refused, and so is
    // 2147483648, although it is not zero.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"melee": true})", "invalid type: boolean `true`, expected i32 at line 1 column 11"},
        {R"({"melee": 1.0})", "invalid type: floating point `1.0`, expected i32 at line 1 column 11"},
        {R"({"melee": null})", "invalid type: null, expected i32 at line 1 column 11"},
        {R"({"melee": 2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 11"},
    };
    for (const auto& [text, error] : refused) {
        const auto gun = read_text<sample::Gun>(text);
        ASSERT_FALSE(gun.ok()) << text;
        EXPECT_EQ(gun.error(), error);
    }
}

TEST(Record, NestedRecordErrorsPointIntoTheNestedValue) {
    const auto look = read_text<sample::Look>("{\n  \"inner\": {\"id\": \"x\"}\n}");
    ASSERT_FALSE(look.ok());
    EXPECT_EQ(look.error(), "invalid type: string \"x\", expected i32 at line 2 column 19");
}

// Mixes the forms in one text: the enum as an object, the inner record as an array, the float from
// an integer. `music` is left out and keeps its default of 0.8. Comparing 0.25 exactly is sound
// because a double holds it without rounding.
TEST(Record, ReadsNestedRecordsEnumsAndContainers) {
    const auto look = read_text<sample::Look>(
        R"({"fov": 90, "smoothing": {"Off": null}, "inner": [12, "t"], "list": [1, -2], "extra": {"k": 0.25}})");
    ASSERT_TRUE(look.ok()) << look.error();
    EXPECT_EQ(look->fov, 90.0f);
    EXPECT_EQ(look->music, 0.8f);
    EXPECT_EQ(look->smoothing, sample::Smoothing::Off);
    EXPECT_EQ(look->inner, (sample::Inner{12, "t"}));
    EXPECT_EQ(look->list, (std::vector<std::int32_t>{1, -2}));
    EXPECT_EQ(look->extra.at("k"), 0.25);
}

}  // namespace
}  // namespace quill::json
