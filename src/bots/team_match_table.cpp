// The "table" screen: the ranks, the outcome banner, the end window and the scoreboard's rows.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "bots/team_match.hpp"
#include "bots/team_match_nodes.hpp"
#include "engine/core/numbers.hpp"
#include "ngui/node_methods.hpp"
#include "shell/digits.hpp"
#include "shell/engine.hpp"

namespace team_match {
namespace {

using core::saturating_mul;

constexpr ngui::Colour WHITE{1.0f, 1.0f, 1.0f, 1.0f};

struct NodeColour {
    std::string_view node;
    ngui::Colour colour;
};
// Looked up by exact node name under Reward, so the names must match the screen's spelling,
// including the " (1)".
constexpr NodeColour REWARD_FRAME_COLOURS[] = {
    {"FrameReward", {0.2f, 0.75f, 1.0f, 0.6f}},
    {"FrameRewardGlow", {0.2f, 0.75f, 1.0f, 0.35f}},
    {"FrameRewardBG", {0.06f, 0.16f, 0.42f, 0.9f}},
    {"FrameRewardBG (1)", {0.25f, 0.75f, 0.95f, 1.0f}},
};

constexpr std::array<MatchOutcome, 3> SHIELD_ORDER{MatchOutcome::Victory, MatchOutcome::Defeat, MatchOutcome::Draw};

// The member pointer says which total of TeamMatchState belongs to the block, so one loop in
// fill_scoreboard serves both teams.
struct TeamBlock {
    std::string_view node;
    std::string_view title_key;
    std::int32_t TeamMatchState::*total;
};
constexpr TeamBlock TEAM_BLOCKS[] = {{"TableBlue", "Key_1771", &TeamMatchState::blue},
                                     {"TableRed", "Key_1772", &TeamMatchState::red}};

constexpr std::string_view SLOT_PREFIX = "TeamFight_PlayerButton";
// Slots are numbered from 0 across both teams: Blue takes the first SLOTS_PER_TEAM, Red the rest.
// The number is also the suffix of the node's name.
constexpr std::size_t SLOT_COUNT = 2 * SLOTS_PER_TEAM;
// fill_slot shows these on the other fighters' rows and hides them on the player's own.
constexpr std::string_view BOT_ONLY_PARTS[] = {"Check", "btn_Report", "LikeUI_Container", "bg"};

// Ranks shows TableRanks alone, EndWindow shows it with EndInterface, and Banner shows only
// FinishedInterface. Any other name gives false, so show_end_window hides that child of the
// camera.
bool shown_in_mode(std::string_view name, TableMode mode) {
    return (name == "TableRanks" && mode != TableMode::Banner) || (name == "EndInterface" && mode == TableMode::EndWindow) ||
           (name == "FinishedInterface" && mode == TableMode::Banner);
}

void show_title(ngui::NguiScreen& screen, const std::string& title) {
    const auto above = ngui::find_node(screen, "LabelsAboveTable");
    if (!above) return;
    const auto title_label = ngui::find_descendant(screen, *above, "TitleLabel");
    if (!title_label) return;
    ngui::set_active(screen, *title_label, true);
    // Writes the title to every label under TitleLabel whose name begins with UpHead, so copies
    // with a suffix carry the same text.
    nodes::set_prefixed_texts(screen, *title_label, "UpHead", title);
    ngui::set_active_in(screen, *title_label, "Label", false);
}

void show_banner(ngui::NguiScreen& screen, MatchOutcome outcome, const std::string& title) {
    const auto finished = ngui::find_node(screen, "FinishedInterface");
    if (!finished) return;
    // Sets all three shields, not just the matching one, so a shield left on by an earlier call
    // with another outcome goes off.
    for (const MatchOutcome shield : SHIELD_ORDER)
        ngui::set_active_in(screen, *finished, outcome_entry(shield).shield, shield == outcome);
    // Walks the whole subtree because these names may occur more than once, and a lookup of a
    // single node would leave the others showing.
    for (const std::size_t node : ngui::collect_descendants(screen, *finished)) {
        const auto& name = screen.nodes[node].name;
        if (name == "Win" || name == "Defeat" || name == "Draw") ngui::set_active(screen, node, false);
    }
    for (const std::string_view name : {"WinLose", "WinLoseSingle", "ContainerShields"})
        ngui::set_active_in(screen, *finished, name, false);
    if (const auto head = ngui::find_descendant(screen, *finished, "UpHead")) {
        ngui::set_active(screen, *head, true);
        nodes::set_prefixed_texts(screen, *head, "UpHead", title);
    }
}

// Expects the EndInterface node. Each part is looked up on its own, so a screen that lacks one
// still gets the others set.
void show_reward_panel(ngui::NguiScreen& screen, std::size_t end) {
    constexpr std::string_view end_parts[] = {"Reward", "BottomCenter"};
    nodes::show_only_children(screen, end, end_parts);
    if (const auto reward = ngui::find_descendant(screen, end, "Reward")) {
        for (const std::string_view name : {"Vip20", "ExpBooster", "GemsHarvester", "PotentialReward"})
            ngui::set_active_in(screen, *reward, name, false);
        // Only a direct child will do here: a search of the whole subtree could pick a Label that
        // belongs to one of the reward's inner parts.
        if (const auto label = nodes::child(screen, *reward, "Label")) {
            ngui::set_color(screen, *label, WHITE);
            ngui::set_text(screen, *label, ngui::localise(screen, "Key_1989"));
        }
        for (const auto& [name, colour] : REWARD_FRAME_COLOURS)
            ngui::set_color_in(screen, *reward, name, colour);
    }
    // Searched from the end window, not from Reward, so the cells are set even when Reward was not
    // found.
    if (const auto grid = ngui::find_descendant(screen, end, "RewardGrid")) {
        constexpr std::string_view cells[] = {"02RewardExp", "04RewardGold"};
        nodes::show_only_children(screen, *grid, cells);
    }
    ngui::set_active_in(screen, end, "ShareToggle(off)", false);
}

void fill_team_block(ngui::NguiScreen& screen, std::size_t block, const std::string& title, std::int32_t total) {
    ngui::set_text_in(screen, block, "TeamLabel", title);
    nodes::set_prefixed_texts(screen, block, "TotalScore", std::to_string(total));
    for (const std::size_t node : ngui::collect_descendants(screen, block)) {
        const auto& record = screen.nodes[node];
        // The key test catches labels by the text they show, whatever their node is called.
        if (record.name == "LvlLabel" || (record.label && record.label->key == "Key_1073")) ngui::set_active(screen, node, false);
    }
}

void fill_slot(ngui::NguiScreen& screen, std::size_t slot, const ScoreEntry& entry) {
    ngui::set_active(screen, slot, true);
    ngui::set_text_in(screen, slot, "Nick_Label", entry.name);
    ngui::set_text_in(screen, slot, "Score_Label", digits::group_digits(entry.score));
    ngui::set_text_in(screen, slot, "CountKill_Label", std::to_string(entry.kills));
    ngui::set_text_in(screen, slot, "Place_Label", std::to_string(entry.place));
    // Rank_Label is hidden on every filled row, the player's included.
    if (const auto rank = nodes::child(screen, slot, "Rank_Label")) ngui::set_active(screen, *rank, false);
    for (const std::string_view part : BOT_ONLY_PARTS)
        if (const auto node = nodes::child(screen, slot, part)) ngui::set_active(screen, *node, !entry.is_player);
    // The own-row background is the reverse of BOT_ONLY_PARTS: on for the player, off for the
    // rest. Both are set on each fill, since a slot can pass from one fighter to another as places
    // change.
    ngui::set_active_in(screen, slot, "bg_IsMine", entry.is_player);
}

// Appends one team's rows in ranked order, numbering slots from first_slot and places from 1. It
// sorts pointers into state.rows, so the state's own order is left alone.
void add_team_entries(std::vector<ScoreEntry>& entries, const TeamMatchState& state, tdm_bots::Team team,
                      std::size_t first_slot, std::int32_t player_score) {
    std::vector<const tdm_bots::ScoreRow*> rows;
    for (const auto& row : state.rows)
        if (row.team == team) rows.push_back(&row);
    sort_score_rows(rows);
    // The cut comes after the sort, so when a team has too many rows the lowest ranked are left
    // out.
    for (std::size_t i = 0; i < std::min(rows.size(), SLOTS_PER_TEAM); ++i) {
        const auto& row = *rows[i];
        const std::int32_t kills = saturating_count(row.kills);
        const std::int32_t kill_score = saturating_mul(kills, tdm_bots::KILL_SCORE);
        entries.push_back({.name = row.name,
                           .score = row.is_player && player_score >= kill_score ? player_score : kill_score,
                           .kills = kills,
                           .is_player = row.is_player,
                           .slot = first_slot + i,
                           .place = static_cast<std::int32_t>(i + 1)});
    }
}

}  // namespace

// Picks the panels under Camera for the mode, then fills the ones that mode needs. Without a
// Camera node nothing on the screen is changed.
void show_end_window(ngui::NguiScreen& screen, TableMode mode, MatchOutcome outcome) {
    const auto camera = ngui::find_node(screen, "Camera");
    if (!camera) return;
    for (const std::size_t node : nodes::children(screen, *camera))
        ngui::set_active(screen, node, shown_in_mode(screen.nodes[node].name, mode));
    if (const auto ranks = ngui::find_node(screen, "RanksPanel")) {
        constexpr std::string_view team_table[] = {"FonTableTeam"};
        nodes::show_only_children(screen, *ranks, team_table);
    }
    const std::string title =
        ngui::localise(screen, mode == TableMode::Ranks ? std::string_view("Key_0306") : outcome_entry(outcome).title_key);
    show_title(screen, title);
    if (mode == TableMode::Banner) show_banner(screen, outcome, title);
    if (mode != TableMode::EndWindow) return;
    if (const auto end = ngui::find_node(screen, "EndInterface")) show_reward_panel(screen, *end);
}

// More kills come first, then fewer deaths, so 5 kills and 3 deaths stand above 5 kills and 4
// deaths. Full ties keep their incoming order, so equal rows do not swap places between refreshes.
void sort_score_rows(std::vector<const tdm_bots::ScoreRow*>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const tdm_bots::ScoreRow* a, const tdm_bots::ScoreRow* b) {
        if (a->kills != b->kills) return a->kills > b->kills;
        return a->deaths < b->deaths;
    });
}

