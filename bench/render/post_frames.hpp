#pragma once
// The post stack's figures for the frame bench: the arena frame with the arena's default set of
// effects beside the same frame with every effect off, and the fused final pass beside the plain
// encode of the same size.
#include <functional>

#include "engine/app/app.hpp"
#include "engine/ecs/entity.hpp"

namespace bench {

// Each side of a comparison, as medians of alternating rounds, in milliseconds.
struct PostFigures {
    double with_effects = 0, effects_off = 0;
    unsigned passes_with = 0, passes_off = 0;
    double fused = 0, plain_encode = 0, clear_only = 0;  // frames of no draws
};

// `timed_frames` runs and times a number of the app's frames, returning their medians.
PostFigures measure_post(quill::app::App& app, quill::ecs::Entity camera, int width, int height, int rounds, int frames_per_round,
                         const std::function<double(int)>& timed_frames);

// Prints the figures and their goal lines; true when every figure is there.
bool print_post_figures(const PostFigures& figures, unsigned passes_before);

}  // namespace bench
