#pragma once
// One printed line per goal: our figure, the one floor it is measured against, their ratio and
// the goal, e.g.
//   goal strict parse of 5 MB: ours 41.2 ms | floor nlohmann::json::parse 30.1 ms | ratio 1.37x | goal ratio <= 1.50x: met
#include <string>

namespace bench {

enum class Target {
    RatioAtMost,   // ours / floor <= limit (times)
    RatioAtLeast,  // ours / floor >= limit (rates)
    OursBelow,     // ours < limit, in the line's unit; the ratio is shown for scale
    AddsAtMost,    // ours - floor <= limit, in the line's unit: what a part adds to a whole
};

struct GoalLine {
    std::string name;
    std::string unit;  // of ours and the floor
    double ours = 0;
    std::string floor_name;
    double floor = 0;
    Target target = Target::RatioAtMost;
    double limit = 0;
};

// Prints the line ("met" / "NOT met"); false, with the line saying so, when a figure is missing.
bool print_goal_line(const GoalLine& goal);

}  // namespace bench
