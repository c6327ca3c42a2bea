/*
 * Runs the drop, button and automatic import systems in a headless app against a fake exporter. A
 * test sets a status, triggers an action and runs a frame; it then checks the job's status, the
 * exporter runs on record and the requested scene. Searches and imports finish outside the frame,
 * so their results are awaited through settled. The pending scene request lives outside the
 * fixture's world, so it is cleared before and after each test.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "setup/game_update.hpp"
#include "setup/import_screen.hpp"
#include "setup/setup_options.hpp"
#include "shell/engine.hpp"
#include "shell/launch_options.hpp"
#include "shell/scene.hpp"
#include "support/env_guard.hpp"
#include "support/fake_exporter.hpp"
#include "support/process_state.hpp"
#include "support/temp_folder.hpp"

namespace {

using setup::Action;

// The screen's action systems on a world of their own, against the fake exporter.
class SetupActions : public testing::Test {
protected:
    // Drops a scene request that an earlier test may have left, which would otherwise look like
    // the work of this one.
    SetupActions() {
        (void)scene::take_scene_request();
        app.insert_resource(job);
        app.insert_resource(setup::ExporterFolder{fake.exporter()});
        // Stands in for the folder dialog: it counts the calls and returns no path, as if the user
        // had cancelled. It captures this, so the resource may only be used while the fixture
        // lives.
        app.insert_resource(setup::FolderDialog{[this](std::string_view) {
            ++dialogs;
            return std::optional<std::filesystem::path>{};
        }});
        app.insert_resource(options);
        app.insert_resource(setup::SetupOptions{});
        app.add_message<window::FileDropped>();
        app.add_systems(app::Update, ecs::group(ecs::sys<setup::setup_drop_folder>, ecs::sys<setup::setup_buttons>,
                                                       ecs::sys<setup::setup_auto>));
    }
    ~SetupActions() override { (void)scene::take_scene_request(); }

    // Plays one click: marks the matching button as pressed, runs a frame so the systems see it,
    // then resets all buttons so the next frame does not count the same press again. Without
    // button entities it only runs a frame.
    void press(Action action) {
        for (auto [button, interaction] : app.world().query<const Action&, ui::Interaction&>())
            if (button == action) *interaction = ui::Interaction::Pressed;
        app.update(1.0 / 60.0);
        for (auto [button, interaction] : app.world().query<const Action&, ui::Interaction&>()) *interaction = ui::Interaction::None;
    }

    // Waits until the job holds the given kind of status, then returns a snapshot for comparison.
    // It returns at once if that kind is already there, so the action under test must have
    // replaced an old status of the same kind before this is called.
    template <class Status>
    setup::ImportStatus settled() {
        support::wait_until([&] { return std::holds_alternative<Status>(setup::import_status_snapshot(job)); });
        return setup::import_status_snapshot(job);
    }

    // Declared before the guards because their values are paths inside it. Members are destroyed
    // in reverse order, so the environment is restored before the fake exporter goes away.
    support::FakeExporter fake;
    support::EnvGuard game{"FAKE_EXPORTER_GAME", fake.game().string()};
    support::EnvGuard record{"FAKE_EXPORTER_RECORD", fake.record().string()};
    support::EnvGuard mode{"FAKE_EXPORTER_MODE", "full"};
    launch::LaunchOptions options{};
    setup::ImportJob job;
    int dialogs = 0;
    app::App app = app::App::headless();
};

// A new job begins as Searching, so the first drop needs no status to be set and must start no
// exporter run.
TEST_F(SetupActions, ADropWhileSearchingIsIgnoredAndOtherwiseSearchesThere) {
    const auto elsewhere = fake.root() / "elsewhere";
    auto& drops = app.world().resource_mut<ecs::Messages<window::FileDropped>>();
    drops.write({elsewhere});
    app.update(1.0 / 60.0);
    EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{setup::Searching{}});
    EXPECT_TRUE(fake.runs().empty());

    // Leaves the Searching state so that the next drop is accepted. Two items are then written
    // before one update, to land in the same frame.
    setup::set_import_status(job, setup::NotFound{""});
    app.world().resource_mut<ecs::Messages<window::FileDropped>>().write({elsewhere});
    app.world().resource_mut<ecs::Messages<window::FileDropped>>().write({fake.game()});
    app.update(1.0 / 60.0);
    // Only the first item of a drop searches: the search sets Searching at once.
    EXPECT_EQ(settled<setup::NotFound>(), setup::ImportStatus{setup::NotFound{elsewhere.string() + " is not a Tarnwick install."}});
    // A single run with the first folder as its argument proves that the second item started
    // nothing, even though it was the valid game folder.
    ASSERT_EQ(fake.runs().size(), 1u);
    EXPECT_EQ(fake.runs()[0]["args"], (nlohmann::json{"--find", elsewhere.string()}));
}

// Covers the automatic run from import to lobby. The frame that sees Found starts the import, and
// a second Found in the same session is left alone, so the run count stays at 1.
TEST_F(SetupActions, TheAutomaticRunImportsOnceAndThenGoesToTheLobby) {
    app.world().resource_mut<setup::SetupOptions>().auto_import = true;
    setup::set_import_status(job, setup::Found{fake.game()});
    app.update(1.0 / 60.0);
    EXPECT_TRUE(std::holds_alternative<setup::Running>(setup::import_status_snapshot(job)));
    EXPECT_EQ(settled<setup::Finished>(), setup::ImportStatus{(setup::Finished{"done: 3 steps", true})});
    setup::set_import_status(job, setup::Found{fake.game()});
    app.update(1.0 / 60.0);
    EXPECT_EQ(setup::import_status_snapshot(job), setup::ImportStatus{setup::Found{fake.game()}});
    EXPECT_EQ(fake.runs().size(), 1u);

    // The import has already finished once, but no update ran while the status was Finished, so no
    // scene can have been requested yet. The next lines set that status again and run the frame
    // that asks for the menu.
    EXPECT_EQ(scene::take_scene_request(), std::nullopt);
    setup::set_import_status(job, setup::Finished{"done", true});
    app.update(1.0 / 60.0);
    EXPECT_EQ(scene::take_scene_request(), scene::SceneRequest{scene::SceneRequest::Menu{}});
}

// Only a successful finish leaves the screen. A failed one must stay, so that its message can be
// read.
TEST_F(SetupActions, AFailedAutomaticImportStaysOnTheScreen) {
    app.world().resource_mut<setup::SetupOptions>().auto_import = true;
    setup::set_import_status(job, setup::Finished{"ValueError", false});
    app.update(1.0 / 60.0);
    EXPECT_EQ(scene::take_scene_request(), std::nullopt);
}

// Adds the button entities that press looks for. The base fixture has none, which keeps the drop
// and automatic tests free of them.
class SetupButtons : public SetupActions {
protected:
    // Spawns bare actions with an interaction instead of the whole screen, as the button system
    // needs no layout. One frame then runs with nothing pressed, before the first test action.
    SetupButtons() {
        for (const auto action : {Action::Import, Action::Play, Action::ChooseFolder, Action::SearchAgain})
            app.world().spawn(action, ui::Interaction::None);
        app.update(1.0 / 60.0);
    }
};

// Checks three things after the presses: the status is unchanged, the dialog was not opened, and
// the exporter did not run. The status alone would not reveal a dialog that was opened and
// cancelled.
TEST_F(SetupButtons, PressesAreIgnoredWhileSearchingOrImporting) {
    for (const auto& busy : {setup::ImportStatus{setup::Searching{}}, setup::ImportStatus{setup::Running{"x", 1, 2}}}) {
        setup::set_import_status(job, busy);
        for (const auto action : {Action::Import, Action::ChooseFolder, Action::SearchAgain}) press(action);
        EXPECT_EQ(setup::import_status_snapshot(job), busy);
    }
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(fake.runs().empty());
}

// Play does two things here: it writes the size of the game's assembly as decimal text, which
// marks that update as dismissed, and it requests the menu.
TEST_F(SetupButtons, PlayOnAnUpdateDismissesThatSizeAndGoesToTheLobby) {
    std::filesystem::create_directories(fake.exporter() / "private");
    setup::set_import_status(job, setup::Updated{fake.game()});
    press(Action::Play);
    EXPECT_EQ(support::read_text(fake.exporter() / setup::UPDATE_DISMISSED_FILE), std::to_string(support::FAKE_GAME_ASSEMBLY_SIZE));
    EXPECT_EQ(scene::take_scene_request(), scene::SceneRequest{scene::SceneRequest::Menu{}});
}

// The folder is created here too, so a missing file means that nothing was written and not that
// there was no place to write it.
TEST_F(SetupButtons, PlayWithoutAnUpdateWritesNothing) {
    std::filesystem::create_directories(fake.exporter() / "private");
    setup::set_import_status(job, setup::Finished{"done", true});
    press(Action::Play);
    EXPECT_FALSE(std::filesystem::exists(fake.exporter() / setup::UPDATE_DISMISSED_FILE));
    EXPECT_EQ(scene::take_scene_request(), scene::SceneRequest{scene::SceneRequest::Menu{}});
}

// The second press starts from Finished, so waiting for Found cannot be met by the status set at
// the top. It has to come from the new search.
TEST_F(SetupButtons, ImportStartsFromFoundAndChooseFolderAsksTheDialog) {
    setup::set_import_status(job, setup::Found{fake.game()});
    press(Action::Import);
    EXPECT_EQ(settled<setup::Finished>(), setup::ImportStatus{(setup::Finished{"done: 3 steps", true})});
    press(Action::ChooseFolder);
    // A cancelled dialog searches automatically.
    EXPECT_EQ(settled<setup::Found>(), setup::ImportStatus{setup::Found{fake.game()}});
    EXPECT_EQ(dialogs, 1);
}

}  // namespace
