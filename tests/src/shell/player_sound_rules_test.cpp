/*
 * Feeds the player sound rules one simulated frame at a time and checks which cues come out. A
 * PlayerSoundState carries the previous frame's ground contact, health, slot and timers from call
 * to call, and sounds arise from the difference between it and the new input. The first call on a
 * fresh state only records, so the tests begin with a silent call before causing the event. Time
 * advances solely through dt, so a wait is a loop of calls.
 */
#include <gtest/gtest.h>

#include "shell/sound.hpp"
#include "support/case_name.hpp"

namespace sound_test {
namespace {

using sound::PlayerSoundInput;
using sound::PlayerSoundState;
using sound::SoundCue;

// One frame at 60 per second, so 21 calls make 0.35 s.
constexpr float DT = 1.0f / 60.0f;

// The default health is the same in all helpers, so frames that do not name a health cause no hurt
// sound by accident.
PlayerSoundInput moving(glm::vec3 velocity, bool grounded, float health = 9.0f) {
    return {.velocity = velocity, .grounded = grounded, .dt = DT, .health = health, .team_fight = false, .loadout = std::nullopt};
}
PlayerSoundInput standing(float health = 9.0f) { return moving({0, 0, 0}, true, health); }

// The result holds views and owns no text, so it may be used only while the text behind the cue
// keys is alive.
std::vector<std::string_view> keys(const std::vector<SoundCue>& cues) {
    std::vector<std::string_view> out;
    for (const SoundCue& cue : cues) out.push_back(cue.key);
    return out;
}

using Keys = std::vector<std::string_view>;

TEST(PlayerSounds, TheFirstRunOnlyRecords) {
    PlayerSoundState state;
    // In the air, hurt, on another slot: none of it sounds on the first run.
    PlayerSoundInput input = moving({0, 5, 0}, false, 0.0f);
    input.loadout = sound::LoadoutSounds{2, 6, {}};
    // The state is preset so that ground contact, health (9 to 0) and slot (0 to 2) all differ
    // from the input. Only the unset started flag keeps the call silent.
    state.was_grounded = true;
    state.last_health = 9.0f;
    state.last_slot = 0;
    EXPECT_EQ(keys(sound::player_sound_cues(state, input, 3)), Keys{});
    EXPECT_TRUE(state.started);
    // The silent run must still store the new values, or the second run would report these same
    // differences.
    EXPECT_EQ(state.last_health, 0.0f);
    EXPECT_EQ(state.last_slot, 2u);
}

TEST(PlayerSounds, LeavingTheGroundUpwardsJumps) {
    PlayerSoundState state;
    sound::player_sound_cues(state, standing(), 3);
    // Jumping needs both the loss of ground contact and an upward velocity; the falling case below
    // changes only the sign of the velocity.
    const auto cues = sound::player_sound_cues(state, moving({0, 4, 0}, false), 3);
    ASSERT_EQ(keys(cues), Keys{"player/jumpAudio"});
    EXPECT_EQ(cues[0].volume, 0.8f);
    // Walking off an edge is no jump.
    PlayerSoundState falling;
    sound::player_sound_cues(falling, standing(), 3);
    EXPECT_EQ(keys(sound::player_sound_cues(falling, moving({0, -1, 0}, false), 3)), Keys{});
}

struct FallCase {
    const char* name;
    int frames_in_air;
    Keys heard;
};

class Landing : public ::testing::TestWithParam<FallCase> {};

TEST_P(Landing, SoundsAfterALongEnoughFall) {
    PlayerSoundState state;
    sound::player_sound_cues(state, standing(), 3);
    // Zero velocity keeps the take-off from counting as a jump. At 60 frames per second, 17 frames
    // are about 0.283 s and 20 are about 0.333 s; 18 would sit on the 0.3 s limit, where rounding
    // decides.
    for (int i = 0; i < GetParam().frames_in_air; ++i) sound::player_sound_cues(state, moving({0, 0, 0}, false), 3);
    EXPECT_EQ(keys(sound::player_sound_cues(state, standing(), 3)), GetParam().heard);
}

// More than 0.3 s in the air: 17 frames are not, 20 are.
INSTANTIATE_TEST_SUITE_P(Falls, Landing,
                         ::testing::Values(FallCase{"Short", 17, {}}, FallCase{"Long", 20, {"player/jumpDownAudio"}}),
                         support::CaseName{});

TEST(PlayerSounds, StepsStartAtOnceAndPickByTheGenerator) {
    PlayerSoundState state;
    sound::player_sound_cues(state, standing(), 3);
    PlayerSoundInput walking = standing();
    walking.velocity = {5, 0, 0};
    const auto first = sound::player_sound_cues(state, walking, 3);
    ASSERT_EQ(keys(first), Keys{"player/stepWalkAudioClips"});
    // The first pick uses the seed before it is advanced: 12345 >> 8 is 48, and 48 % 3 is 0.
    EXPECT_EQ(first[0].pick, (12345u >> 8) % 3);
    EXPECT_EQ(first[0].volume, 0.5f);
    // 0.35 s of step timer at speed factor 1: the next step 21 frames later.
    int frames = 0;
    std::vector<SoundCue> cues;
    // The cap of 100 frames ends the loop if no step ever comes, and the count check below then
    // fails.
    while (cues.empty() && frames < 100) {
        cues = sound::player_sound_cues(state, walking, 3);
        ++frames;
    }
    EXPECT_EQ(frames, 21);
    // One step of the generator in 64-bit arithmetic, as the product does not fit in 32 bits. It
    // gives 13622895711870; shifted by 8 that is 53214436374, and modulo 3 it is 0.
    const std::uint64_t second = std::uint64_t{12345} * 1103515245u + 12345u;
    EXPECT_EQ(cues[0].pick, (second >> 8) % 3);
    // Standing still makes no steps.
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(sound::player_sound_cues(state, standing(), 3).empty());
}

TEST(PlayerSounds, HitsCloseTogetherHurtOnce) {
    PlayerSoundState state;
    sound::player_sound_cues(state, standing(9.0f), 3);
    const auto hit = sound::player_sound_cues(state, standing(8.0f), 3);
    ASSERT_EQ(keys(hit), Keys{"player/damagePlayerSound"});
    EXPECT_EQ(hit[0].volume, 0.9f);
    for (int i = 0; i < 11; ++i) sound::player_sound_cues(state, standing(8.0f), 3);  // 0.2 s
    // This hit falls on the 12th frame after the audible one, 12/60 = 0.2 s, and is swallowed. Its
    // health of 7 is still recorded.
    EXPECT_EQ(keys(sound::player_sound_cues(state, standing(7.0f), 3)), Keys{});
    for (int i = 0; i < 20; ++i) sound::player_sound_cues(state, standing(7.0f), 3);
    // Now 33 frames, 0.55 s, have passed since the last audible hit, so a further loss of health
    // sounds again.
    EXPECT_EQ(keys(sound::player_sound_cues(state, standing(6.0f), 3)), Keys{"player/damagePlayerSound"});
}

// The drop from 9 to 0 is also a loss of health, but the death cues replace the hurt cue. Outside
// a team fight a second cue follows; with team_fight set only the first remains.
TEST(PlayerSounds, HealthZeroIsDeathNotHurt) {
    PlayerSoundState state;
    sound::player_sound_cues(state, standing(9.0f), 3);
    EXPECT_EQ(keys(sound::player_sound_cues(state, standing(0.0f), 3)), (Keys{"player/deadPlayerSound", "player/killedByMonster"}));
    PlayerSoundState team;
    PlayerSoundInput input = standing(9.0f);
    input.team_fight = true;
    sound::player_sound_cues(team, input, 3);
    input.health = 0.0f;
    EXPECT_EQ(keys(sound::player_sound_cues(team, input, 3)), Keys{"player/deadPlayerSound"});
}

TEST(PlayerSounds, AWeaponChangePlaysTheSlotsKeyAndItsLoadingSound) {
    PlayerSoundState state;
    PlayerSoundInput input = standing();
    input.loadout = sound::LoadoutSounds{0, 6, std::nullopt};
    sound::player_sound_cues(state, input, 3);
    // The slot is unchanged since the recording call, so there is no cue.
    EXPECT_EQ(keys(sound::player_sound_cues(state, input, 3)), Keys{});
    input.loadout->current_slot = 4;
    const auto cues = sound::player_sound_cues(state, input, 3);
    // Slot 4 has a key of its own and brings a second cue, in this order. Slot 7 below gets the
    // general key and no second cue.
    EXPECT_EQ(keys(cues), (Keys{"player/ChangeWeaponClip_Sniper", ""}));
    input.loadout->current_slot = 7;
    EXPECT_EQ(keys(sound::player_sound_cues(state, input, 3)), (Keys{"player/ChangeWeaponClip"}));
}

}  // namespace
}  // namespace sound_test
