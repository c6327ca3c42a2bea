/*
 * Turns a goal's two figures into one printed verdict. print_goal_line first decides whether both
 * figures are usable, and only then does met compare them with the limit. goal_text words the same
 * comparison for the reader, so its switch and the one in met must change together.
 */
#include "support/goal_line.hpp"

#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// Four significant digits or so, never an exponent: "435340", "838.6", "1.10".
std::string figure(double value) {
    // The format is picked before rounding, so 9.996 prints as "10.00"; NaN fails both comparisons
    // and prints as "nan".
    char text[32];
    std::snprintf(text, sizeof text, std::abs(value) >= 1000 ? "%.0f" : std::abs(value) >= 10 ? "%.1f" : "%.2f", value);
    return text;
}

bool met(const GoalLine& goal, double ratio) {
    switch (goal.target) {
        case Target::RatioAtMost: return ratio <= goal.limit;
        case Target::RatioAtLeast: return ratio >= goal.limit;
        // Strict, unlike the other three: ours equal to the limit misses the goal.
        case Target::OursBelow: return goal.ours < goal.limit;
        case Target::AddsAtMost: return goal.ours - goal.floor <= goal.limit;
    }
    return false;
}

std::string goal_text(const GoalLine& goal) {
    char text[64];
    switch (goal.target) {
        case Target::RatioAtMost: std::snprintf(text, sizeof text, "ratio <= %.2fx", goal.limit); break;
        case Target::RatioAtLeast: std::snprintf(text, sizeof text, "ratio >= %.2fx", goal.limit); break;
        case Target::OursBelow: std::snprintf(text, sizeof text, "ours < %s %s", figure(goal.limit).c_str(), goal.unit.c_str()); break;
        case Target::AddsAtMost:
            std::snprintf(text, sizeof text, "ours - floor <= %s %s", figure(goal.limit).c_str(), goal.unit.c_str());
            break;
    }
    return text;
}

}  // namespace

bool print_goal_line(const GoalLine& goal) {
    // Zero and negative figures count as missing too, which also keeps a zero floor out of the
    // division below.
    const bool figures = std::isfinite(goal.ours) && std::isfinite(goal.floor) && goal.ours > 0 && goal.floor > 0;
    const double ratio = figures ? goal.ours / goal.floor : NAN;
    const char* verdict = !figures ? "NO FIGURES (a side did not run)" : met(goal, ratio) ? "met" : "NOT met";
    std::printf("goal %s: ours %s %s | floor %s %s %s | ratio %.2fx | goal %s: %s\n", goal.name.c_str(), figure(goal.ours).c_str(),
                goal.unit.c_str(), goal.floor_name.c_str(), figure(goal.floor).c_str(), goal.unit.c_str(), ratio,
                goal_text(goal).c_str(), verdict);
    std::fflush(stdout);
    // True for a missed goal as well: the result says that the figures exist, not that the goal
    // was met.
    return figures;
}

}  // namespace bench
