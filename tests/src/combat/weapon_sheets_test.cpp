/*
 * Writes small JSON texts into a temporary folder and checks what the readers make of them: the
 * weapon sheet and its narrower views, a weapon's info.json, the rocket table and the head
 * coefficients. Tables of cases pair a text with the record expected from it, or with none where
 * the file must be refused. expect_read settles each pair: a value has to match, while a refusal
 * must carry a message but no system read error, which sets a bad file apart from a missing one.
 * Expected records start from their defaults, so a case names just the fields that differ.
 */
#include "combat/weapon_sheets.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace weapons {
namespace {

// Returns a reference into the result, so it must not be kept after the result is gone; a
// temporary lasts through the comparison in EXPECT_EQ. On an error the test is marked failed and
// an empty value is returned, so the caller goes on without touching a missing value.
template <class T>
const T& value_of(const FileResult<T>& read) {
    static const T empty{};
    const T* value = std::get_if<T>(&read);
    // The streamed part is evaluated only when the check fails, so std::get meets a FileError here
    // and does not throw on good results.
    EXPECT_NE(value, nullptr) << std::get<FileError>(read).message;
    return value ? *value : empty;
}

// The value, or, given none, a file that was read but refused.
template <class T>
void expect_read(const FileResult<T>& read, const std::optional<T>& expected) {
    if (expected) {
        EXPECT_EQ(value_of(read), *expected);
        return;
    }
    const FileError* error = std::get_if<FileError>(&read);
    ASSERT_NE(error, nullptr);
    // read_error is for files the system could not read. Here the file was read, so the fault must
    // be reported in message alone.
    EXPECT_EQ(error->read_error, std::nullopt);
    EXPECT_FALSE(error->message.empty());
}

struct SheetCase {
    std::string_view name;
    std::string_view text;
    std::optional<WeaponSheet> expected;  // none: the file is bad
};

// A record built from its defaults by one edit.
template <class Record, class Edit>
Record made(Edit edit) {
    Record record{};
    edit(record);
    return record;
}

// The edit is applied to a default record under the id Weapon1, the one the accepted texts in
// sheet_cases use.
template <class Edit>
WeaponSheet sheet_of(Edit edit) {
    return {{"Weapon1", made<WeaponDef>(edit)}};
}

// A flag or an integer must be written as a plain integer: 1.0, 9e1, true, null and quoted digits
// are refused, and so is 2147483648, one more than a 32-bit int holds. A repeated weapon id is
// allowed and the later record replaces the earlier one whole, so its ammoInClip returns to the
// default. A key repeated inside one record is an error. One bad record refuses the whole file.
const SheetCase sheet_cases[] = {
    {"only_clip_size", R"({"Weapon1": {"ammoInClip": 12}})", sheet_of([](WeaponDef& d) { d.ammoInClip = 12; })},
    {"unknown_keys_skipped", R"({"Weapon1": {"foo": [1, 2], "flamethrower": true}})", sheet_of([](WeaponDef&) {})},
    {"records_and_lists",
     R"({"Weapon1": {"isMelee": 1, "tekKoof": 2, "damageByTier": [10, 12.5],
         "damageRange": {"x": 10, "y": 20.5}, "gunPosition": {"x": 1, "y": -2, "z": 0.5}}})",
     sheet_of([](WeaponDef& d) {
         d.isMelee = true;
         d.tekKoof = 2.0f;
         d.damageByTier = {10.0f, 12.5f};
         d.damageRange = {10.0f, 20.5f};
         d.gunPosition = {1.0f, -2.0f, 0.5f};
     })},
    {"repeated_id_keeps_later", R"({"Weapon1": {"ammoInClip": 1}, "Weapon1": {"maxAmmo": 9}})",
     sheet_of([](WeaponDef& d) { d.maxAmmo = 9; })},
    {"empty_sheet", "{}", WeaponSheet{}},
    {"any_flag_but_zero_is_on", R"({"Weapon1": {"isMelee": -1, "railgun": 2, "freezer": 0, "isDoubleShot": 1}})",
     sheet_of([](WeaponDef& d) {
         // -1 and 2 turn a flag on just as 1 does. freezer is 0 in the text, so it is not set
         // here.
         d.isMelee = true;
         d.railgun = true;
         d.isDoubleShot = true;
     })},
    {"flag_as_fraction", R"({"Weapon1": {"isZooming": 1.0}})", std::nullopt},
    {"flag_as_null", R"({"Weapon1": {"bazooka": null}})", std::nullopt},
    {"flag_as_boolean", R"({"Weapon1": {"isMelee": true}})", std::nullopt},
    {"integer_as_fraction", R"({"Weapon1": {"maxAmmo": 90.0}})", std::nullopt},
    {"integer_with_exponent", R"({"Weapon1": {"maxAmmo": 9e1}})", std::nullopt},
    {"integer_out_of_range", R"({"Weapon1": {"ammoInClip": 2147483648}})", std::nullopt},
    {"integer_as_text", R"({"Weapon1": {"ammoInClip": "12"}})", std::nullopt},
    {"number_as_null", R"({"Weapon1": {"tekKoof": null}})", std::nullopt},
    {"range_without_y", R"({"Weapon1": {"damageRange": {"x": 10}}})", std::nullopt},
    {"position_without_z", R"({"Weapon1": {"gunPosition": {"x": 1, "y": 2}}})", std::nullopt},
    {"key_twice_in_record", R"({"Weapon1": {"ammoInClip": 1, "ammoInClip": 2}})", std::nullopt},
    {"record_as_array", R"({"Weapon1": [1, 12]})", std::nullopt},
    {"one_bad_record_spoils_all", R"({"Weapon1": {"ammoInClip": 1}, "Weapon2": {"isZooming": false}})", std::nullopt},
    {"trailing_text", R"({"Weapon1": {}} x)", std::nullopt},
    {"not_an_object", "[]", std::nullopt},
};

