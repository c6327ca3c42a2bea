// The match loadout built from a small export tree of its own and a temporary per-user folder.
#include <limits>

#include <gtest/gtest.h>

#include "combat/weapons_systems.hpp"
#include "combat/weapons_options.hpp"
#include "engine/gltf/gltf.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"

namespace weapons {
namespace {

// Ten records, not nine: Weapon7 is in the sheet but not in the default loadout, so tests can see
// it arrive through the saved loadout or an override. Flags are written as 1 because `true` is
// rejected, and an empty record is valid.
constexpr std::string_view NINE_WEAPONS = R"({"Weapon3": {"ammoInClip": 30, "maxAmmo": 120}, "Weapon1": {"ammoInClip": 12, "maxAmmo": 48},
 "Weapon9": {"isMelee": 1, "maxAmmo": 5}, "Weapon5": {}, "Weapon61": {}, "Weapon50": {}, "Weapon2": {}, "Weapon11": {},
 "Weapon75": {}, "Weapon7": {"ammoInClip": 8}})";

std::vector<std::string> ids_of(const ActiveLoadout& loadout) {
    std::vector<std::string> ids;
    for (const WeaponSlot& slot : loadout.slots) ids.push_back(slot.id);
    return ids;
}

std::vector<std::string> default_ids() { return {DEFAULT_LOADOUT.begin(), DEFAULT_LOADOUT.end()}; }

// Each test writes a small export tree into `data`, and where needed a saved loadout into `user`,
// then calls build and checks the slots and the log lines. The files must be in place before
// build, which reads them afresh on each call. Start LogCapture before build too, since the
// expected lists hold the complete output.
class Loadout : public ::testing::Test {
protected:
    Loadout() { app.add_plugin(assets::AssetsPlugin{data.path(), 1}); }

    // A weapon folder with a model and, when given, its info.json.
    void add_weapon(std::string_view id, std::optional<std::string_view> info = std::nullopt) const {
        const auto folder = std::filesystem::path("weapons") / id;
        // An empty JSON object will do as a model, because building a loadout here depends on the
        // file being there and not on what it holds.
        data.write(folder / "weapon.gltf", "{}");
        if (info) data.write(folder / "info.json", *info);
    }
    void add_nine_weapons() const {
        data.write("weapons/weapons.json", NINE_WEAPONS);
        for (const std::string_view id : {"Weapon3", "Weapon1", "Weapon9", "Weapon5", "Weapon61", "Weapon50", "Weapon2",
                                          "Weapon11", "Weapon75", "Weapon7"})
            add_weapon(id);
    }
    // No override means the defaults combined with the saved loadout. An override that is an empty
    // string is something else: a list without weapons.
    ActiveLoadout build(const std::optional<std::string>& override_ids = std::nullopt) {
        return build_loadout(data.path(), override_ids, loadout::load_loadout(), app.world().resource<assets::AssetServer>());
    }
    // The result points into the loadout passed in, so callers keep that loadout in a variable of
    // their own. If the list is empty the test fails through the expectation and goes on with a
    // static blank slot, where front() would be undefined.
    const WeaponSlot& only_slot(const ActiveLoadout& loadout) {
        static const WeaponSlot none;
        EXPECT_EQ(loadout.slots.size(), 1u);
        return loadout.slots.empty() ? none : loadout.slots.front();
    }

    // Both folders are declared above `app` so that they exist before it and are destroyed after
    // it; the asset server reads from `data` for as long as the app lives.
    support::TempFolder data;
    support::UserFolder user;
    app::App app = app::App::headless();
};

TEST_F(Loadout, TheDefaultLoadoutListsTheNineDefaultsInOrder) {
    add_nine_weapons();
    support::LogCapture log;
    const ActiveLoadout loadout = build();
    EXPECT_EQ(ids_of(loadout), default_ids());
    // The count covers the whole sheet, with Weapon7 in it, while the list names the nine that
    // were equipped. Comparing all lines also proves that no warning was logged.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "info 10 weapon definitions",
                               "info loadout: Weapon3, Weapon1, Weapon9, Weapon5, Weapon61, Weapon50, Weapon2, Weapon11, Weapon75"}));
    EXPECT_EQ(loadout.current, 0u);
    EXPECT_FALSE(loadout.view_model || loadout.muzzle || loadout.clip_request);
}

