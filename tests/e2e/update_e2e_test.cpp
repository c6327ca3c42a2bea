/*
 * Starts the game binary in a sandbox and judges it by exit code, log text and the files it leaves
 * behind. The fixture first plants a small exporter folder, then a test starts the game through
 * one of two helpers. The import-scene helper shows which folder becomes the data root with and
 * without APPIMAGE; the other plants a changed game and shows which scene opens first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "e2e_support.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The folders are made first because an output stream does not create them. Binary mode keeps the
// byte count exact, which the 101-byte library below depends on, and the temporary stream closes
// at the end of the statement, so the text is written out before a game starts.
void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A missing file reads as an empty string, so a comparison with expected text fails instead of
// throwing.
std::string file_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The run's working folder is <root>/work, so "../exporter" is this exporter folder.
class UpdateRun : public testing::Test {
protected:
    void SetUp() override {
        // A skip raised here also keeps the test body from running.
        if (!has_display()) GTEST_SKIP() << "no X display";
        write_file(exporter() / "scripts" / "setup.py", "# entry");
    }
    fs::path exporter() const { return sandbox.root.path / "exporter"; }
    // Follows from the XDG_DATA_HOME that run_import_scene sets; the two must change together.
    fs::path copy() const { return sandbox.root.path / "data" / "trwk-rezizuv" / "exporter"; }

    // The import scene with an automatic shot in frame 2; the export is the data root's own.
    RunResult run_import_scene(std::map<std::string, std::optional<std::string>> env) const {
        env["TRWK_AUTOSHOT"] = (sandbox.root.path / "shot.png").string();
        env["TRWK_AUTOSHOT_FRAME"] = "2";
        env["XDG_DATA_HOME"] = (sandbox.root.path / "data").string();
        return sandbox.run(game_binary(), RunOptions{{"--setup"}, std::move(env), {}, std::chrono::seconds(60)});
    }

    // A start without arguments or automatic shot on the demo export, with the import notes of
    // a game whose GameAssembly.dll has 101 bytes where the last import recorded 100; ended once
    // the first scene is logged.
    RunResult start_after_game_change(const PrivateDisplay& x_server, std::optional<std::string> dismissed) const {
        const fs::path game = sandbox.root.path / "game";
        write_file(exporter() / "private" / "game_path.txt", game.string() + "\n");
        write_file(exporter() / "private" / "game_build.txt", "build 100\n");
        // Without a dismissal the file stays absent. A dismissal of 101 matches the size of the
        // library written next, not the recorded 100.
        if (dismissed) write_file(exporter() / "private" / "update_dismissed.txt", *dismissed);
        write_file(game / "GameAssembly.dll", std::string(101, 'x'));
        const auto drive = [](const std::string&, const std::string&, OutputWatch& watch) { watch.wait_for("scene: ", 1); };
        RunOptions options{{}, {{"TRWK_DATA", demo_export().string()}, {"TRWK_RE", exporter().string()}, {"TRWK_RES", "320x180"}},
                           {},
                           std::chrono::seconds(60)};
        return run_driven(sandbox, x_server, std::move(options), drive);
    }

    // gtest builds a new fixture object for each test, so no copied exporter carries over between
    // tests, while two runs inside one test share it.
    Sandbox sandbox;
};

TEST_F(UpdateRun, AnAppImageRunWorksInThePerUserCopyOfTheExporter) {
    const auto first = run_import_scene({{"APPIMAGE", "/nowhere/Tarnwick_Quill.AppImage"}});
    EXPECT_EQ(first.exit_code, 0) << first.output;
    EXPECT_NE(first.output.find("copying the exporter to " + copy().string()), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("data root: " + copy().string()), std::string::npos) << first.output;
    EXPECT_EQ(file_text(copy() / "scripts" / "setup.py"), "# entry");
    // SetUp writes just setup.py, so version.txt has to come from the run itself.
    EXPECT_EQ(file_text(copy() / "version.txt"), "0.1.1");

    // The copy from the first run is still there, so this run must use it without copying again.
    const auto second = run_import_scene({{"APPIMAGE", "/nowhere/Tarnwick_Quill.AppImage"}});
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(second.output.find("copying the exporter"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("data root: " + copy().string()), std::string::npos) << second.output;
}

TEST_F(UpdateRun, WithoutAnAppImageTheExporterFolderIsUsedAsFound) {
    const auto run = run_import_scene({{"APPIMAGE", std::nullopt}});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    // Made absolute without resolving the "..".
    const fs::path found = sandbox.root.path / "work" / ".." / "exporter";
    EXPECT_NE(run.output.find("data root: " + found.string()), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(copy()));
}

TEST_F(UpdateRun, AChangedGameOpensTheImportScene) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    const auto run = start_after_game_change(x_server, std::nullopt);
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_NE(run.output.find("scene: Setup"), std::string::npos) << run.output;
}

TEST_F(UpdateRun, AChangeThePlayerDismissedOpensTheLobby) {
    PrivateDisplay x_server;
    ASSERT_FALSE(x_server.name().empty()) << "Xvfb did not start";
    const auto run = start_after_game_change(x_server, "101");
    ASSERT_FALSE(run.timed_out) << run.output;
    EXPECT_NE(run.output.find("scene: Menu"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace e2e
