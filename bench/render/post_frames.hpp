#pragma once
// The post stack's figures for the frame bench: the arena frame with the arena's default set of
// effects beside the same frame with every effect off, and the fused final pass beside a bare
// program running the same taps and grading (and, as a second reference, the plain encode).
#include <functional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/entity.hpp"

namespace bench {

// A block of timed game frames: their median, and what they drew (one fact a line).
struct FrameRun {
    double median = 0;  // seconds
    std::string work;
};

// Each side of a comparison, as medians of alternating rounds, in milliseconds.
struct PostFigures {
    double with_effects = 0, effects_off = 0;
    unsigned passes_with = 0, passes_off = 0;
    double fused = 0, bare_fused = 0, plain_encode = 0;  // frames of no draws
};

// `timed_frames` runs and times a number of the app's frames. Each side writes what its frames
// drew, and the fused pass and its bare program the fragments written and the picture, to the
// same-work record.
PostFigures measure_post(quill::app::App& app, quill::ecs::Entity camera, int width, int height, int rounds, int frames_per_round,
                         const std::function<FrameRun(int)>& timed_frames);

// Prints the figures and their goal lines; true when every figure is there.
bool print_post_figures(const PostFigures& figures, unsigned passes_before);

}  // namespace bench
