/*
 * Overwrites LP_NUM_THREADS for this process and the children that inherit its environment, and
 * prints what it replaced.
 */
#include "support/rasteriser.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

void pin_rasteriser_threads() {
    const char* before = std::getenv("LP_NUM_THREADS");
    // Copied before setenv, which may invalidate the pointer from getenv.
    const std::string was = before ? std::string("was ") + before : "was unset";
    setenv("LP_NUM_THREADS", std::to_string(RASTERISER_THREADS).c_str(), 1);
    std::printf("LP_NUM_THREADS %d (pinned for every drawing bench; %s)\n", RASTERISER_THREADS, was.c_str());
    std::fflush(stdout);
}

}  // namespace bench
