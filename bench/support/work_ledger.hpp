#pragma once
// The same-work check: each side of a goal writes down what it did (text, one fact a line) after
// its timed loop; at the end every side of a goal must have written the same text, or the run
// fails with the first line that differs.
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace bench {

class WorkLedger {
public:
    // A side may record many times (every repetition); each record must match the first.
    void record(std::string_view goal, std::string_view side, std::string work);
    // Work of a figure with no floor: only its own runs are compared with one another.
    void record_alone(std::string_view figure, std::string work);
    // Prints one line per goal whose sides disagree or that only one side recorded; true when
    // every goal's sides did the same work.
    bool all_same() const;

private:
    struct Side {
        std::string work;
        std::string disagreement;  // first record that differed from `work`, if any
    };
    std::map<std::string, std::map<std::string, Side>, std::less<>> goals_;
    std::set<std::string, std::less<>> alone_;
};

// The ledger of the running benchmark program.
WorkLedger& work_ledger();

}  // namespace bench
