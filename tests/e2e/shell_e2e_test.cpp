#include <gtest/gtest.h>

#include <fstream>

#include "e2e_support.hpp"

namespace e2e {
namespace {

// The import scene's clear colour.
const Rgb import_clear = srgb_bytes(0.08f, 0.1f, 0.14f);

class ShellRun : public testing::Test {
protected:
    void SetUp() override {
        if (!has_display()) GTEST_SKIP() << "no X display";
    }
    // An export tree without maps, so nothing but the import scene could open.
    RunResult run_setup(std::map<std::string, std::optional<std::string>> env) {
        env["TRWK_DATA"] = (sandbox.root.path / "empty-export").string();
        return sandbox.run(game_binary(), RunOptions{{"--setup"}, std::move(env), {}, std::chrono::seconds(60)});
    }
    std::filesystem::path shot() const { return sandbox.root.path / "shot.png"; }

    Sandbox sandbox;
};

TEST_F(ShellRun, AutoshotByFrameSavesTheImportSceneAndExitsWithSuccess) {
    // At 30 frames a second the exit in frame 65 comes after about 2.2 s; an early exit would not.
    // A slow machine only makes it later, so only the lower bound is checked here; the exact exit
    // frame is the screenshot unit tests' job.
    sandbox.write_config("settings.json", R"({"fps_limit": 30})");
    const auto run = run_setup({{"TRWK_AUTOSHOT", shot().string()}, {"TRWK_AUTOSHOT_FRAME", "5"}});
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("scene: Setup"), std::string::npos) << run.output;
    EXPECT_GE(run.seconds, 65.0 / 30.0 - 0.05);
    const auto png = read_png(shot());
    ASSERT_TRUE(png) << run.output;
    EXPECT_EQ(png->width, 1280);
    EXPECT_EQ(png->height, 720);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{png->width - 1, png->height - 1}}) {
        const auto corner = png->pixel(x, y);
        EXPECT_TRUE(near(corner, import_clear, 2)) << corner.r << " " << corner.g << " " << corner.b;
    }
}

TEST_F(ShellRun, WithoutASoundDeviceTheGameWarnsOnceAndQuietly) {
    // ALSA with a device that does not exist: the path of a machine without a sound card, whose
    // libraries fill standard error with their own errors unless the game keeps them quiet.
    const auto conf = sandbox.root.path / "alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=alsa\n[alsa]\ndevice=quill-no-such-device\n";
    const auto run = run_setup({{"TRWK_AUTOSHOT", shot().string()}, {"TRWK_AUTOSHOT_FRAME", "2"},
                                {"ALSOFT_DRIVERS", std::nullopt}, {"ALSOFT_CONF", conf.string()}});
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(count_of(run.output, AUDIO_DISABLED), 1u) << run.output;
    EXPECT_EQ(run.output.find("ALSA lib"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("AL lib"), std::string::npos) << run.output;
}

TEST_F(ShellRun, AutoshotByTimeTakesItsShotAfterThatTime) {
    sandbox.write_config("settings.json", R"({"fps_limit": 60})");
    const auto run = run_setup({{"TRWK_AUTOSHOT", shot().string()}, {"TRWK_AUTOSHOT_TIME", "1.5"},
                                {"TRWK_AUTOSHOT_FRAME", "2"}});
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // The shot after 1.5 s, the exit 60 frames (1 s at the cap) later; frame 2 is not the trigger.
    EXPECT_GE(run.seconds, 2.4);
    const auto png = read_png(shot());
    ASSERT_TRUE(png) << run.output;
    EXPECT_TRUE(near(png->pixel(0, 0), import_clear, 2));
}

TEST_F(ShellRun, UnwritableAutoshotPathExitsWithFailure) {
    const auto unwritable = sandbox.root.path / "missing-folder" / "shot.png";
    const auto run = run_setup({{"TRWK_AUTOSHOT", unwritable.string()}, {"TRWK_AUTOSHOT_FRAME", "3"}});
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("could not save the screenshot"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(ShellRun, TrwkResSetsTheWindowSize) {
    const auto run = run_setup({{"TRWK_AUTOSHOT", shot().string()}, {"TRWK_AUTOSHOT_FRAME", "2"}, {"TRWK_RES", "320x180"}});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const auto png = read_png(shot());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 320);
    EXPECT_EQ(png->height, 180);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

TEST_F(ShellRun, ABrokenSettingsFileIsReadAndReportedOnceAtStartUp) {
    sandbox.write_config("settings.json", R"({"fov": )");
    // A folder where the copy would go: it cannot be kept aside, so each read of it would say so.
    std::filesystem::create_directories(sandbox.config_dir() / "settings.json.bad" / "older");
    const auto run = run_setup({{"TRWK_AUTOSHOT", shot().string()}, {"TRWK_AUTOSHOT_FRAME", "2"}});
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const std::string warning = "could not keep unreadable " + (sandbox.config_dir() / "settings.json").string() + " aside";
    EXPECT_EQ(occurrences(run.output, warning), 1u) << run.output;
}

TEST_F(ShellRun, StartUpRemovesTheTemporaryFileOfADeadSave) {
    // A process id above the system's largest can never be alive.
    const std::string leftover = ".settings.json.tmp-2147483647-1f";
    sandbox.write_config(leftover, "{\"fov\": ");
    sandbox.write_config("settings.json", R"({"fps_limit": 60})");
    const auto run = run_setup({{"TRWK_AUTOSHOT", shot().string()}, {"TRWK_AUTOSHOT_FRAME", "2"}});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_FALSE(std::filesystem::exists(sandbox.config_dir() / leftover)) << run.output;
    EXPECT_NE(run.output.find("left behind by an interrupted save"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::exists(sandbox.config_dir() / "settings.json"));
}

TEST_F(ShellRun, NoExportOpensTheImportScene) {
    // No argument and no maps: the import scene, also in an automatic run.
    const auto run = sandbox.run(game_binary(), RunOptions{{},
                                                           {{"TRWK_DATA", (sandbox.root.path / "none").string()},
                                                            {"TRWK_AUTOSHOT", shot().string()},
                                                            {"TRWK_AUTOSHOT_FRAME", "2"}},
                                                           {},
                                                           std::chrono::seconds(60)});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("scene: Setup"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace e2e