TEST_F(Loadout, EquippedIdsReplaceTheirPositionOnlyWhenTheSheetHoldsThem) {
    add_nine_weapons();
    // Positions count from 1, so key 2 changes index 1. Weapon404 has no record, so position 3
    // keeps Weapon9. The second mention of Weapon7, under key 7, leaves Weapon2 where it is.
    user.write("loadout.json", R"({"equipped": {"2": "Weapon7", "3": "Weapon404", "7": "Weapon7"}})");
    support::LogCapture log;
    auto expected = default_ids();
    expected[1] = "Weapon7";
    EXPECT_EQ(ids_of(build()), expected);
    EXPECT_EQ(log.lines().back(),
              "info loadout: Weapon3, Weapon7, Weapon9, Weapon5, Weapon61, Weapon50, Weapon2, Weapon11, Weapon75");
}

TEST_F(Loadout, WeaponsWithoutARecordOrAModelAreLeftOutSilently) {
    // Weapon3 alone has both a record and a model. Weapon1 has only the record, Weapon9 only the
    // model, and the other defaults have neither; none of them is worth a warning.
    data.write("weapons/weapons.json", R"({"Weapon3": {}, "Weapon1": {}})");
    add_weapon("Weapon3");
    add_weapon("Weapon9");  // a model without a record
    support::LogCapture log;
    EXPECT_EQ(ids_of(build()), std::vector<std::string>{"Weapon3"});
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info 2 weapon definitions", "info loadout: Weapon3"}));
}

// `value` is the override text as given, and `ids` the slots expected from it in order.
struct OverrideCase {
    std::string_view name;
    std::string_view value;
    std::vector<std::string> ids;
};

// The text is split at commas and each piece is trimmed of spaces and tabs. Pieces that are empty
// or unknown drop out, but a repeated id is kept: two Weapon1 entries give two slots.
const OverrideCase override_cases[] = {
    {"OneId", "Weapon7", {"Weapon7"}},
    {"EmptyTextGivesNoWeapons", "", {}},
    {"RepeatsWithBlanksAroundThemStay", " Weapon1 ,\tWeapon1 ", {"Weapon1", "Weapon1"}},
    {"EmptyPiecesAndUnknownIdsAreSkipped", "Weapon1,,Weapon404, ,Weapon3", {"Weapon1", "Weapon3"}},
    {"TheSavedLoadoutDoesNotCount", "Weapon9", {"Weapon9"}},
};

