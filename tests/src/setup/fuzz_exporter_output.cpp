// Arbitrary bytes as an exporter's standard output, split into lines as the import reads them and
// handed to the protocol: nothing may crash, a progress label is never empty and the bar's fill
// stays within 0..100.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/process/process.hpp"
#include "setup/setup_line.hpp"
#include "shell/engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const setup::ImportJob job;
    setup::set_import_status(job, setup::Running{"starting", 0, 0});
    std::string summary;
    process::LineSplitter lines(256);
    const auto parse = [&](std::string_view line) { setup::parse_setup_line(job, line, summary); };
    lines.feed(std::string_view(reinterpret_cast<const char*>(data), size), parse);
    lines.finish(parse);
    const auto record = setup::import_snapshot(job);
    const auto* running = std::get_if<setup::Running>(&record.status);
    if (!running || running->label.empty()) std::abort();
    const float fill = setup::progress_percent(running->done, running->total);
    if (!(fill >= 0.0f && fill <= 100.0f)) std::abort();
    return 0;
}