class WeaponSheetCases : public testing::TestWithParam<SheetCase> {};

TEST_P(WeaponSheetCases, ReadsOrRejectsTheWholeFile) {
    const SheetCase& c = GetParam();
    // A new folder for each case, so no file from an earlier case can be read by mistake.
    support::TempFolder data;
    data.write(SHEET_FILE, c.text);
    expect_read(read_weapon_sheet(data.path()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Sheets, WeaponSheetCases, testing::ValuesIn(sheet_cases),
                         support::CaseName{});

// The folder is left empty. This is the opposite of expect_read's refusal: read_error must be
// present and hold the system's text.
TEST(WeaponSheet, MissingFileReportsTheSystemsReason) {
    support::TempFolder data;
    const auto read = read_weapon_sheet(data.path());
    const FileError* error = std::get_if<FileError>(&read);
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(error->read_error.has_value());
    EXPECT_FALSE(error->read_error->empty());
}

class SheetLink : public testing::TestWithParam<support::ExportLinkCase> {};

// weapons.json is read only where its links keep it in the data directory.
TEST_P(SheetLink, IsReadOnlyInsideTheTree) {
    support::TempFolder temp;
    // The data directory is a subfolder, which makes "outside" its sibling: beyond the tree being
    // read, yet still cleaned up with the temporary folder.
    support::put_export_file(temp.path() / "data", SHEET_FILE, R"({"Weapon7": {"ammoInClip": 30}})", GetParam().kind,
                             temp.path() / "outside");
    const auto read = read_sheet<W>(temp.path() / "data");
    // The case's read flag says whether this kind of link may be followed; an error is expected
    // exactly when it may not.
    EXPECT_EQ(std::holds_alternative<FileError>(read), !GetParam().read);
}
INSTANTIATE_TEST_SUITE_P(Kinds, SheetLink, testing::ValuesIn(support::EXPORT_LINKS), support::CaseName{});

// Each view names only its own keys, so a bad value under another view's key does not reach it.
TEST(WeaponSheet, EachViewSkipsTheKeysOfTheOthers) {
    support::TempFolder data;
    // tekKoof holds a text where the full record wants a number. The two narrow views must succeed
    // on this file and the full one must fail.
    data.write(SHEET_FILE, R"({"Weapon7": {"ammoInClip": 30, "isMelee": 0, "flamethrower": 1, "harpoon": 1,
        "damageByTier": [4], "countShots": 6, "tekKoof": "wide", "rarity": 2}})");

    const auto w = read_sheet<W>(data.path());
    EXPECT_EQ(value_of(w), (std::map<std::string, W>{{"Weapon7", W{30, false}}}));

    const auto stats = read_sheet<WeaponStats>(data.path());
    // Lists what this view takes from the text; its other fields have to keep their defaults.
    const auto expected = made<WeaponStats>([](WeaponStats& s) {
        s.damageByTier = {4.0f};
        s.countShots = 6;
        s.flamethrower = true;
        s.harpoon = true;
    });
    EXPECT_EQ(value_of(stats), (std::map<std::string, WeaponStats>{{"Weapon7", expected}}));

    EXPECT_TRUE(std::holds_alternative<FileError>(read_weapon_sheet(data.path())));  // tekKoof is a text
}