class LoadoutOverride : public Loadout, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(LoadoutOverride, ReplacesTheWholeList) {
    add_nine_weapons();
    // Weapon7 would take the first position if the saved loadout were still consulted, so its
    // absence from the results shows that the override replaces everything.
    user.write("loadout.json", R"({"equipped": {"1": "Weapon7"}})");
    const ActiveLoadout loadout = build(std::string(GetParam().value));
    EXPECT_EQ(ids_of(loadout), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(Ids, LoadoutOverride, ::testing::ValuesIn(override_cases), support::CaseName{});

TEST_F(Loadout, AnIdThatLeadsOutOfTheDataDirectoryIsRefused) {
    data.write("weapons/weapons.json", R"({"../escape": {}, "Weapon1": {}})");
    // The refused id has a record and an existing model, so nothing but the path check can leave
    // it out. The path is turned down for its form: `weapons/../escape` would resolve to a folder
    // within `data`.
    data.write("escape/weapon.gltf", "{}");
    add_weapon("Weapon1");
    support::LogCapture log;
    EXPECT_EQ(ids_of(build(std::string("../escape,Weapon1"))), std::vector<std::string>{"Weapon1"});
    // Index 1, since the line with the number of definitions comes first.
    EXPECT_EQ(log.lines().at(1), "warning refusing \"weapons/../escape\": not a path inside the data directory");
}

// The end of the line is the same for each case and is checked in the test, so a row gives just
// the start.
struct BadSheetCase {
    std::string_view name;
    std::optional<std::string_view> text;  // none: no file
    std::string_view line_start;
};

// One bad value spoils the whole sheet: in the first row Weapon1 is well formed and is still lost.
// Flags must be numbers, counts must be integers even when the fraction is zero, and a key may not
// appear twice in a record.
const BadSheetCase bad_sheet_cases[] = {
    {"AFlagWrittenAsTrue", R"({"Weapon3": {"isMelee": true}, "Weapon1": {}})", "error weapons.json: None (run export_weapons.py)"},
    {"ACountWrittenAsAFraction", R"({"Weapon3": {"maxAmmo": 90.0}})", "error weapons.json: None (run export_weapons.py)"},
    {"AKeyTwiceInARecord", R"({"Weapon3": {"ammoInClip": 1, "ammoInClip": 2}})", "error weapons.json: None (run export_weapons.py)"},
    {"NoFile", std::nullopt, "error weapons.json: Some(\""},
};

class BadSheet : public Loadout, public ::testing::WithParamInterface<BadSheetCase> {};

TEST_P(BadSheet, GivesAnEmptyLoadoutAndOneErrorLine) {
    if (GetParam().text) data.write("weapons/weapons.json", *GetParam().text);
    // With the model in place, the empty loadout can only come from the sheet.
    add_weapon("Weapon3");
    support::LogCapture log;
    const ActiveLoadout loadout = build();
    EXPECT_TRUE(loadout.slots.empty());
    // A failed sheet ends the build early: neither the number of definitions nor the final loadout
    // line is logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.lines()[0].starts_with(GetParam().line_start)) << log.lines()[0];
    EXPECT_TRUE(log.lines()[0].ends_with(" (run export_weapons.py)")) << log.lines()[0];
}

INSTANTIATE_TEST_SUITE_P(Sheets, BadSheet, ::testing::ValuesIn(bad_sheet_cases), support::CaseName{});

// One row sets the clip lengths from info.json and the optional balance, and lists the slot values
// expected from them. The last two fields have defaults because most rows have no loading clip.
struct DerivedCase {
    std::string_view name;
    std::string_view animations;  // info.json's animations object
    std::optional<std::string_view> balance;  // none: no balance.json
    float fire_interval;
    float reload_time;
    float reload_speed;
    float head_multiplier;
    bool has_loading = false;
    float loading_time = 0.0f;
};

const DerivedCase derived_cases[] = {
    {"NoAnimationsNoBalance", "{}", std::nullopt, 0.3f, 1.5f, 1.0f, 1.4f},
    {"ShootGivesTheInterval", R"({"Shoot": 0.12})", std::nullopt, 0.12f, 1.5f, 1.0f, 1.4f},
    {"AShortShootFallsToShoot1", R"({"Shoot": 0.04, "Shoot1": 0.5})", std::nullopt, 0.5f, 1.5f, 1.0f, 1.4f},
    {"AShortShootAloneGivesTheDefault", R"({"Shoot": 0.04})", std::nullopt, 0.3f, 1.5f, 1.0f, 1.4f},
    {"TheReloadSpeedDividesTheReloadClip", R"({"Reload": 1.2})", R"({"reload_speed": {"3": 2.0}})", 0.3f, 0.6f, 2.0f, 1.4f},
    {"ASpeedAtTheFloorCountsAsOne", R"({"Reload": 1.2})", R"({"reload_speed": {"3": 0.05}})", 0.3f, 1.2f, 1.0f, 1.4f},
    {"ASpeedOfAnotherWeaponDoesNotCount", R"({"Reload": 1.2})", R"({"reload_speed": {"30": 2.0}})", 0.3f, 1.2f, 1.0f, 1.4f},
    {"AHeadEntryIsAtLeastOne", "{}", R"({"head": {"3": 0.5}, "head_default": 3.0})", 0.3f, 1.5f, 1.0f, 1.0f},
    {"AHeadEntryWins", "{}", R"({"head": {"3": 2.2}, "head_default": 3.0})", 0.3f, 1.5f, 1.0f, 2.2f},
    {"TheHeadDefaultWithoutAnEntry", "{}", R"({"head": {"30": 2.2}, "head_default": 2.5})", 0.3f, 1.5f, 1.0f, 2.5f},
    {"ANullHeadDefaultIsNone", "{}", R"({"head_default": null})", 0.3f, 1.5f, 1.0f, 1.4f},
    {"ABadBalanceCountsAsEmpty", "{}", R"({"head": {"3": "2.0"}})", 0.3f, 1.5f, 1.0f, 1.4f},
    {"ALoadingClip", R"({"Loading": 0.8})", std::nullopt, 0.3f, 1.5f, 1.0f, 1.4f, true, 0.8f},
    {"AShortLoadingClipIsNone", R"({"Loading": 0.05})", std::nullopt, 0.3f, 1.5f, 1.0f, 1.4f, false, 0.0f},
};

class Derived : public Loadout, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(Derived, ComesFromTheModelDescriptionAndTheBalance) {
    const DerivedCase& c = GetParam();
    data.write("weapons/weapons.json", R"({"Weapon3": {"ammoInClip": 30}})");
    // The row supplies only the inner object, which is wrapped here into a complete info.json.
    add_weapon("Weapon3", std::string(R"({"animations": )") + std::string(c.animations) + "}");
    if (c.balance) data.write("weapons/balance.json", *c.balance);
    const ActiveLoadout loadout = build();
    const WeaponSlot& slot = only_slot(loadout);
    EXPECT_FLOAT_EQ(slot.fire_interval, c.fire_interval);
    EXPECT_FLOAT_EQ(slot.reload_time, c.reload_time);
    EXPECT_FLOAT_EQ(slot.reload_speed, c.reload_speed);
    EXPECT_FLOAT_EQ(slot.head_multiplier, c.head_multiplier);
    EXPECT_EQ(slot.has_loading, c.has_loading);
    // The length means something only when there is a loading clip, so it is left unchecked
    // otherwise.
    if (c.has_loading) {
        EXPECT_FLOAT_EQ(slot.loading_time, c.loading_time);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, Derived, ::testing::ValuesIn(derived_cases), support::CaseName{});

struct AmmoCase {
    std::string_view name;
    WeaponDef def;
    Ammo ammo;
};

// Sets just the three fields that full_ammo depends on in these cases; the others keep their
// defaults.
WeaponDef def_with(std::int32_t clip, std::int32_t max_ammo, bool melee = false) {
    WeaponDef def;
    def.ammoInClip = clip;
    def.maxAmmo = max_ammo;
    def.isMelee = melee;
    return def;
}

constexpr auto I32_MAX = std::numeric_limits<std::int32_t>::max();
constexpr auto I32_MIN = std::numeric_limits<std::int32_t>::min();

// The reserve is the maximum less one clip, held between 0 and the 32-bit limit: 120 - 30 = 90,
// and 10 - 30 becomes 0 while the clip stays at 30. With a clip of -5 the sum would be 5 above the
// limit and stops there. Melee skips the split and keeps its whole amount in reserve with an empty
// clip.
const AmmoCase ammo_cases[] = {
    {"AFullClipAndTheRestInReserve", def_with(30, 120), {30, 90}},
    {"MeleeKeepsAllInReserve", def_with(30, 5, true), {0, 5}},
    {"LessAmmoThanAClipLeavesNoReserve", def_with(30, 10), {30, 0}},
    {"ANegativeClipSizeDoesNotWrapTheReserve", def_with(-5, I32_MAX), {-5, I32_MAX}},
    {"TheLowestMaxAmmoDoesNotWrap", def_with(30, I32_MIN), {30, 0}},
};

// full_ammo works from the definition alone, so no app and no folders are needed.
class StartingAmmo : public ::testing::TestWithParam<AmmoCase> {};

TEST_P(StartingAmmo, IsAFullClipAndTheRest) {
    const Ammo ammo = full_ammo(GetParam().def);
    EXPECT_EQ(ammo.clip, GetParam().ammo.clip);
    EXPECT_EQ(ammo.reserve, GetParam().ammo.reserve);
}

INSTANTIATE_TEST_SUITE_P(Defs, StartingAmmo, ::testing::ValuesIn(ammo_cases), support::CaseName{});

TEST_F(Loadout, InfoJsonGivesClipsSidesAndSoundsInsideTheWeaponFolder) {
    data.write("weapons/weapons.json", R"({"Weapon3": {}})");
    // The second sound climbs out of the weapon's folder. Only that entry is dropped; the weapon,
    // its clips and its other sound stay.
    add_weapon("Weapon3", R"({"clips": ["Idle", "Shoot1", "Shoot2"], "shot_sides": {"Shoot1": "left", "Shoot2": "right"},
        "sounds": {"shoot": "fire.wav", "empty": "../../outside.wav"}})");
    support::LogCapture log;
    const ActiveLoadout loadout = build();
    const WeaponSlot& slot = only_slot(loadout);
    EXPECT_EQ(slot.clips, (std::vector<std::string>{"Idle", "Shoot1", "Shoot2"}));
    EXPECT_EQ(slot.shot_sides.at("Shoot2"), "right");
    ASSERT_EQ(slot.sounds.size(), 1u);
    const auto& server = app.world().resource<assets::AssetServer>();
    // Sound names are relative to the weapon's own folder, and the path held by the server is
    // relative to the data directory.
    EXPECT_EQ(server.path_of(slot.sounds.at("shoot").id().value), "weapons/Weapon3/fire.wav");
    EXPECT_EQ(log.lines().at(1), "warning refusing \"weapons/Weapon3/../../outside.wav\": not a path inside the data directory");
}

TEST_F(Loadout, ABadInfoJsonKeepsTheWeaponWithTheEmptyDescription) {
    data.write("weapons/weapons.json", R"({"Weapon3": {"ammoInClip": 7}})");
    // A length given as a string makes the whole description invalid, so the well-formed clip list
    // is lost as well and the interval falls back to 0.3. The clip of 7 comes from the sheet and
    // is not affected.
    add_weapon("Weapon3", R"({"animations": {"Shoot": "0.4"}, "clips": ["Idle"]})");
    const ActiveLoadout loadout = build();
    const WeaponSlot& slot = only_slot(loadout);
    EXPECT_FLOAT_EQ(slot.fire_interval, 0.3f);
    EXPECT_TRUE(slot.clips.empty());
    EXPECT_EQ(slot.clip, 7);
}

TEST_F(Loadout, ARocketWeaponNeedsItsRecordAndItsModel) {
    // rocketNum picks the record: 4 leads to Rocket_4, which has no model and logs a warning; 5
    // leads to a complete rocket; 6 has no record and is passed over without a line.
    data.write("weapons/weapons.json", R"({"Weapon3": {"bazooka": 1, "rocketNum": 4}, "Weapon1": {"bazooka": 1, "rocketNum": 5},
        "Weapon2": {"bazooka": 1, "rocketNum": 6}})");
    data.write("rockets/rockets.json", R"({"Rocket_4": {"lifeTime": 4}, "Rocket_5": {"startForce": 900, "useGravity": 1}})");
    data.write("rockets/Rocket_5/rocket.gltf", "{}");
    for (const std::string_view id : {"Weapon3", "Weapon1", "Weapon2"}) add_weapon(id);
    support::LogCapture log;
    const ActiveLoadout loadout = build(std::string("Weapon3,Weapon1,Weapon2"));
    ASSERT_EQ(loadout.slots.size(), 3u);
    // A weapon whose rocket cannot be used still gets its slot, just without the rocket.
    EXPECT_FALSE(loadout.slots[0].rocket);
    ASSERT_TRUE(loadout.slots[1].rocket);
    EXPECT_EQ(loadout.slots[1].rocket->model, "rockets/Rocket_5/rocket.gltf");
    EXPECT_TRUE(loadout.slots[1].rocket->useGravity);
    EXPECT_FALSE(loadout.slots[2].rocket);
    // Only the weapon whose rocket was found fires one; the others shoot pellets.
    EXPECT_EQ(loadout.slots[0].shot, ShotKind::Pellets);
    EXPECT_EQ(loadout.slots[1].shot, ShotKind::Rocket);
    EXPECT_EQ(loadout.slots[2].shot, ShotKind::Pellets);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info 3 weapon definitions",
                                                     "warning Rocket_4 model not exported (run export_rockets.py)",
                                                     "info loadout: Weapon3, Weapon1, Weapon2"}));
}

