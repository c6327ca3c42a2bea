// The import screen's resident memory while a chatty exporter prints notes: the screen's systems
// (state copy, texts, the column layout with its line nodes) step one frame per 100 notes, and the
// process's resident size is read after 2,000, 20,000 and 200,000 notes. The screen keeps the
// latest notes and a count of the rest, so what it holds must not grow with the count.
// Goal: less than 4 MB more after 20,000 and after 200,000 notes than after 2,000; every side
// shows the same number of list lines.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/app/app.hpp"
#include "setup/import_screen.hpp"
#include "setup/setup_line.hpp"
#include "support/goal_line.hpp"
#include "support/work_ledger.hpp"

namespace {

namespace ecs = quill::ecs;

constexpr int NOTES_PER_FRAME = 100;
constexpr double GROWTH_LIMIT_MB = 4.0;

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

class Screen {
public:
    Screen() {
        app.insert_resource(job);
        app.insert_resource(quill::window::WindowSize{1280, 720});
        app.insert_resource(setup::ScreenText{});
        app.add_systems(quill::app::Startup, ecs::sys<setup::setup_root_ui>);
        app.add_systems(quill::app::Update, ecs::chain(ecs::sys<setup::setup_status_text>, ecs::sys<setup::arrange_setup_screen>));
        setup::set_import_status(job, setup::Running{"Exporting", 1, 2});
    }

    // Notes up to `total`, NOTES_PER_FRAME a frame, as an exporter printing fast gives them.
    void notes_up_to(int total) {
        while (printed_ < total) {
            for (int i = 0; i < NOTES_PER_FRAME; ++i, ++printed_)
                setup::parse_setup_line(job, "adjusted: weapons/Weapon" + std::to_string(printed_) + "/info.json", summary_);
            app.update(1.0 / 60.0);
        }
    }

    std::string list_lines() {
        std::size_t lines = 0;
        for (auto [block] : app.world().query<const setup::TextBlock&, ecs::With<setup::Failures>>()) lines += block.lines.size();
        return std::to_string(lines) + " list lines laid out";
    }

private:
    setup::ImportJob job;
    quill::app::App app = quill::app::App::headless();
    std::string summary_;
    int printed_ = 0;
};

}  // namespace

int main() {
    Screen screen;
    screen.notes_up_to(2'000);
    const double base = resident_mb();
    const std::string base_lines = screen.list_lines();
    bool figures = true;
    for (const auto& [count, name] : {std::pair{20'000, "the import screen after 20,000 notes"},
                                      std::pair{200'000, "the import screen after 200,000 notes"}}) {
        screen.notes_up_to(count);
        bench::work_ledger().record(name, "floor", base_lines);
        bench::work_ledger().record(name, "ours", screen.list_lines());
        // At most GROWTH_LIMIT_MB above the floor, as a ratio.
        figures = bench::print_goal_line({.name = std::string(name) + ", resident",
                                          .unit = "MB",
                                          .ours = resident_mb(),
                                          .floor_name = "the same after 2,000 notes",
                                          .floor = base,
                                          .target = bench::Target::RatioAtMost,
                                          .limit = 1.0 + GROWTH_LIMIT_MB / base}) &&
                  figures;
    }
    const bool same = bench::work_ledger().all_same();
    return figures && same ? 0 : 1;
}
