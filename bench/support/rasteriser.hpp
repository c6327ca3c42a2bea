#pragma once
// llvmpipe's rasteriser thread count moves every drawing figure (each pass has a fixed cost that
// grows with the threads), so every drawing bench runs with one pinned value and prints it.
namespace bench {

inline constexpr int RASTERISER_THREADS = 4;

// Sets LP_NUM_THREADS to RASTERISER_THREADS before any GL context exists and prints the line
// "LP_NUM_THREADS 4 (pinned ...)"; call it first in a drawing bench's main.
void pin_rasteriser_threads();

}  // namespace bench