TEST_F(Loadout, TheSystemInsertsTheLoadoutAsTheSceneStarts) {
    add_nine_weapons();
    app.insert_resource(paths::DataDir{data.path()});
    WeaponOptions options;
    // The system takes its override from the options, and the blank after the comma is trimmed as
    // in the cases above.
    options.loadout = "Weapon1, Weapon3";
    app.insert_resource(options);
    app.add_systems(app::Startup, ecs::sys<load_weapons>);
    // The first update runs the Startup schedule, and the loadout has to be in the world when it
    // returns.
    app.update(1.0 / 60.0);
    EXPECT_EQ(ids_of(app.world().resource<ActiveLoadout>()), (std::vector<std::string>{"Weapon1", "Weapon3"}));
}

// refill_weapons acts on the change from dead to alive, not on being alive. The updates therefore
// go through alive, dead twice and alive twice, and the single log line at the end shows that just
// one of the five refilled.
TEST(Refill, FillsEveryWeaponOnceWhenThePlayerLivesAgain) {
    app::App app = app::App::headless();
    ActiveLoadout loadout;
    WeaponSlot rifle;
    rifle.def = def_with(30, 120);
    rifle.clip = 2;
    rifle.spread = 3.0f;
    WeaponSlot knife;
    knife.def = def_with(0, 1, true);
    loadout.slots = {rifle, knife};
    loadout.reload_timer = 1.0f;
    loadout.current = 1;
    app.insert_resource(loadout);
    app.insert_resource(player::PlayerState{});
    app.add_systems(app::Update, ecs::sys<refill_weapons>);
    support::LogCapture log;
    app.update(1.0 / 60.0);
    // The first update finds a living player, which is no respawn, so the half-used clip of 2 is
    // left alone.
    EXPECT_EQ(app.world().resource<ActiveLoadout>().slots[0].clip, 2);
    app.world().resource_mut<player::PlayerState>().health = 0.0f;
    app.update(1.0 / 60.0);
    app.update(1.0 / 60.0);
    app.world().resource_mut<player::PlayerState>().health = player::FULL_HEALTH;
    app.update(1.0 / 60.0);
    app.update(1.0 / 60.0);
    // Looked up after the last update, so the checks read the resource as the system left it.
    const ActiveLoadout& refilled = app.world().resource<ActiveLoadout>();
    EXPECT_EQ(refilled.slots[0].clip, 30);
    EXPECT_EQ(refilled.slots[0].reserve, 90);
    EXPECT_EQ(refilled.slots[0].spread, 0.0f);
    // The knife follows the melee rule of full_ammo: nothing in the clip and its one unit in
    // reserve.
    EXPECT_EQ(refilled.slots[1].clip, 0);
    EXPECT_EQ(refilled.slots[1].reserve, 1);
    EXPECT_EQ(refilled.reload_timer, 0.0f);
    // A refill resets ammo, spread and the running reload, but the player keeps the weapon that
    // was in hand.
    EXPECT_EQ(refilled.current, 1u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info respawn: weapons refilled"});
}

TEST(WeaponModel, IsThereWhenTheFolderHoldsWeaponGltf) {
    support::TempFolder data;
    data.write("with/weapon.gltf", "{}");
    // The folder exists and has a file in it, so it is the name weapon.gltf that decides.
    data.write("without/info.json", "{}");
    EXPECT_TRUE(has_weapon_model(std::filesystem::directory_entry(data.path() / "with")));
    EXPECT_FALSE(has_weapon_model(std::filesystem::directory_entry(data.path() / "without")));
}

TEST(WeaponClips, AddsOneClipNodePerNameInFileOrder) {
    support::TempFolder data;
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin{data.path(), 1});
    app.add_plugin(gltf::gltf_plugin);
    const auto& server = app.world().resource<assets::AssetServer>();
    anim::AnimationGraph graph;
    // No model file is written here: the nodes come from the number passed in, and each handle
    // gets its path at once, before there is anything to load.
    const auto nodes = load_weapon_clips(server, "weapons/a/weapon.gltf", 3, graph);
    ASSERT_EQ(nodes.size(), 3u);
    for (std::size_t j = 0; j < nodes.size(); ++j) {
        const anim::AnimationGraphNode& node = graph.nodes.at(nodes[j]);
        EXPECT_EQ(server.path_of(node.clip.id().value), "weapons/a/weapon.gltf#Animation" + std::to_string(j));
        // The clips hang directly under node 0, the root of the graph, with full weight, so none
        // of them is a child of another.
        EXPECT_EQ(node.parent, anim::AnimationNodeIndex{0});
        EXPECT_EQ(node.weight, 1.0f);
    }
}

