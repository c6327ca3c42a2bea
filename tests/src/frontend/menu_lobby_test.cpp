// The lobby's 3D scene and its edits, headless.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/render/render.hpp"
#include "frontend/menu_options.hpp"
#include "frontend/menu_scene.hpp"
#include "shell/engine.hpp"
#include "support/case_name.hpp"
#include "support/demo_text.hpp"
#include "support/user_folder.hpp"
#include "ngui/node_methods.hpp"

namespace menu {
namespace {

// One row for the experience bar: the inputs `xp` and `needed`, and the exact text and bar fill
// expected from them.
struct ExperienceCase {
    std::string name;
    std::int64_t xp;
    // Empty when there is no further level to reach: the text then drops its " / needed" part and
    // the bar is full.
    std::optional<std::int64_t> needed;
    std::string text;
    float fill;
};

class Experience : public ::testing::TestWithParam<ExperienceCase> {};

TEST_P(Experience, GivesTheTextAndTheFill) {
    const auto [text, fill] = experience_text(GetParam().xp, GetParam().needed);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_FLOAT_EQ(fill, GetParam().fill);
}

// The text keeps the raw numbers while the fill is held to 0..1: 300 of 100 still reads "300 /
// 100" but fills 1.0, and -5 of 10 fills 0. A need of zero can't be divided by, so it is a case of
// its own: empty at 0 xp, full at 3.
INSTANTIATE_TEST_SUITE_P(Lobby, Experience,
                         ::testing::Values(ExperienceCase{"Halfway", 50, 100, "50 / 100 [14ff05]XP", 0.5f},
                                           ExperienceCase{"Beyond", 300, 100, "300 / 100 [14ff05]XP", 1.0f},
                                           ExperienceCase{"NeedOfZero", 0, 0, "0 / 0 [14ff05]XP", 0.0f},
                                           ExperienceCase{"NeedOfZeroWithXp", 3, 0, "3 / 0 [14ff05]XP", 1.0f},
                                           ExperienceCase{"Negative", -5, 10, "-5 / 10 [14ff05]XP", 0.0f},
                                           ExperienceCase{"LastLevel", 1234, std::nullopt, "1234 [14ff05]XP", 1.0f}),
                         support::CaseName{});

// Every texel records its own position, x in red and y in green, so a test can tell from a cropped
// picture where the crop was taken. The casts to a byte keep positions distinct only up to 256
// texels a side.
assets::Image skin(std::uint32_t width, std::uint32_t height) {
    assets::Image image;
    image.width = width;
    image.height = height;
    image.format = assets::TextureFormat::Rgba8UnormSrgb;
    // Rows go in from the top, so texel (x, y) starts at byte (y * width + x) * 4, the formula the
    // avatar test uses.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            image.data.insert(image.data.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0, 255});
    return image;
}

// The crop is the 8 x 8 square whose corner is at (8, 8), so its texels run from (8, 8) to (15,
// 15) of the source.
TEST(Lobby, TheAvatarIsTheFrontOfTheHead) {
    const assets::Image face = avatar_picture(skin(64, 32));
    ASSERT_EQ(face.width, 8u);
    ASSERT_EQ(face.height, 8u);
    ASSERT_EQ(face.data.size(), 8u * 8u * 4u);
    EXPECT_EQ(face.data[0], 8);                      // x of the first texel
    EXPECT_EQ(face.data[1], 8);                      // its y
    // Byte (7 * 8 + 7) * 4 = 252 is the red of the last of 64 texels, and 8 + 7 = 15.
    EXPECT_EQ(face.data[(7 * 8 + 7) * 4], 15);       // the last texel's x
    EXPECT_EQ(face.data[(7 * 8 + 7) * 4 + 1], 15);   // and y
}

// The crop needs 16 texels both across and down. The first size is too narrow at 12 and the second
// too low at 10, so each dimension is tested on its own.
TEST(Lobby, APictureSmallerThanTheCropIsShownWhole) {
    for (const auto& [width, height] : {std::pair{12u, 32u}, std::pair{64u, 10u}}) {
        const assets::Image small = skin(width, height);
        const assets::Image shown = avatar_picture(small);
        EXPECT_EQ(shown.width, width);
        EXPECT_EQ(shown.height, height);
        EXPECT_EQ(shown.data, small.data);
    }
    // The header claims 64 x 32, which takes 8192 bytes, but only 100 are there. The picture must
    // come back whole, because cropping by the header alone would read past the end of the data.
    assets::Image short_data = skin(64, 32);
    short_data.data.resize(100);
    EXPECT_EQ(avatar_picture(short_data).width, 64u);
}

TEST(Lobby, AToastLivesTwoAndAHalfSecondsOfGameTime) {
    auto app = app::App::headless();
    app.add_systems(app::Update, ecs::sys<expire_toasts<Toast>>);
    ecs::Commands commands(app.world(), "test");
    const auto first = spawn_toast(commands, "one");
    // Spawning through Commands is only queued; applying it here makes the toast exist before the
    // first frame counts its time.
    app.world().apply_commands();
    // Frames of a quarter second, the longest step the game clock takes.
    for (int i = 0; i < 8; ++i) app.update(0.25);
    // The first toast is now 2.0 s old. The second starts here, so the two must expire separately:
    // at 2.5 s the first goes while the second is only 0.5 s old.
    ecs::Commands later(app.world(), "test");
    const auto second = spawn_toast(later, "two");
    app.world().apply_commands();
    app.update(0.25);
    EXPECT_TRUE(app.world().alive(first));
    app.update(0.25);
    EXPECT_FALSE(app.world().alive(first));
    EXPECT_TRUE(app.world().alive(second));
    EXPECT_EQ(app.world().component<ui::GlobalZIndex>(second).value, TOAST_Z);
    // Seven more frames bring the second toast from 0.5 s to 2.25 s, still alive; the frame after
    // them reaches 2.5 s and removes it.
    for (int i = 0; i < 7; ++i) app.update(0.25);
    EXPECT_TRUE(app.world().alive(second));
    app.update(0.25);
    EXPECT_FALSE(app.world().alive(second));
}

// The default view stands at (0, 2, 6) and looks along (0, -1, -6), which is towards the point (0,
// 1, 0). Its field of view is 60 degrees in radians.
TEST(Lobby, WithoutACameraTheViewLooksAtTheStand) {
    const LobbyView view = lobby_view(std::nullopt);
    EXPECT_EQ(view.transform.translation, glm::vec3(0.0f, 2.0f, 6.0f));
    // A camera looks down its own negative z axis, so rotating that axis gives the view direction.
    // The dot product of two unit vectors is 1 only when they point the same way.
    const glm::vec3 looking = view.transform.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(glm::dot(looking, glm::normalize(glm::vec3(0.0f, -1.0f, -6.0f))), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(view.fov_y, 1.0471976f);
}

// The file gives the field of view in degrees and the view holds radians: 45 becomes about 0.785.
// The second camera differs in every value but `up`, so picking it by mistake would show.
TEST(Lobby, TheFirstCameraOfTheInfoFileIsUsed) {
    const auto camera = first_lobby_camera(R"({"cameras": [
        {"position": [1, 2, 3], "forward": [1, 0, 0], "up": [0, 1, 0], "fov": 45},
        {"position": [9, 9, 9], "forward": [0, 0, 1], "up": [0, 1, 0], "fov": 90}]})");
    ASSERT_TRUE(camera);
    const LobbyView view = lobby_view(camera);
    EXPECT_EQ(view.transform.translation, glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::vec3 looking = view.transform.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(looking.x, 1.0f, 1e-5f);
    EXPECT_NEAR(view.fov_y, 45.0f * 0.017453292f, 1e-6f);
}

// An incomplete camera, an empty list and empty text all give no camera, which lobby_view turns
// into its default view. No half-filled camera comes out.
TEST(Lobby, ACameraWithoutItsFieldOfViewOrAnEmptyListGivesTheDefault) {
    EXPECT_EQ(first_lobby_camera(R"({"cameras": [{"position": [1, 2, 3], "forward": [1, 0, 0], "up": [0, 1, 0]}]})"), std::nullopt);
    EXPECT_EQ(first_lobby_camera(R"({"cameras": []})"), std::nullopt);
    EXPECT_EQ(first_lobby_camera(""), std::nullopt);
}

struct VolumeCase {
    std::string name;
    float music;
    bool on;
    float volume;
};

class MusicVolume : public ::testing::TestWithParam<VolumeCase> {};

// The switch wins over the level: with music off the volume is 0 whatever was set.
TEST_P(MusicVolume, IsTheSettingHeldToZeroToOne) {
    settings::Settings settings;
    settings.music = GetParam().music;
    settings.music_on = GetParam().on;
    EXPECT_EQ(lobby_music_volume(settings), GetParam().volume);
}

// A settings value may lie outside the range: 7 is held to 1 and -1 to 0. NaN gives 0, which needs
// care in the code, since every ordered comparison with NaN is false and a plain clamp would let
// it through.
INSTANTIATE_TEST_SUITE_P(Lobby, MusicVolume,
                         ::testing::Values(VolumeCase{"AsSet", 0.5f, true, 0.5f}, VolumeCase{"Off", 0.5f, false, 0.0f},
                                           VolumeCase{"Loud", 7.0f, true, 1.0f}, VolumeCase{"Negative", -1.0f, true, 0.0f},
                                           VolumeCase{"NotANumber", std::nanf(""), true, 0.0f}),
                         support::CaseName{});

// Builds the lobby scene from the demo export and runs a single frame, so a test can query the
// spawned entities as soon as the constructor returns.
struct LobbyApp {
    app::App app = app::App::headless();
    explicit LobbyApp(const settings::Settings& settings, std::string lobby = "lobby") {
        app.insert_resource(paths::DataDir{support::DEMO_EXPORT});
        app.insert_resource(assets::AssetServer(support::DEMO_EXPORT, 1));
        app.init_resource<assets::Assets<anim::AnimationGraph>>();
        app.insert_resource(settings);
        MenuOptions options;
        options.lobby = std::move(lobby);
        app.insert_resource(options);
        // The system runs in the update below, so every resource it reads has to be inserted
        // before that.
        app.add_systems(app::Update, ecs::sys<spawn_lobby_scene>);
        app.update(1.0 / 60.0);
    }
};

// The camera position and the 45 degrees differ from the default view, which shows that they come
// from the export. The music setting of 3 also has to arrive at the player held to 1.
TEST(Lobby, TheSceneHasItsCameraMapCharacterAndLoopingMusic) {
    settings::Settings settings;
    settings.music = 3.0f;
    LobbyApp lobby(settings);
    auto& world = lobby.app.world();
    std::size_t cameras = 0;
    for (auto [camera, projection, transform] : world.query<const render::Camera&, const render::PerspectiveProjection&,
                                                            const ecs::Transform&>()) {
        ++cameras;
        EXPECT_EQ(transform.translation, glm::vec3(0.0f, 1.6f, 4.5f));
        EXPECT_NEAR(projection.fov_y, 45.0f * 0.017453292f, 1e-6f);
    }
    EXPECT_EQ(cameras, 1u);
    EXPECT_EQ(world.query<const LobbyCharacter&>().count(), 1u);
    std::size_t music = 0;
    for (auto [playback, marker] : world.query<const audio::PlaybackSettings&, const LobbyMusic&>()) {
        ++music;
        EXPECT_EQ(playback.mode, audio::PlaybackMode::Loop);
        EXPECT_EQ(playback.volume, 1.0f);
    }
    EXPECT_EQ(music, 1u);
}

// A lobby name that climbs out with ".." is not followed. The scene still gets a camera, at the
// default (0, 2, 6), so there is something to render through, but no character and no music.
TEST(Lobby, ALobbyNameOutsideTheExportGivesOnlyTheDefaultCamera) {
    LobbyApp lobby(settings::Settings{}, "../demo-export/maps/lobby");
    auto& world = lobby.app.world();
    std::size_t cameras = 0;
    for (auto [camera, transform] : world.query<const render::Camera&, const ecs::Transform&>()) {
        ++cameras;
        EXPECT_EQ(transform.translation, glm::vec3(0.0f, 2.0f, 6.0f));
    }
    EXPECT_EQ(cameras, 1u);
    EXPECT_EQ(world.query<const LobbyCharacter&>().count(), 0u);
    EXPECT_EQ(world.query<const LobbyMusic&>().count(), 0u);
}

// Placement waits for two things that may turn up in different frames: the named spot and an
// animation player below the character. The system is run with neither, with the spot alone, then
// with both, and only the last run may set `placed`.
TEST(Lobby, TheCharacterStandsAtItsSpotOnceItsPlayerIsThere) {
    auto app = app::App::headless();
    app.add_systems(app::Update, ecs::sys<place_lobby_character>);
    auto& world = app.world();
    // The 1 is the animation entry expected in the player's `active` set at the end; the false is
    // the `placed` flag.
    const auto character = world.spawn(LobbyCharacter{{}, 1, false}, ecs::Transform{});
    app.update(1.0 / 60.0);
    // The turn is multiplied in after the move, so it acts about the spot itself and leaves the
    // position at (1, 0.3, -2).
    const glm::mat4 spot = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, 0.3f, -2.0f)), 0.5f,
                                       glm::vec3(0.0f, 1.0f, 0.0f));
    world.spawn(ecs::Name{"MainMenu_Pers_MainMenu"}, ecs::GlobalTransform{spot});
    app.update(1.0 / 60.0);
    EXPECT_FALSE(world.component<LobbyCharacter>(character).placed);
    const auto body = world.spawn(anim::AnimationPlayer{});
    // The player sits on a child entity, so looking at the character's own components would not
    // find it.
    ecs::set_parent(world, body, character);
    app.update(1.0 / 60.0);
    EXPECT_TRUE(world.component<LobbyCharacter>(character).placed);
    const ecs::Transform placed = world.component<ecs::Transform>(character);
    EXPECT_NEAR(glm::distance(placed.translation, glm::vec3(1.0f, 0.3f, -2.0f)), 0.0f, 1e-5f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(placed.rotation, glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f)))), 1.0f, 1e-5f);
    EXPECT_EQ(world.component<anim::AnimationPlayer>(body).active.count(1), 1u);
    EXPECT_TRUE(world.has<anim::AnimationGraphHandle>(body));
}

}  // namespace
}  // namespace menu

