/*
 * Ties the names of the Team Fight bots' launch options to the fields of TdmBotOptions. Each row
 * joins a description (name, default, help text, what invalid text gives, kind of use) with a
 * pointer to the member it belongs to. The one table is handed out in two forms: as a span for
 * code that walks the rows, and as a template argument from which the module's entry is built. No
 * value is parsed here.
 */
#include "bots/tdm_bots_options.hpp"

#include "shell/launch_module.hpp"

namespace tdm_bots {
namespace {

using launch::Use;
using Options = TdmBotOptions;

// The default text of a row and the initialiser of its field are written separately and must
// agree: "unset" stands beside false or an empty optional, "0.2" beside 0.2f. The help texts are
// separate too, so a change to an option's behaviour has to be carried over by hand. The table
// must stay constexpr at namespace scope, because LAUNCH_OPTIONS takes it as a template argument.
constexpr launch::Option<TdmBotOptions> ROWS[] = {
    {{"TRWK_BOT_SKIN", "unset",
      "Every Team Fight bot wears this skin of characters/skins/ (the name without .png), whatever skins.json lists.",
      "Not valid text: unset.", Use::Hook},
     &Options::bot_skin},
    {{"TRWK_BOT_FREEZE", "unset",
      "Set: the Team Fight bots never move; they still aim and shoot.",
      "Not valid text: unset.", Use::Hook},
     &Options::bot_freeze},
    {{"TRWK_BOT_VIEW", "unset",
      "N or N,A: the camera shows the N-th living Team Fight bot (from 0) from 3.5 m, A degrees about it (0 in front, "
      "180 behind); nothing when fewer bots live.",
      "Not valid text: unset. An N that is not digits: 0; an A that is not a number: 0.", Use::Hook},
     &Options::bot_view},
    {{"TRWK_TRACE_GROUND", "unset",
      "Set: log each Team Fight bot's height above the floor, path and goal every two seconds of game time.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_ground},
    {{"TRWK_TRACE_JUMP", "unset",
      "Set: log every Team Fight bot's jump with its kind.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_jump},
    {{"TRWK_BOT_MASK", "unset",
      "Set: the Team Fight bots are drawn unlit and without glow; parts: also in flat colours by part (arms red, head green, body blue, legs yellow, anything else magenta).",
      "Not valid text: unset.", Use::Hook},
     &Options::bot_mask},
    {{"TRWK_BOT_GLOW", "0.2",
      "The glow of the Team Fight bots' bodies and arms (their base colour as emission, times this).",
      "Not a finite number: 0.2.", Use::Hook},
     &Options::bot_glow},
    {{"TRWK_TRACE_VIS", "unset",
      "Set: log the first Team Fight bot's bones and meshes (positions, scales, visibility) every three seconds of game time.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_vis},
    {{"TRWK_BOT_HIT", "unset",
      "Set: every Team Fight bot flinches as if hit every half second of game time.",
      "Not valid text: unset.", Use::Hook},
     &Options::bot_hit},
    {{"TRWK_NOBODYANIM", "unset",
      "Set: the Team Fight bots' bodies stand in the pose they have; their animators still get their values.",
      "Not valid text: unset.", Use::Hook},
     &Options::no_body_anim},
    {{"TRWK_BOT_CLIP", "unset",
      "A clip of characters/player_body/anims.json, optionally followed by a comma and seconds: every Team Fight bot's body shows that clip at that time (without the seconds: looping with the game clock).",
      "Not a number after the comma: looping with the game clock.", Use::Hook},
     &Options::bot_clip},
    {{"TRWK_TRACE_POSE", "unset",
      "Set: every two seconds of game time, log each Team Fight bot bone that stands more than 0.3 m from its rest place or is not finite.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_pose},
    {{"TRWK_TRACE_ANIM", "unset",
      "Set: log each Team Fight bot's body state, speed, direction, turn and grounding every second of game time.",
      "Not valid text: unset.", Use::Hook},
     &Options::trace_anim},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const launch::Option<TdmBotOptions>> launch_option_rows() { return ROWS; }

// A const object at namespace scope is private to its source file by default; extern gives it
// external linkage so that other files can refer to it by name.
extern const launch::ModuleOptions LAUNCH_OPTIONS = launch::module_options<ROWS>();

}  // namespace tdm_bots
