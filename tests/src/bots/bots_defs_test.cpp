// The zombie types read from bots/: folder order, the filter, the attack clip and the file rules.
#include <gtest/gtest.h>

#include "shell/engine.hpp"
#include "support/case_name.hpp"

#include "bots/bots.hpp"
#include "support/log_capture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace bots {
namespace {

// Writes small bots/ folders into a temporary directory, runs read_bot_defs on them and checks
// which types come back, in what order and with what values. A type takes a record in
// bots/bots.json and a folder of its own, which add_type fills; read goes to the disk afresh on
// every call, so a test writes its files first. The later tests call the clip and attack time
// rules directly, and the last one reads the demo export.
class TypeFolders : public ::testing::Test {
protected:
    TypeFolders() { app.add_plugin(assets::AssetsPlugin{data.path(), 1}); }

    // Writes the folder but not the record, which a test puts into bots/bots.json itself. An empty
    // object does for the model, since reading the types does not need its content.
    void add_type(std::string_view name, std::string_view info = R"({"clips": ["Idle"]})") const {
        const auto folder = std::filesystem::path("bots") / name;
        data.write(folder / "bot.gltf", "{}");
        data.write(folder / "info.json", info);
    }
    BotDefs read(const std::optional<std::string>& filter = std::nullopt) {
        return read_bot_defs(data.path(), filter, app.world().resource<assets::AssetServer>());
    }
    std::vector<std::string> names(const std::optional<std::string>& filter = std::nullopt) {
        std::vector<std::string> out;
        for (const BotType& type : read(filter).types) out.push_back(type.name);
        return out;
    }