// One text with the outcome for three views of it. None means that this view must refuse the file,
// whatever the others do.
struct InfoCase {
    std::string_view name;
    std::string_view text;
    std::optional<WeaponInfo> full;
    std::optional<PreviewWeaponInfo> preview;
    std::optional<BotWeaponInfo> bot;
};

// A view checks the keys it reads and no others. A clip length given as text fails the full and
// bot views but not the preview, which reads just the sounds. Bad clips fail only the full view.
// Repeated sounds fail all three, since each of them reads that key.
const InfoCase info_cases[] = {
    {"all_keys",
     R"({"animations": {"Shoot": 0.4, "Loading": 1}, "clips": ["Idle", "Shoot"], "sounds": {"shoot": "s.wav"},
         "shot_sides": {"Shoot1": "left"}})",
     WeaponInfo{{{"Loading", 1.0f}, {"Shoot", 0.4f}}, {"Idle", "Shoot"}, {{"shoot", "s.wav"}}, {{"Shoot1", "left"}}},
     PreviewWeaponInfo{{{"shoot", "s.wav"}}},
     BotWeaponInfo{{{"Loading", 1.0f}, {"Shoot", 0.4f}}, {{"shoot", "s.wav"}}}},
    {"absent_clips", R"({"sounds": {"reload": "r.wav"}})", WeaponInfo{{}, {}, {{"reload", "r.wav"}}, {}},
     PreviewWeaponInfo{{{"reload", "r.wav"}}}, BotWeaponInfo{{}, {{"reload", "r.wav"}}}},
    {"clip_length_as_text", R"({"animations": {"Shoot": "0.4"}, "sounds": {"shoot": "s.wav"}})", std::nullopt,
     PreviewWeaponInfo{{{"shoot", "s.wav"}}}, std::nullopt},
    {"clips_not_texts", R"({"clips": [1]})", std::nullopt, PreviewWeaponInfo{}, BotWeaponInfo{}},
    {"sounds_twice", R"({"sounds": {}, "sounds": {}})", std::nullopt, std::nullopt, std::nullopt},
};

template <class Info>
void expect_info(const support::TempFolder& data, const std::optional<Info>& expected) {
    // Takes the data root as well as the weapon's own folder; info.json is looked up in the
    // latter.
    expect_read(read_weapon_info<Info>(data.path(), data.path() / "weapons" / "Weapon3"), expected);
}

class WeaponInfoCases : public testing::TestWithParam<InfoCase> {};