// The sheet also holds the two weapons only the armory sells (Weapon7, Weapon14).
TEST(DemoExport, HasEveryWeaponOfTheDefaultLoadoutButTheLast) {
    // Reads the demo export from the build directory, so that export has to be generated before
    // this test runs.
    const auto demo = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
    // An empty per-user folder keeps a saved loadout on the machine from changing the expected
    // list.
    support::UserFolder user;
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin{demo, 1});
    support::LogCapture log;
    const ActiveLoadout loadout =
        build_loadout(demo, std::nullopt, loadout::load_loadout(), app.world().resource<assets::AssetServer>());
    // Weapon75, the last default, is absent, and as in the tests above it is left out without a
    // warning.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "info 11 weapon definitions",
                               "info loadout: Weapon3, Weapon1, Weapon9, Weapon5, Weapon61, Weapon50, Weapon2, Weapon11"}));
    ASSERT_EQ(loadout.slots.size(), 8u);
    const auto& slots = loadout.slots;
    EXPECT_TRUE(slots[1].clips.empty());      // the pistol's model has no clips
    EXPECT_EQ(slots[2].clip, 0);              // melee
    EXPECT_TRUE(slots[3].has_loading);        // the freezer draws with "Loading"
    ASSERT_TRUE(slots[5].rocket);
    EXPECT_EQ(slots[5].rocket->model, "rockets/Rocket_1/rocket.gltf");
    // The clip of 2.2 s at a speed of 0.8 takes longer than its own length: 2.75 s.
    EXPECT_FLOAT_EQ(slots[5].reload_time, 2.2f / 0.8f);
    EXPECT_FLOAT_EQ(slots[0].head_multiplier, 1.6f);
    // Not the built-in 1.4 of the derived cases, so this value is the head_default of the demo's
    // own balance.
    EXPECT_FLOAT_EQ(slots[6].head_multiplier, 1.5f);  // the default
    EXPECT_EQ(slots[6].shot_sides.at("Shoot1"), "left");
    EXPECT_EQ(slots[6].sounds.size(), 3u);
}

}  // namespace
// publish_loadout_sounds copies the current index, the number of slots and whether the current
// slot has a loading sound into a resource for the sound code. It has to run again after a weapon
// change before the new values show.
TEST(LoadoutSounds, FollowTheCurrentSlotForThePlayersWeaponChangeSounds) {
    app::App app = app::App::headless();
    ActiveLoadout loadout;
    WeaponSlot rifle;
    WeaponSlot shotgun;
    // A blank handle is enough, because only the presence of the "loading" entry is published.
    shotgun.sounds["loading"] = sound::Clip{};
    loadout.slots = {rifle, shotgun};
    app.insert_resource(loadout);
    app.add_systems(app::Update, ecs::sys<publish_loadout_sounds>);
    app.update(1.0 / 60.0);
    // Nothing inserts this resource beforehand, so the pointer is checked: the system itself must
    // create it on its first run.
    const auto* published = app.world().get_resource<sound::LoadoutSounds>();
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->current_slot, 0u);
    EXPECT_EQ(published->slot_count, 2u);
    EXPECT_FALSE(published->current_loading);
    app.world().resource_mut<ActiveLoadout>().current = 1;
    app.update(1.0 / 60.0);
    EXPECT_EQ(app.world().resource<sound::LoadoutSounds>().current_slot, 1u);
    EXPECT_TRUE(app.world().resource<sound::LoadoutSounds>().current_loading);
}

}  // namespace weapons