    // Declared ahead of app, so the folder exists before the asset server is pointed at it and is
    // removed after the app is gone.
    support::TempFolder data;
    app::App app = app::App::headless();
};

TEST_F(TypeFolders, LoadInByteOrderAndLogTheirHealth) {
    data.write("bots/bots.json", R"({"b": {"health": 30}, "a10": {"health": 12.5}, "a9": {"health": 7}})");
    for (const char* name : {"b", "a10", "a9"}) add_type(name);
    support::LogCapture log;
    // Neither the order in bots.json nor a numeric one: bytes are compared, and 1 sorts before 9,
    // so a10 comes ahead of a9.
    EXPECT_EQ(names(), (std::vector<std::string>{"a10", "a9", "b"}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info bot types: a10 hp=12.5, a9 hp=7, b hp=30"});
}

// Three ways to fall short: norecord has its files but no record, nomodel has a record and an info
// but no bot.gltf, and record_only has no folder at all.
TEST_F(TypeFolders, NeedBothTheModelAndTheRecord) {
    data.write("bots/bots.json", R"({"model": {}, "nomodel": {}, "record_only": {}})");
    add_type("model");
    add_type("norecord");
    data.write("bots/nomodel/info.json", R"({"clips": []})");
    EXPECT_EQ(names(), std::vector<std::string>{"model"});
}

// One info gives clips as text instead of a list, the other is missing. Either costs just its own
// type, unlike a fault in bots.json, which drops them all.
TEST_F(TypeFolders, AnInfoThatDoesNotReadLeavesTheTypeOut) {
    data.write("bots/bots.json", R"({"good": {}, "bad": {}, "none": {}})");
    add_type("good");
    add_type("bad", R"({"clips": "Idle"})");
    data.write("bots/none/bot.gltf", "{}");
    EXPECT_EQ(names(), std::vector<std::string>{"good"});
}

class TypeInfoLink : public TypeFolders, public ::testing::WithParamInterface<support::ExportLinkCase> {};

// A type's info.json is read only where its links keep it in the data directory.
TEST_P(TypeInfoLink, KeepsTheTypeOnlyInsideTheTree) {
    data.write("bots/bots.json", R"({"a": {}})");
    data.write("bots/a/bot.gltf", "{}");
    const support::TempFolder outside;
    // The kind decides how info.json is put in place, and the second folder gives a link somewhere
    // to point outside the data directory. Record and model are in order, so the info alone
    // decides.
    support::put_export_file(data.path(), "bots/a/info.json", R"({"clips": ["Idle"]})", GetParam().kind, outside.path());
    EXPECT_EQ(names(), GetParam().read ? std::vector<std::string>{"a"} : std::vector<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(Kinds, TypeInfoLink, ::testing::ValuesIn(support::EXPORT_LINKS), support::CaseName{});

TEST_F(TypeFolders, TheFilterKeepsTrimmedNamesInFolderOrder) {
    data.write("bots/bots.json", R"({"a9": {}, "b": {}, "c": {}})");
    for (const char* name : {"a9", "b", "c"}) add_type(name);
    // The filter names b first, yet the result follows the folders: it selects and does not sort.
    // Below, the empty name between the commas and the unknown x are ignored.
    EXPECT_EQ(names(std::string(" b , a9 ")), (std::vector<std::string>{"a9", "b"}));
    EXPECT_EQ(names(std::string("b,,x")), std::vector<std::string>{"b"});
    support::LogCapture log;
    EXPECT_TRUE(names(std::string("nobody")).empty());
    // A filter that matches nothing ends in the same warning as a folder without any types.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning no bots exported (run export_bots.py)"});
}

struct FileCase {
    const char* name;
    const char* bots_json;
    bool loads;
};

class BotsJson : public TypeFolders, public ::testing::WithParamInterface<FileCase> {};

TEST_P(BotsJson, LoadsOrIsUnusableAsAWhole) {
    data.write("bots/bots.json", GetParam().bots_json);
    add_type("a");
    support::LogCapture log;
    const BotDefs defs = read();
    // The folder of type a is complete in every case, so a count of 0 comes from bots.json alone.
    EXPECT_EQ(defs.types.size(), GetParam().loads ? 1u : 0u);
    if (!GetParam().loads) {
        EXPECT_EQ(log.lines(), std::vector<std::string>{"warning no bots exported (run export_bots.py)"});
    }
}

// Number kinds are strict: scorePerKill refuses 10.0, a flag must not be true, and text is no
// number. A null colour is accepted, one with three numbers is not. A record may also be an array
// in place of an object.
constexpr FileCase FILE_CASES[] = {
    {"Empty", R"({"a": {}})", true},
    {"ArrayForm", R"({"a": [30, 1, 2]})", true},
    {"NullColour", R"({"a": {"bulletColor": null}})", true},
    {"IntegerScoreWrittenAsFraction", R"({"a": {"scorePerKill": 10.0}})", false},
    {"FlagWrittenAsBoolean", R"({"a": {"isProjectileExplosion": true}})", false},
    {"ThreeColourNumbers", R"({"a": {"bulletColor": [1, 0, 0]}})", false},
    {"HealthAsText", R"({"a": {"health": "30"}})", false},
    {"KeyTwice", R"({"a": {"health": 1, "health": 2}})", false},
    {"TrailingText", R"({"a": {}} x)", false},
    {"NotAnObject", R"([1, 2])", false},
};

INSTANTIATE_TEST_SUITE_P(Files, BotsJson, ::testing::ValuesIn(FILE_CASES),
                         support::CaseName{});

// A type name may come twice, and the second record counts. That differs from a key repeated
// inside one record, which makes the file unusable.
TEST_F(TypeFolders, ALaterRecordOfTheSameNameWinsAndArraysKeepTheirValues) {
    data.write("bots/bots.json", R"({"a": {"health": 1}, "a": {"health": 2, "head": [0.1, 1.6, 0, 0.25], "class": "ZombieShooting"}})");
    add_type("a");
    const BotDefs defs = read();
    ASSERT_EQ(defs.types.size(), 1u);
    EXPECT_EQ(defs.types[0].def.health, 2.0f);
    EXPECT_EQ(defs.types[0].def.class_name, "ZombieShooting");
    EXPECT_EQ(defs.types[0].def.head, (std::array<float, 4>{0.1f, 1.6f, 0.0f, 0.25f}));
    // The record names no body, so the optional stays empty instead of getting a default box.
    EXPECT_FALSE(defs.types[0].def.body);
}

TEST_F(TypeFolders, SoundsAreRequestedUnderTheTypeFolder) {
    data.write("bots/bots.json", R"({"a": {}})");
    // deathSound is given twice and the later file wins, which leaves two sounds and not three.
    add_type("a", R"({"sounds": {"deathSound": "die.wav", "deathSound": "death.wav", "attackSound": "hit.wav"}})");
    const BotDefs defs = read();
    ASSERT_EQ(defs.types.size(), 1u);
    const auto& sounds = defs.types[0].sounds;
    ASSERT_EQ(sounds.size(), 2u);
    const auto& server = app.world().resource<assets::AssetServer>();
    EXPECT_EQ(server.path_of(sounds.at("deathSound").id().value), "bots/a/death.wav");
}

struct ClipCase {
    const char* name;
    std::vector<std::string> clips;
    const char* attack_clip;
};

class AttackClip : public ::testing::TestWithParam<ClipCase> {};

// The list is searched in order, so ZombieAttack2 wins over the exact Attack behind it. A
// lower-case attack does not match, and with no match the result is Zombie_Attack, whether or not
// the type has such a clip.
TEST_P(AttackClip, IsTheFirstAttackOrShootingClip) { EXPECT_EQ(attack_clip_of(GetParam().clips), GetParam().attack_clip); }

INSTANTIATE_TEST_SUITE_P(Clips, AttackClip,
                         ::testing::Values(ClipCase{"AttackInName", {"Idle", "Zombie_Walk", "ZombieAttack2", "Attack"}, "ZombieAttack2"},
                                           ClipCase{"ShootingAnyCase", {"Idle", "RangeShooting"}, "RangeShooting"},
                                           ClipCase{"LowerCaseAttackIsNoAttack", {"attack", "Idle"}, "Zombie_Attack"},
                                           ClipCase{"NoneFallsBack", {"Idle"}, "Zombie_Attack"},
                                           ClipCase{"Empty", {}, "Zombie_Attack"}),
                         support::CaseName{});

struct LengthCase {
    const char* name;
    std::optional<float> length;
    float attack_time;
};

class AttackTime : public ::testing::TestWithParam<LengthCase> {};

// The length has to be strictly above 0.1 s: 0.11 is taken as it is, while 0.1, a negative length
// and a missing clip give 1.5 s. This keeps a zombie from striking at every step.
TEST_P(AttackTime, IsTheClipLengthAboveATenth) {
    BotInfo info;
    if (GetParam().length) info.animations["Zombie_Attack"] = *GetParam().length;
    // A usable length under another name, which must not be picked when the attack clip is
    // missing.
    info.animations["Other"] = 3.0f;
    EXPECT_EQ(attack_time_of(info, "Zombie_Attack"), GetParam().attack_time);
}

INSTANTIATE_TEST_SUITE_P(Lengths, AttackTime,
                         ::testing::Values(LengthCase{"ExactlyATenth", 0.1f, 1.5f}, LengthCase{"JustAbove", 0.11f, 0.11f},
                                           LengthCase{"Negative", -1.0f, 1.5f}, LengthCase{"Missing", std::nullopt, 1.5f},
                                           LengthCase{"Long", 2.5f, 2.5f}),
                         support::CaseName{});

TEST(DemoTypes, CoverEveryKindOfZombie) {
    app::App app = app::App::headless();
    const auto demo = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
    app.add_plugin(assets::AssetsPlugin{demo, 1});
    const BotDefs defs = read_bot_defs(demo, std::nullopt, app.world().resource<assets::AssetServer>());
    std::vector<std::string> names;
    for (const BotType& type : defs.types) names.push_back(type.name + ":" + type.attack_clip);
    EXPECT_EQ(names, (std::vector<std::string>{"brute:Zombie_Attack", "floater:Zombie_Attack", "runner:ZombieAttack2",
                                               "spitter:RangeShooting", "walker:Zombie_Attack"}));
    // Stops the test before the fixed indices below: in folder order 1 is the floater and 3 the
    // spitter.
    ASSERT_EQ(defs.types.size(), 5u);
    EXPECT_EQ(defs.types[1].def.agentBaseOffset, 1.2f);
    EXPECT_EQ(defs.types[3].def.isProjectileExplosion, 1);
    EXPECT_EQ(defs.types[3].sounds.count("shootingSound"), 1u);
    // A body box that reached around the head would take every shot at it: each head sits on
    // top of its body (without a box the default capsule reaches 1.95 m).
    for (const BotType& type : defs.types) {
        if (!type.def.head) continue;
        // Centre height minus radius: a head of [0.1, 1.6, 0, 0.25] would begin at 1.35 m. The
        // body's top is its centre height plus half its height and may touch that but not pass it.
        const float head_bottom = (*type.def.head)[1] - (*type.def.head)[3];
        ASSERT_TRUE(type.def.body) << type.name;
        EXPECT_LE((*type.def.body)[1] + (*type.def.body)[4] / 2.0f, head_bottom) << type.name;
    }
}

}  // namespace
}  // namespace bots