// The same file is read three times, so a difference in outcome comes from the view and not from
// the text.
TEST_P(WeaponInfoCases, EveryViewReadsItsOwnKeys) {
    const InfoCase& c = GetParam();
    support::TempFolder data;
    data.write("weapons/Weapon3/info.json", c.text);
    expect_info(data, c.full);
    expect_info(data, c.preview);
    expect_info(data, c.bot);
}

INSTANTIATE_TEST_SUITE_P(Infos, WeaponInfoCases, testing::ValuesIn(info_cases),
                         support::CaseName{});

// Each record sets a key or two, and the comparison covers the whole RocketDef, so a field wrongly
// filled from an absent key would show.
TEST(RocketTable, AbsentKeysAreZeroAndTheModelStaysEmpty) {
    support::TempFolder data;
    data.write(ROCKETS_FILE, R"({"Rocket_1": {"lifeTime": 4}, "Rocket_2": {"useGravity": 1, "startForce": 12.5}})");
    const RocketTable expected{{"Rocket_1", made<RocketDef>([](RocketDef& r) { r.lifeTime = 4.0f; })},
                               {"Rocket_2", made<RocketDef>([](RocketDef& r) {
                                    r.startForce = 12.5f;
                                    r.useGravity = true;
                                })}};
    EXPECT_EQ(value_of(read_rocket_table(data.path())), expected);
}

// Flags follow the weapon sheet's rule here too: a JSON boolean is refused, an integer is wanted.
TEST(RocketTable, BooleanFlagIsBad) {
    support::TempFolder data;
    data.write(ROCKETS_FILE, R"({"Rocket_1": {"dontDoSelfDamage": true}})");
    EXPECT_TRUE(std::holds_alternative<FileError>(read_rocket_table(data.path())));
}

struct CoefsCase {
    std::string_view name;
    std::string_view text;
    // None where the file must be refused. Inside HeadCoefs the default is optional as well, so a
    // missing default is not an error.
    std::optional<HeadCoefs> expected;
};

// A null head_default reads the same as an absent one, but a null reload_speed is refused. Keys
// this view does not use may hold values of the wrong kind, as levels and economy do.
const CoefsCase coefs_cases[] = {
    {"null_default", R"({"head": {"3": 2.0}, "head_default": null})", HeadCoefs{{{"3", 2.0f}}, std::nullopt, {}}},
    {"absent_default", R"({"reload_speed": {"61": 1}})", HeadCoefs{{}, std::nullopt, {{"61", 1.0f}}}},
    {"given_default", R"({"head_default": 2.5, "prices": {"RC": [1]}})", HeadCoefs{{}, 2.5f, {}}},
    {"other_keys_not_checked", R"({"levels": "not a list", "economy": 3})", HeadCoefs{}},
    {"text_in_head", R"({"head": {"3": "x"}})", std::nullopt},
    {"reload_speed_null", R"({"reload_speed": null})", std::nullopt},
    {"head_twice", R"({"head": {}, "head": {}})", std::nullopt},
};

class HeadCoefsCases : public testing::TestWithParam<CoefsCase> {};

TEST_P(HeadCoefsCases, ReadsTheWeaponsView) {
    const CoefsCase& c = GetParam();
    support::TempFolder data;
    // The balance file also holds keys for other readers, such as prices; this reader picks out
    // its own.
    data.write(balance::BALANCE_FILE, c.text);
    expect_read(read_head_coefs(data.path()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Coefs, HeadCoefsCases, testing::ValuesIn(coefs_cases),
                         support::CaseName{});

// The key has to match as a whole text: "30" begins with "3" but must not pick up weapon 3's
// coefficient.
TEST(HeadCoefs, KeysAreWeaponNumbersComparedAsTexts) {
    const HeadCoefs coefs{{{"3", 2.0f}}, std::nullopt, {}};
    EXPECT_TRUE(coefs.head.contains(std::string(balance::weapon_number("Weapon3"))));
    EXPECT_FALSE(coefs.head.contains(std::string(balance::weapon_number("Weapon30"))));
}

}  // namespace
}  // namespace weapons
