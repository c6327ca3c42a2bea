#pragma once
// The world tests' first names for the shared helpers of tests/support, kept while tests still
// use them; new tests include the support headers directly.
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace world::testing {

using DataDir = support::TempFolder;

// Debug and trace lines included.
class LogCapture : public support::LogCapture {
public:
    LogCapture() : support::LogCapture(spdlog::level::trace) {}
};

}  // namespace world::testing
