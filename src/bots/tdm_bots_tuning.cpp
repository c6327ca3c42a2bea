// bots/player_bot.json and its defaults.
#include <cmath>

#include "bots/tdm_bots.hpp"
#include "shell/export_files.hpp"

namespace tdm_bots {
namespace {

// A value the bots can use as it stands: positive (NaN is not).
void default_unless_positive(float& value, float fallback) {
    // A plain `value <= 0` would let NaN through, since every ordered comparison with NaN is
    // false.
    if (!(value > 0.0f)) value = fallback;
}

}  // namespace

// Works on a copy and checks each field by itself: a file with rotationSpeedMin 0 and
// rotationSpeedMax 12 gives 3 and 12. Fields not listed here pass through as they were read.
Tuning with_tuning_defaults(const Tuning& file) {
    Tuning t = file;
    auto& c = t.AIBotController;
    default_unless_positive(c.rotationSpeedMin, 3.0f);
    default_unless_positive(c.rotationSpeedMax, 9.0f);
    default_unless_positive(c.dodgingTime, 0.7f);
    default_unless_positive(c.dodgingSpeed, 5.0f);
    default_unless_positive(c.maxMoveDistance, 10.0f);
    auto& d = t.AIBotTargetDetector;
    default_unless_positive(d.timeBetweenLOSChecks, 0.5f);
    default_unless_positive(d.effectiveFov, 70.0f);
    default_unless_positive(d.maxDistToNoticeTarget, 20.0f);
    default_unless_positive(d.aroundDistToTarget, 4.0f);
    default_unless_positive(d.distanceToLoseAwarness, 20.0f);
    auto& m = t.PlayerBotMovement;
    default_unless_positive(m.jumpNeededDeltaHeight, 0.5f);
    default_unless_positive(m.jumpWhenPossibleChance, 30.0f);
    default_unless_positive(m.jumpSpeed, 5.0f);
    return t;
}

// The defaults are applied after the read, so a zero in one of the checked fields is replaced
// whether it came from the file or from a default Tuning.
Tuning load_bot_tuning(const std::filesystem::path& data_dir) {
    return with_tuning_defaults(export_files::read_or_default<Tuning>(data_dir, data_dir / TUNING_FILE));
}

}  // namespace tdm_bots
