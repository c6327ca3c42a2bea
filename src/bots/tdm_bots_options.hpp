/*
 * Holds the values of the Team Fight bots' launch options, with defaults that mean a normal match,
 * and declares the access to the table that describes them.
 */
#pragma once
// The Team Fight bots' launch options.
#include <optional>
#include <string>
#include <span>

#include "shell/launch_rows.hpp"

namespace tdm_bots {

struct TdmBotOptions {
    // An empty optional means that the option is unset, in which case skin_names reads the list in
    // skins.json.
    std::optional<std::string> bot_skin;              // TRWK_BOT_SKIN
    bool bot_freeze = false;                          // TRWK_BOT_FREEZE
    std::optional<std::string> bot_view;              // TRWK_BOT_VIEW
    bool trace_ground = false;                        // TRWK_TRACE_GROUND
    bool trace_jump = false;                          // TRWK_TRACE_JUMP
    std::optional<std::string> bot_mask;              // TRWK_BOT_MASK
    float bot_glow = 0.2f;                            // TRWK_BOT_GLOW
    bool trace_vis = false;                           // TRWK_TRACE_VIS
    bool bot_hit = false;                             // TRWK_BOT_HIT
    bool no_body_anim = false;                        // TRWK_NOBODYANIM
    std::optional<std::string> bot_clip;              // TRWK_BOT_CLIP
    bool trace_pose = false;                          // TRWK_TRACE_POSE
    bool trace_anim = false;                          // TRWK_TRACE_ANIM

    // Defaulted, so a field added later is compared too without a change here.
    bool operator==(const TdmBotOptions&) const = default;
};

std::span<const launch::Option<TdmBotOptions>> launch_option_rows();

}  // namespace tdm_bots
