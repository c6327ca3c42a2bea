#pragma once
// The end of an Arena match.

namespace results {

// True from the moment the Arena match is over until the scene ends; false at every match start.
struct MatchOver {
    bool over = false;
};

}  // namespace results