// Without rows the board is built from the player's own numbers and Red's total. Once rows exist,
// player_kills is not used and the kills come from the rows.
std::vector<ScoreEntry> scoreboard_entries(std::int32_t player_score, std::int32_t player_kills,
                                           const TeamMatchState& state) {
    std::vector<ScoreEntry> entries;
    if (state.rows.empty()) {
        entries.push_back({.name = "Player", .score = player_score, .kills = player_kills, .is_player = true});
        // The line for Red appears only after it has scored, and sits in the first slot of Red's
        // half.
        if (state.red > 0)
            entries.push_back({.name = "Zombies",
                               .score = saturating_mul(state.red, tdm_bots::KILL_SCORE),
                               .kills = state.red,
                               .slot = SLOTS_PER_TEAM});
        return entries;
    }
    add_team_entries(entries, state, tdm_bots::Team::Blue, 0, player_score);
    add_team_entries(entries, state, tdm_bots::Team::Red, SLOTS_PER_TEAM, player_score);
    return entries;
}

// Fills the team totals from the state and the rows from scoreboard_entries. It can be called
// again to refresh, because each slot found is either filled or hidden.
void fill_scoreboard(ngui::NguiScreen& screen, std::int32_t player_score, std::int32_t player_kills,
                     const TeamMatchState& state) {
    const auto table = ngui::find_node(screen, "FonTableTeam");
    if (!table) return;
    for (const auto& block : TEAM_BLOCKS)
        if (const auto node = ngui::find_descendant(screen, *table, block.node))
            fill_team_block(screen, *node, ngui::localise(screen, block.title_key), state.*block.total);
    const auto entries = scoreboard_entries(player_score, player_kills, state);
    // Goes through the slots, not the entries, so that a slot without an entry is hidden and does
    // not keep its old text.
    for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
        const auto node = ngui::find_descendant(screen, *table, fmt::format("{}{}", SLOT_PREFIX, slot));
        if (!node) continue;
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const ScoreEntry& e) { return e.slot == slot; });
        if (entry == entries.end())
            ngui::set_active(screen, *node, false);
        else
            fill_slot(screen, *node, *entry);
    }
}

}  // namespace team_match
