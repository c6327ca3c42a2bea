/*
 * Ties three Team Fight launch options to the TeamMatchOptions members they fill, and gives out
 * the table both as a span of rows and as the LAUNCH_OPTIONS built from it.
 */
#include "bots/team_match_options.hpp"

#include "shell/launch_module.hpp"

namespace team_match {
namespace {

using launch::Use;
using Options = TeamMatchOptions;

constexpr launch::Option<TeamMatchOptions> ROWS[] = {
    {{"TRWK_MATCH_TIME", "300",
      "The length of a Team Fight match in seconds.",
      "0 ends the match at once. Negative or not a finite number: 300.", Use::Hook},
     &Options::match_time},
    {{"TRWK_TEAM_SCORE", "unset",
      "The Team Fight HUD shows these scores instead of the real ones: Blue's and Red's whole numbers joined by a "
      "vertical bar.",
      "Not two whole numbers joined by a vertical bar: the real scores.", Use::Hook},
     &Options::team_score},
    {{"TRWK_TABLE", "unset",
      "Set: the Team Fight scoreboard is up from the first frame.",
      "Not valid text: unset.", Use::Hook},
     &Options::table},
};

}  // namespace

// ROWS has static storage, so the span stays valid after the return.
std::span<const launch::Option<TeamMatchOptions>> launch_option_rows() { return ROWS; }

// Without extern, a const at namespace scope would be private to this source unless declared
// extern before.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace team_match
