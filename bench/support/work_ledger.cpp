/*
 * Collects, per goal and side, the text of the work done, and compares it once the runs are over.
 * The first record of a side becomes its reference; later ones are checked against it on arrival,
 * while sides are checked against each other only in all_same, so that must come after the last
 * record.
 */
#include "support/work_ledger.hpp"

#include <cstdio>

namespace bench {

namespace {

// The first line where two records differ, "<line>" against "<line>", with its number.
std::string first_difference(const std::string& a, const std::string& b) {
    std::size_t line = 1, start = 0;
    for (;;) {
        const std::size_t end_a = a.find('\n', start), end_b = b.find('\n', start);
        const std::string line_a = a.substr(start, end_a == std::string::npos ? std::string::npos : end_a - start);
        const std::string line_b = b.substr(start, end_b == std::string::npos ? std::string::npos : end_b - start);
        // Earlier lines matched, so both texts share the same start; unequal ends with equal lines
        // mean that only one text has a newline here, as with "x" and "x\n".
        if (line_a != line_b || end_a != end_b)
            return "line " + std::to_string(line) + ": \"" + line_a + "\" against \"" + line_b + "\"";
        if (end_a == std::string::npos) return "no difference";
        start = end_a + 1;
        ++line;
    }
}

}  // namespace

void WorkLedger::record(std::string_view goal, std::string_view side, std::string work) {
    auto& sides = goals_[std::string(goal)];
    // Copies work, because the next line still compares it and may move from it.
    const auto [it, added] = sides.try_emplace(std::string(side), Side{work, {}});
    if (!added && it->second.work != work && it->second.disagreement.empty()) it->second.disagreement = std::move(work);
}

void WorkLedger::record_alone(std::string_view figure, std::string work) {
    alone_.emplace(figure);
    record(figure, "its runs", std::move(work));
}

bool WorkLedger::all_same() const {
    bool same = true;
    const auto fail = [&same](const std::string& goal, const std::string& why) {
        std::printf("SAME-WORK CHECK FAILED for %s: %s\n", goal.c_str(), why.c_str());
        same = false;
    };
    for (const auto& [goal, sides] : goals_) {
        if (sides.size() < 2 && !alone_.contains(goal)) fail(goal, "only " + sides.begin()->first + " ran");
        // Every goal here has at least one side, since record adds both together. The map sorts by
        // name, so "floor" is the reference for "ours".
        const auto& [first_name, first] = *sides.begin();
        for (const auto& [name, side] : sides) {
            if (!side.disagreement.empty())
                fail(goal, name + " did different work in different runs, " + first_difference(side.work, side.disagreement));
            if (side.work != first.work)
                fail(goal, name + " against " + first_name + ", " + first_difference(side.work, first.work));
        }
    }
    // An empty ledger prints nothing yet still returns true.
    if (same && !goals_.empty()) std::printf("same-work check: every goal's sides did the same work\n");
    std::fflush(stdout);
    return same;
}

WorkLedger& work_ledger() {
    static WorkLedger ledger;
    return ledger;
}

}  // namespace bench
