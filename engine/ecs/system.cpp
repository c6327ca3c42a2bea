#include "engine/ecs/system.hpp"

namespace quill::ecs {

bool System::run(World& world, std::string_view kind) {
    const TickWindow window{last_run_, world.advance_tick()};
    SystemContext ctx{world, window, name_};
    Outcome outcome = run_body(ctx);
    // Later writes, also outside any system, must count as new for this system's next run.
    world.advance_tick();
    if (outcome.status == Outcome::Status::Skipped) {
        // The system did not run: its next run still sees everything since its last real run.
        if (!missing_reported_) world.report_error(kind, name_, outcome.message);
        missing_reported_ = true;
        return false;
    }
    missing_reported_ = false;
    last_run_ = window.this_run;
    if (outcome.status == Outcome::Status::Failed) {
        world.report_error(kind, name_, outcome.message);
        return false;
    }
    return outcome.value;
}

}  // namespace quill::ecs