namespace menu {
namespace {

// The demo export's lobby screen edited as the lobby edits it.
struct EditedLobby {
    support::UserFolder user;
    app::App app = app::App::headless();
    ecs::Entity screen;
    EditedLobby() {
        user.write("progress.json", R"({"level": 2, "xp": 125})");
        app.add_plugin(assets::AssetsPlugin{support::DEMO_EXPORT, 1});
        app.insert_resource(paths::DataDir{support::DEMO_EXPORT});
        // The first amount is above 2147483647, the largest signed 32-bit value, so that its label
        // shows the cap; the second is small enough to be shown as it is.
        app.insert_resource(wallet::Wallet{3000000000ull, 7});
        app.add_systems(app::Update,
                        ecs::group(ecs::sys<customise_lobby>, ecs::sys<lobby_avatar>, ecs::sys<currency_labels>));
        ecs::Commands commands(app.world(), "test");
        // The screen entity is only queued until the commands are applied, and the loop below
        // reads its component straight away.
        screen = *ngui::spawn_ngui_screen(commands, app.world().resource<assets::AssetServer>(), support::DEMO_EXPORT, "lobby");
        app.world().apply_commands();
        // The skin picture loads on the asset server's worker.
        for (int frame = 0; frame < 2000 && !app.world().component<ngui::NguiScreen>(screen).image_overrides.count(avatar()); ++frame) {
            app.update(1.0 / 60.0);
            // The pause gives the worker thread time to finish. With up to 2000 rounds the wait
            // lasts at least two seconds before giving up, and it ends as soon as the avatar has
            // its picture.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const ngui::NguiScreen& edited() { return app.world().component<ngui::NguiScreen>(screen); }
    std::size_t avatar() { return *ngui::find_by_path(app.world().component<ngui::NguiScreen>(screen), "holder_ProfileWithAvatar/tex_Avatar"); }
    std::string text(std::string_view path) { return ngui::label_text(edited(), *ngui::find_by_path(edited(), path)); }
};

// Follows the saved progress through to the screen: level 2 needs 250 xp, so 125 reads "125 / 250"
// and fills half the bar.
TEST(Lobby, TheLobbyScreenShowsLevelExperienceAvatarAndWallet) {
    EditedLobby lobby;
    const auto& screen = lobby.edited();
    EXPECT_EQ(lobby.text("Label_Lvl"), "2");
    EXPECT_EQ(lobby.text("Label_ExpAmount"), "125 / 250 [14ff05]XP");
    EXPECT_EQ(lobby.text("Label_PlayerName"), "Player");
    EXPECT_FLOAT_EQ(screen.fill_overrides.at(*ngui::find_by_path(screen, "PlayerExp_UI/progbar_fill")), 0.5f);
    EXPECT_EQ(lobby.text("CurrencyPanelLayout/Currency/Label"), "2147483647");
    EXPECT_EQ(lobby.text("CurrencyPanelLayout/Currency (1)/Label"), "7");
    EXPECT_TRUE(ngui::active_self(screen, *ngui::find_by_path(screen, "LobbyTopBtnsLayout/BtnExit")));
    EXPECT_FALSE(ngui::active_self(screen, *ngui::find_by_path(screen, "BotBtnsLayout_Online/BtnCompetition")));
    EXPECT_TRUE(screen.nodes[*ngui::find_node(screen, "BtnArmory")].button.has_value());
    // If the wait in the constructor ran out, there is no entry here, and the assertion stops the
    // test before the iterator is used.
    const auto avatar = screen.image_overrides.find(lobby.avatar());
    ASSERT_NE(avatar, screen.image_overrides.end());
    // The override holds only a handle; the picture itself is in the image assets, and its 8 x 8
    // size shows that the cropped face is used, not the whole skin.
    const auto* face = lobby.app.world().resource<assets::Assets<assets::Image>>().get(avatar->second.id());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->width, 8u);
    EXPECT_EQ(face->height, 8u);
}

}  // namespace
}  // namespace menu
