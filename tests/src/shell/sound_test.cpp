/*
 * Follows a sound from its key in sounds/index.json to what is heard. The index text becomes
 * group/name keys with file lists, build_sound_library turns the files into clip handles of the
 * AssetServer, and play_sound and ui_sounds start them. The asset plugin therefore has to be in
 * the app before a library is built. Loudness is judged by channel peaks from a loopback output,
 * while the click tests only look at which AudioPlayer entities exist. The last test checks the
 * demo export on disk against the keys it is expected to hold.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "shell/engine.hpp"
#include "shell/sound.hpp"
#include "shell/sound_volume.hpp"
#include "support/case_name.hpp"
#include "support/sound_app.hpp"
#include "support/temp_folder.hpp"

namespace sound_test {
namespace {

// An index of nullopt means the text is refused as a whole, which is not the same as an empty
// SoundIndex, a valid file without sounds.
struct IndexCase {
    const char* name;
    const char* text;
    std::optional<sound::SoundIndex> index;
};

class SoundIndexShapes : public ::testing::TestWithParam<IndexCase> {};

TEST_P(SoundIndexShapes, ReadAsKeysOfFileLists) { EXPECT_EQ(sound::parse_sound_index(GetParam().text), GetParam().index); }

// A file list under "player" and "steps" gets the key player/steps, with the case of both names
// kept. A repeated group replaces the earlier one and is not merged with it, so ui/Click is gone
// once the second "ui" brings only Tick. One wrong shape refuses everything: in GroupNotAnObject
// the player group is fine and is still lost.
INSTANTIATE_TEST_SUITE_P(
    Files, SoundIndexShapes,
    ::testing::Values(
        IndexCase{"GroupsOfSounds", R"({"player": {"jumpAudio": ["a.wav"], "steps": ["1.wav", "2.wav", "3.wav"]}, "ui": {"Click": ["c.ogg"]}})",
                  sound::SoundIndex{{"player/jumpAudio", {"a.wav"}}, {"player/steps", {"1.wav", "2.wav", "3.wav"}}, {"ui/Click", {"c.ogg"}}}},
        IndexCase{"NamesKeepTheirCase", R"({"UI": {"click": ["x.wav"]}})", sound::SoundIndex{{"UI/click", {"x.wav"}}}},
        IndexCase{"EmptyListStays", R"({"level": {"exp_1": []}})", sound::SoundIndex{{"level/exp_1", {}}}},
        IndexCase{"RepeatedSoundKeepsTheLast", R"({"ui": {"Click": ["a.wav"], "Click": ["b.wav"]}})", sound::SoundIndex{{"ui/Click", {"b.wav"}}}},
        IndexCase{"RepeatedGroupKeepsTheLast", R"({"ui": {"Click": ["a.wav"]}, "ui": {"Tick": ["t.wav"]}})",
                  sound::SoundIndex{{"ui/Tick", {"t.wav"}}}},
        IndexCase{"EmptyObject", "{}", sound::SoundIndex{}},
        IndexCase{"TopLevelArray", R"([{"ui": {"Click": ["a.wav"]}}])", std::nullopt},
        IndexCase{"GroupNotAnObject", R"({"ui": ["a.wav"], "player": {"jumpAudio": ["j.wav"]}})", std::nullopt},
        IndexCase{"SoundNotAnArray", R"({"ui": {"Click": "a.wav"}})", std::nullopt},
        IndexCase{"FileNotText", R"({"ui": {"Click": ["a.wav", 3]}})", std::nullopt},
        IndexCase{"NotJson", R"({"ui": )", std::nullopt}),
    support::CaseName{});

class Library : public ::testing::Test {
protected:
    Library() { app.add_plugin(assets::AssetsPlugin(folder.path(), 2)); }
    const assets::AssetServer& server() { return app.world().resource<assets::AssetServer>(); }

    // Declared before app, so the folder exists when the constructor hands its path to the asset
    // plugin, and it is destroyed only after the app.
    support::TempFolder folder;
    app::App app = app::App::headless();
};

// Only the index is written, not the wav files, so building the library does not depend on the
// files being there. Paths in the index are relative to the sounds folder, so s/1.wav becomes
// sounds/s/1.wav. With three variants, pick 4 gives 4 mod 3 = 1, the second clip.
TEST_F(Library, ClipsAreTheFilesBelowSoundsInFileOrder) {
    folder.write("sounds/index.json", R"({"player": {"steps": ["s/1.wav", "s/2.wav", "s/3.wav"], "none": []}})");
    const sound::SoundLibrary library = sound::build_sound_library(folder.path(), server());
    ASSERT_EQ(library.clips.at("player/steps").size(), 3u);
    EXPECT_EQ(server().path_of(library.clips.at("player/steps")[0].id().value), "sounds/s/1.wav");
    EXPECT_EQ(server().path_of(library.clips.at("player/steps")[2].id().value), "sounds/s/3.wav");
    // Picks wrap around the variants; an empty list and an absent key give none.
    EXPECT_EQ(sound::sound_clip(library, "player/steps", 4), library.clips.at("player/steps")[1]);
    // The key of an empty list stays in the map, so finding a key does not yet mean there is a
    // clip to play.
    EXPECT_TRUE(library.clips.contains("player/none"));
    EXPECT_FALSE(sound::sound_clip(library, "player/none", 0));
    EXPECT_FALSE(sound::sound_clip(library, "player/missing", 0));
}

// Neither case is an error for the caller. The second index has a number where a file name
// belongs, so the parser refuses it and no clip is made.
TEST_F(Library, AMissingOrBrokenIndexGivesAnEmptyLibrary) {
    EXPECT_TRUE(sound::build_sound_library(folder.path(), server()).clips.empty());
    folder.write("sounds/index.json", R"({"ui": {"Click": [1]}})");
    EXPECT_TRUE(sound::build_sound_library(folder.path(), server()).clips.empty());
}

TEST_F(Library, ARebuildReadsTheNewExportTree) {
    // rebuild_sound_library is given only the world, so the folder has to be there as a resource
    // before the first call.
    app.insert_resource(paths::DataDir{folder.path()});
    folder.write("sounds/index.json", R"({"ui": {"Click": ["a.wav"]}})");
    sound::rebuild_sound_library(app.world());
    EXPECT_TRUE(app.world().resource<sound::SoundLibrary>().clips.contains("ui/Click"));
    folder.write("sounds/index.json", R"({"ui": {"Tick": ["t.wav"]}})");
    sound::rebuild_sound_library(app.world());
    // Fetched after the second rebuild, so it shows the new library. The old key must be gone,
    // which means a rebuild replaces the clips and does not add to them.
    const auto& clips = app.world().resource<sound::SoundLibrary>().clips;
    EXPECT_FALSE(clips.contains("ui/Click"));
    EXPECT_TRUE(clips.contains("ui/Tick"));
}

// SFX_VOLUME is process-wide: each test sets it and puts 1 back.
struct SfxVolume {
    explicit SfxVolume(float value) { sound::SFX_VOLUME = value; }
    // Runs even when a failed ASSERT leaves the test early, so a changed volume cannot leak into
    // the next test.
    ~SfxVolume() { sound::SFX_VOLUME = 1.0f; }
};

// The peak is the product of the two volumes, as in 0.5 * 0.4 = 0.2.
struct LoudnessCase {
    const char* name;
    float volume;
    float sfx_volume;
    float peak;
};

class PlaySoundLoudness : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(PlaySoundLoudness, IsTheVolumeTimesTheEffectsVolume) {
    support::TempFolder folder;
    // A square wave stays at its full level, here 1, so the measured peak is the gain itself.
    support::write_square_wav(folder.path() / "sounds/a.wav", 1.0f, 1.0);
    support::SoundApp app(folder.path(), audio::OutputKind::Loopback);
    // Needs a name: an unnamed temporary would be destroyed at the end of this line and put the
    // volume back to 1 before the sound is played.
    const SfxVolume sfx(GetParam().sfx_volume);
    ecs::Commands commands(app.world(), "test");
    // The empty placement leaves the sound non-spatial, so both channels are expected to have the
    // same peak.
    sound::play_sound(commands, app.load("sounds/a.wav"), {}, GetParam().volume, sound::SPATIAL_SCALE);
    app.world().apply_commands();
    // Read when the sound starts: a later change does not reach it.
    sound::SFX_VOLUME = 1.0f;
    const support::Peaks peaks = app.frames(4);
    EXPECT_NEAR(peaks.left, GetParam().peak, 0.02f);
    EXPECT_NEAR(peaks.right, GetParam().peak, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Volumes, PlaySoundLoudness,
                         ::testing::Values(LoudnessCase{"HalfOfFourTenths", 0.5f, 0.4f, 0.2f}, LoudnessCase{"EffectsOff", 1.0f, 0.0f, 0.0f},
                                           LoudnessCase{"Full", 1.0f, 1.0f, 1.0f}),
                         support::CaseName{});

TEST(PlaySound, ASpatialSoundStandsAtItsPlaceAndDespawnsWhenDone) {
    support::TempFolder folder;
    support::write_square_wav(folder.path() / "sounds/a.wav", 1.0f, 0.1);
    support::SoundApp app(folder.path(), audio::OutputKind::Loopback);
    // The listener stands at the origin and the sound two units along +x, which is why the right
    // channel has to be the louder one.
    app.world().spawn(audio::SpatialListener{}, ecs::Transform{});
    ecs::Commands commands(app.world(), "test");
    sound::play_sound(commands, app.load("sounds/a.wav"), {.spatial = true, .position = {2.0f, 0.0f, 0.0f}}, 1.0f, 1.0f);
    // A lookup that found no clip can be passed straight on: this call spawns nothing, so the
    // count below is 1 and not 2.
    sound::play_sound(commands, std::nullopt, {}, 1.0f, 1.0f);
    app.world().apply_commands();
    auto sounds = app.world().query<ecs::Entity, const audio::PlaybackSettings&, const ecs::Transform&>();
    ASSERT_EQ(sounds.count(), 1u);
    // The settings and transform are references into the entity and must not be read once it has
    // despawned. The entity id is a copy and can still be asked about at the end.
    const auto [sound, settings, transform] = *sounds.single();
    EXPECT_EQ(settings.mode, audio::PlaybackMode::Despawn);
    EXPECT_EQ(settings.spatial_scale, glm::vec3(1.0f));
    EXPECT_EQ(transform.translation, glm::vec3(2.0f, 0.0f, 0.0f));
    const support::Peaks peaks = app.frames(3);
    EXPECT_GT(peaks.right, 2.0f * peaks.left);
    // Gives the 0.1 s sound time to finish, after which its Despawn mode removes the entity.
    app.frames(10);
    EXPECT_FALSE(app.world().alive(sound));
}

struct ClickCase {
    const char* name;
    const char* node;
    const char* index;
    const char* heard;  // the clip's file, or "" for none
};

class ClickSounds : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickSounds, PlayTheKeyOfTheNodeOrTheClick) {
    support::TempFolder folder;
    folder.write("sounds/index.json", GetParam().index);
    app::App app = app::App::headless();
    app.add_plugin(assets::AssetsPlugin(folder.path(), 2));
    // The test writes the click message itself, so the message type has to be registered before
    // its queue is fetched below.
    app.add_message<ngui::NguiClick>();
    app.insert_resource(sound::build_sound_library(folder.path(), app.world().resource<assets::AssetServer>()));
    app.add_systems(app::Update, ecs::sys<sound::ui_sounds>);
    // Written before the update, so ui_sounds finds the click when it runs in that frame.
    app.world().resource_mut<ecs::Messages<ngui::NguiClick>>().write({GetParam().node});
    app.update(1.0 / 60.0);
    const auto& server = app.world().resource<assets::AssetServer>();
    std::vector<std::string> heard;
    // Lists the file behind each player entity. A clip without a path is listed as "?", so it
    // fails the comparison and does not go unnoticed.
    for (auto [player] : app.world().query<const audio::AudioPlayer&>())
        heard.push_back(server.path_of(player.clip.id().value).value_or("?"));
    // An empty heard has to become an empty list; a list holding one empty text would never match
    // silence.
    EXPECT_EQ(heard, std::string_view(GetParam().heard).empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{GetParam().heard});
}

// Has one lobby sound with a file and one with an empty list, so the same index serves both the
// direct hit and the fallback.
constexpr const char* LOBBY_INDEX = R"({"ui": {"Click": ["click.wav"]}, "lobby": {"arsenalLobbyButtonSound": ["arsenal.wav"],
    "socialLobbyButtonSound": []}})";

// A node with its own key plays that sound if the list has a file. An unknown node, a name in
// another case, an empty list and a missing key all fall back to ui/Click. BtnClan, for example,
// leads to socialLobbyButtonSound, whose list is empty, so click.wav is heard. When ui/Click is
// empty as well, nothing is played.
INSTANTIATE_TEST_SUITE_P(
    Nodes, ClickSounds,
    ::testing::Values(ClickCase{"OwnSound", "BtnArmory", LOBBY_INDEX, "sounds/arsenal.wav"},
                      ClickCase{"AnyOtherNode", "ButtonPlay", LOBBY_INDEX, "sounds/click.wav"},
                      ClickCase{"NamesAreExact", "btnarmory", LOBBY_INDEX, "sounds/click.wav"},
                      ClickCase{"EmptyListFallsBack", "BtnClan", LOBBY_INDEX, "sounds/click.wav"},
                      ClickCase{"MissingKeyFallsBack", "BtnArmory", R"({"ui": {"Click": ["click.wav"]}})", "sounds/click.wav"},
                      ClickCase{"NoClickAtAll", "BtnArmory", R"({"ui": {"Click": []}})", ""}),
    support::CaseName{});

// The key cannot be worked out from the node's name, as BtnClan and its social key show, so the
// pairs are spelled out. A name outside the table, even an empty one, gives ui/Click.
TEST(ClickSoundKeys, FollowTheTable) {
    EXPECT_EQ(sound::click_sound_key("BtnClan"), "lobby/socialLobbyButtonSound");
    EXPECT_EQ(sound::click_sound_key("BtnFriends"), "lobby/friendsLobbyButtonSound");
    EXPECT_EQ(sound::click_sound_key("BtnSettings"), "lobby/settingsLobbyButtonSound");
    EXPECT_EQ(sound::click_sound_key("btn_Profile"), "lobby/profileLobbyButtonSound");
    EXPECT_EQ(sound::click_sound_key("BtnLobby_Craft"), "lobby/craftLobbyButtonSound");
    EXPECT_EQ(sound::click_sound_key(""), "ui/Click");
}

}  // namespace
}  // namespace sound_test

namespace sound_test {
namespace {

TEST(DemoExport, HasEveryKeyTheGamePlaysAndOneEmptyList) {
    // The demo export must already be in the build folder when this test runs; without its index
    // the first ASSERT ends the test.
    const std::filesystem::path demo = std::filesystem::path(QUILL_BINARY_DIR) / "demo-export";
    const auto text = support::read_text(demo / "sounds/index.json");
    ASSERT_TRUE(text);
    const auto index = sound::parse_sound_index(*text);
    ASSERT_TRUE(index);
    std::vector<std::string> wanted{"player/jumpAudio", "player/jumpDownAudio", "player/stepWalkAudioClips",
                                    "player/damagePlayerSound", "player/deadPlayerSound", "player/killedByMonster",
                                    "player/headShotSound", "ui/Click", "level/exp_1", "level/Tierup"};
    // Slots 0 to 6 inclusive add seven keys. They come from weapon_change_key itself, so a key
    // renamed there is looked up under its new name here.
    for (std::size_t slot = 0; slot <= 6; ++slot) wanted.emplace_back(sound::weapon_change_key(slot));
    // BtnClan is left out because its list is expected to be empty, which the last line checks.
    for (const char* node : {"BtnArmory", "BtnFriends", "BtnSettings", "btn_Profile", "BtnLobby_Craft"})
        wanted.emplace_back(sound::click_sound_key(node));
    for (const std::string& key : wanted) {
        // Has to stop the test, because at() below throws when the key is absent.
        ASSERT_TRUE(index->contains(key)) << key;
        EXPECT_FALSE(index->at(key).empty()) << key;
        for (const std::string& file : index->at(key)) EXPECT_TRUE(std::filesystem::is_regular_file(demo / "sounds" / file)) << file;
    }
    // The clan key must be present and empty, since at() would throw if it were missing. This
    // gives the export one real case for the fallback to the click sound.
    EXPECT_EQ(index->at(std::string(sound::click_sound_key("BtnClan"))), std::vector<std::string>{});
}

}  // namespace
}  // namespace sound_test
