// The tests' log capture while another thread logs, as the asset server's workers do: a capture
// that starts or ends under a line being written must neither lose the line's logger nor crash.
#include "support/log_capture.hpp"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"

namespace {

TEST(LogCapture, StartsAndEndsSafelyWhileAnotherThreadLogs) {
    std::atomic<bool> stop = false;
    std::atomic<std::size_t> written = 0;
    std::thread worker([&] {
        while (!stop) {
            quill::log::warn("could not load {}: {}", "sounds/1.wav", "empty file");
            ++written;
        }
    });
    // Captures come and go until the worker has written many lines among them.
    std::size_t strange = 0;
    for (std::size_t captures = 0; captures < 2000 || written < 20000; ++captures) {
        support::LogCapture log;
        for (const std::string& line : log.lines()) strange += line != "warning could not load sounds/1.wav: empty file";
    }
    stop = true;
    worker.join();
    EXPECT_EQ(strange, 0u);
}

TEST(LogCapture, AnInnerCaptureHandsTheLinesBackToTheOuterOne) {
    support::LogCapture outer;
    quill::log::info("before");
    {
        support::LogCapture inner(spdlog::level::debug);
        quill::log::debug("inside");
    }
    quill::log::debug("dropped at the outer level");
    quill::log::info("after");
    EXPECT_EQ(outer.lines(), (std::vector<std::string>{"info before", "info after"}));
}

}  // namespace
