/*
 * Drives the asset server and its stores through a small app and checks what callers can observe:
 * handles, load states, events, revisions and log lines. A load is requested on the main thread,
 * read by a worker and stored at an update, so the tests choose between `wait_idle`, which lets
 * workers finish without storing, and `settle`, which also runs updates. Unless removed by hand,
 * an asset lives while a handle to it does, and dropped handles take effect at an update, or at
 * `apply_drops` on a bare store. Paths are judged both by their text and by where links lead.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asset_app.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/special_files.hpp"
#include "support/temp_folder.hpp"

namespace assets_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using Kind = assets::AssetEventKind;

struct PathCase {
    const char* path;
    bool safe;
};

class SafePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SafePathTest, OnlyRelativePathsWithoutDotDotAreSafe) {
    EXPECT_EQ(assets::is_safe_relative_path(GetParam().path), GetParam().safe) << GetParam().path;
}

// Two dots count only as a whole path part, so "a..b/c.png" passes. A backslash separates parts
// like a slash does, and "maps/.." is refused although it would lead no higher than the root.
INSTANTIATE_TEST_SUITE_P(Paths, SafePathTest,
                         ::testing::Values(PathCase{"maps/arena/map.gltf", true}, PathCase{"a..b/c.png", true},
                                           PathCase{"./x.png", true}, PathCase{"", false}, PathCase{"/etc/passwd", false},
                                           PathCase{"\\share\\x", false}, PathCase{"C:/x.png", false}, PathCase{"..", false},
                                           PathCase{"../x.png", false}, PathCase{"maps/../../x.png", false},
                                           PathCase{"maps\\..\\x.png", false}, PathCase{"maps/..", false}));

TEST(AssetServer, RuntimeAssetsHaveEventsRevisionsAndGoWithTheirLastHandle) {
    support::TempFolder folder;
    AssetApp app(folder.path());
    auto& meshes = app.store<assets::Mesh>();
    auto handle = meshes.add(assets::Mesh{});
    const auto id = handle.id();
    EXPECT_EQ(meshes.revision(id), 1u);
    // Borrowing through `get_mut` is itself the change: the revision goes from 1 to 2 and a
    // Modified event is queued, whether or not anything is written afterwards.
    assets::Mesh* mesh = meshes.get_mut(handle);
    ASSERT_NE(mesh, nullptr);
    mesh->positions.push_back(glm::vec3(1.0f));
    EXPECT_EQ(meshes.revision(id), 2u);
    // A value put over an existing one replaces it whole (a reload of a part still held).
    assets::Mesh replacement;
    replacement.positions.assign(2, glm::vec3(2.0f));
    meshes.insert(id, replacement);
    EXPECT_EQ(meshes.revision(id), 3u);
    EXPECT_EQ(meshes.get(id)->positions, replacement.positions);
    app.settle(1);
    // The insert over an existing id reports Modified, not a second Added.
    EXPECT_THAT(app.events<assets::Mesh>(), ElementsAre(assets::AssetEvent<assets::Mesh>{Kind::Added, id},
                                                        assets::AssetEvent<assets::Mesh>{Kind::Modified, id},
                                                        assets::AssetEvent<assets::Mesh>{Kind::Modified, id}));

    auto copy = handle;
    handle = {};
    app.settle(1);
    EXPECT_TRUE(app.store<assets::Mesh>().contains(id));  // the copy still holds it
    copy = {};
    app.settle(1);
    EXPECT_FALSE(app.store<assets::Mesh>().contains(id));
    // Only the removal is listed, so the three events seen above are not handed out again.
    EXPECT_THAT(app.events<assets::Mesh>(), ElementsAre(assets::AssetEvent<assets::Mesh>{Kind::Removed, id}));
}

TEST(AssetStore, ARemovedAssetGoesAtOnceThoughAHandleStillHoldsIt) {
    assets::Assets<assets::Material> materials;
    auto handle = materials.add(assets::Material{});
    const auto id = handle.id();
    // Empties the queue of the Added event, so that the last check sees the removal alone.
    materials.take_events();
    EXPECT_TRUE(materials.remove(id));
    EXPECT_FALSE(materials.contains(id));
    EXPECT_FALSE(materials.remove(id));
    handle = {};  // the last handle's drop finds nothing left to remove
    // No app runs updates here, so the drop is applied by hand. It must not queue a second Removed
    // event for an asset that is already gone.
    materials.apply_drops();
    EXPECT_THAT(materials.take_events(), ElementsAre(assets::AssetEvent<assets::Material>{Kind::Removed, id}));
}

TEST(AssetServer, APathHeldGivesTheSameHandleAndAfterTheLastHandleANewLoad) {
    support::TempFolder folder;
    folder.write("sounds/a.wav", "not a sound");
    AssetApp app(folder.path());
    support::LogCapture log;
    auto first = app.server().load<assets::AudioClip>("sounds/a.wav");
    auto again = app.server().load<assets::AudioClip>("sounds/a.wav");
    EXPECT_EQ(first, again);
    app.settle();
    EXPECT_EQ(app.server().load_state(first), assets::LoadState::Failed);
    EXPECT_EQ(log.lines().size(), 1u);  // one load, one warning

    // The id is kept as a plain value, since a copied handle would keep the entry alive and the
    // path would give the same handle again.
    const auto old_id = first.id();
    first = {};
    again = {};
    // The release of both handles counts only once an update has run; after that the path starts
    // afresh under a new id, even though the earlier load failed.
    app.settle(1);
    EXPECT_NE(app.server().load<assets::AudioClip>("sounds/a.wav").id(), old_id);
}

// Stores fill on the main thread: a load a worker has finished is still loading until the next update.
TEST(AssetServer, AFolderIsLoadingUntilEveryFileBelowItIsStoredOrFailed) {
    support::TempFolder folder;
    write_sound(folder.path() / "maps/arenas/a.wav");
    write_sound(folder.path() / "maps/arena/deep/b.wav");
    AssetApp app(folder.path());
    const auto& server = app.server();
    EXPECT_FALSE(server.loading_in("maps"));

    const auto sibling = server.load<assets::AudioClip>("maps/arenas/a.wav");
    // Waits for the worker but runs no update, which holds the load in the state between read and
    // stored.
    server.wait_idle();
    EXPECT_TRUE(server.loading_in("maps/arenas"));
    EXPECT_TRUE(server.loading_in("maps"));
    EXPECT_FALSE(server.loading_in("maps/arena"));  // a folder whose name only begins the same
    app.settle(1);
    EXPECT_FALSE(server.loading_in("maps/arenas"));

    const auto below = server.load<assets::AudioClip>("maps/arena/deep/b.wav");
    server.wait_idle();
    EXPECT_TRUE(server.loading_in("maps/arena"));
    app.settle(1);
    EXPECT_NE(app.store<assets::AudioClip>().get(below), nullptr);
    EXPECT_FALSE(server.loading_in("maps/arena"));

    support::LogCapture log;
    const auto missing = server.load<assets::AudioClip>("maps/arena/none.wav");
    server.wait_idle();
    // A failure has nothing to store, so it shows as soon as the worker is done, without an
    // update.
    EXPECT_EQ(server.load_state(missing), assets::LoadState::Failed);
    EXPECT_FALSE(server.loading_in("maps/arena"));
}

TEST(AssetServer, MissingFilesAndUnknownKindsFailWithOneWarningEach) {
    support::TempFolder folder;
    folder.write("notes.txt", "text");
    AssetApp app(folder.path());
    support::LogCapture log;
    // Two different failures: one path has no file, the other has a file whose extension no loader
    // takes.
    const auto missing = app.server().load<assets::Image>("ui/none.png");
    const auto unknown = app.server().load<assets::Image>("notes.txt");
    app.settle();
    EXPECT_EQ(app.server().load_state(missing), assets::LoadState::Failed);
    EXPECT_EQ(app.server().load_state(unknown), assets::LoadState::Failed);
    // The two loads finish on worker threads, in either order.
    EXPECT_THAT(log.lines(), UnorderedElementsAre(HasSubstr("could not load notes.txt: no loader"),
                                                  HasSubstr("could not load ui/none.png")));
}

TEST(AssetServer, RefusedPathsFailAtOnceWithOneLineWhileHeld) {
    support::TempFolder folder;
    folder.write("secret.png", "x");
    // The root is a subfolder, so "../secret.png" names a file that exists; the failure must come
    // from the path rule and not from a missing file.
    AssetApp app(folder.path() / "data");
    support::LogCapture log;
    const auto up = app.server().load<assets::Image>("../secret.png");
    const auto again = app.server().load<assets::Image>("../secret.png");
    const auto absolute = app.server().load<assets::Image>((folder.path() / "secret.png").string());
    // Nothing has settled or waited yet: the refusal is decided inside `load` itself, before any
    // worker is involved.
    EXPECT_EQ(app.server().load_state(up), assets::LoadState::Failed);
    EXPECT_EQ(app.server().load_state(absolute), assets::LoadState::Failed);
    EXPECT_EQ(up, again);
    // Three requests give two lines, because the repeated path gets the handle still held by `up`.
    // The order is fixed, as refusals are logged by the calls themselves.
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("refused asset path \"../secret.png\""), HasSubstr("refused asset path")));
}

// A file's bytes as they are, so these tests need no decoder.
struct Text {
    std::string bytes;
};

// An app with a loader for "txt" files that copies the bytes unchanged. Registration happens in
// the constructor, so the loader is in place before a test can ask for a load.
struct TextApp : AssetApp {
    explicit TextApp(const std::filesystem::path& root) : AssetApp(root) {
        assets::init_asset<Text>(app);
        app.world().resource_mut<assets::AssetServer>().register_loader<Text>(
            {"txt"}, [](assets::LoadContext& ctx) -> quill::core::Result<Text> {
                return Text{std::string(ctx.bytes().begin(), ctx.bytes().end())};
            });
    }
    // The file's bytes once loaded; none when the load failed.
    std::optional<std::string> load(const std::string& path) {
        const auto handle = server().load<Text>(path);
        settle();
        const Text* text = store<Text>().get(handle);
        // The text is copied out because `handle` ends with this call, and the asset goes with its
        // last handle at a later update.
        return text ? std::optional(text->bytes) : std::nullopt;
    }
};

// Runs one load for each kind of file that cannot be read like a normal one; each kind must be
// stopped by its own check, with its own message.
class SpecialAssetFile : public testing::TestWithParam<support::SpecialFileCase> {};

// A link to /dev/zero used to end the worker's job with "asset job failed: std::bad_alloc", naming
// no file and leaving the handle loading for ever.
TEST_P(SpecialAssetFile, FailsTheLoadWithOneLineNamingTheFile) {
    support::TempFolder folder;
    support::make_special_file(folder.path() / "ui" / "notes.txt", GetParam().kind);
    TextApp app(folder.path());
    support::LogCapture log;
    const auto handle = app.server().load<Text>("ui/notes.txt");
    app.settle();
    EXPECT_EQ(app.server().load_state(handle), assets::LoadState::Failed);
    switch (GetParam().kind) {
        case support::SpecialFile::Fifo:
            // A plain blocking open of a FIFO waits for a writer, which would hang the worker, so
            // the file type has to be found out first.
            EXPECT_THAT(log.lines(), ElementsAre("warning could not load ui/notes.txt: not a regular file"));
            break;
        case support::SpecialFile::HugeSparse:
            // The limit goes by the file's size, so the file is turned down even though a sparse
            // file takes up little disk space.
            EXPECT_THAT(log.lines(), ElementsAre("warning could not load ui/notes.txt: larger than the 1 GiB allowed "
                                                 "for this kind of file"));
            break;
        // /dev/zero lies outside the data directory.
        case support::SpecialFile::LinkToDevZero:
            EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("refused asset path \"ui/notes.txt\"")));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialAssetFile, testing::ValuesIn(support::SPECIAL_FILES), support::CaseName{});

TEST(AssetServer, LinksAreFollowedOnlyWhileTheyStayInsideTheDataDirectory) {
    support::TempFolder folder;
    const auto data = folder.path() / "data";
    folder.write("data/real/a.txt", "inside");
    folder.write("secret/b.txt", "outside");
    // A relative link target is resolved from the folder that holds the link: "real/a.txt" becomes
    // data/real/a.txt, and "../secret" below leads out of data.
    std::filesystem::create_symlink("real/a.txt", data / "inside.txt");
    std::filesystem::create_directory_symlink("real", data / "same");
    std::filesystem::create_symlink(folder.path() / "secret" / "b.txt", data / "outside.txt");
    std::filesystem::create_directory_symlink("../secret", data / "away");
    TextApp app(data);
    support::LogCapture log;
    EXPECT_EQ(app.load("inside.txt"), "inside");
    EXPECT_EQ(app.load("same/a.txt"), "inside");
    // Checked before the outside links are tried, since those add lines to the same capture.
    EXPECT_TRUE(log.lines().empty());
    // These path texts hold no ".." and their targets exist, so only following the link can show
    // that they lead outside.
    EXPECT_EQ(app.load("outside.txt"), std::nullopt);
    EXPECT_EQ(app.load("away/b.txt"), std::nullopt);
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("refused asset path \"outside.txt\": it must stay inside the data directory"),
                                         HasSubstr("refused asset path \"away/b.txt\": it must stay inside the data directory")));
}

TEST(AssetServer, EmptyHandlesAndRuntimeAssetsAreNotLoadsOfTheServer) {
    support::TempFolder folder;
    AssetApp app(folder.path());
    EXPECT_EQ(app.server().load_state(assets::Handle<assets::Image>{}), assets::LoadState::NotLoaded);
    const auto made = app.store<assets::Image>().add(assets::Image{});
    // `load_state` tells of loads by the server, not of presence in a store: this image can be
    // fetched and still counts as NotLoaded.
    EXPECT_EQ(app.server().load_state(made), assets::LoadState::NotLoaded);
    EXPECT_NE(app.store<assets::Image>().get(made), nullptr);
}

}  // namespace
}  // namespace assets_test
