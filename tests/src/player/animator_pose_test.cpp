/*
 * Tests how the state of an animator turns into a pose: state trees and cross-fades weigh clips,
 * clips are sampled between keys, layers stack up, and weight that nothing fills falls back to the
 * pose below or to the rest pose. Most tests build a Scene, set times, parameters or fades by hand
 * and call blend_poses. Nothing advances time, so the expected values follow from the numbers in
 * each test. The last tests call sample_track and slerp_shorter directly.
 */
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "animator_fixtures.hpp"

namespace {

using namespace animator_fixtures;

// Ids are keys, not positions: a body of two bones has no bone number 10 or 11 in a list, so
// mixing the two up would show.
constexpr BoneId kHip = 10;
constexpr BoneId kKnee = 11;

// Turns about the same axis add up, so about_y(a) * about_y(b) equals about_y(a + b). The expected
// rotations below rely on this.
glm::quat about_y(float radians) { return glm::angleAxis(radians, glm::vec3{0, 1, 0}); }

// Same rotation: q and -q count as equal.
void expect_rotation(const glm::quat& actual, const glm::quat& expected) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, so 1
    // or -1 means the same rotation. The cosine is flat near 1: the tolerance of 1e-5 lets turns
    // up to about 0.009 rad apart pass.
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f) << "actual " << actual.w << " " << actual.x << " "
                                                                   << actual.y << " " << actual.z;
}

void expect_translation(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A body with a hip (rest: 10 cm up, no turn) and a knee below it.
Animator bound_body() {
    Animator animator;
    // Tracks find their bone through this path map, and rest_pose is then looked up by the id. The
    // two must cover the same ids.
    animator.bones = {{"root/hip", kHip}, {"root/hip/knee", kKnee}};
    animator.rest_pose = {{kHip, BonePose{glm::quat(1, 0, 0, 0), {0, 0.1f, 0}}},
                          {kKnee, BonePose{about_y(0.3f), {0, -0.5f, 0}}}};
    return animator;
}

Clip hip_clip(std::vector<glm::quat> rotation, std::vector<glm::vec3> translation = {}, float length = 1.0f,
              float fps = 1.0f) {
    // An empty key list means that the track says nothing about that part, so the hip keeps its
    // rest value there.
    return clip(length, fps, {Track{"root/hip", std::move(rotation), std::move(translation)}});
}

// A one-layer library whose state "S" plays `clip`; the animator starts playing it at `time`.
struct Scene {
    AnimLibrary library;
    // The default lets playing_clip() give just the library in braces and still get a bound body.
    Animator animator = bound_body();
};

Scene playing_clip(Clip played, float time, bool loop = true) {
    // The clip is stored under "c" and the state's tree is a single leaf naming it. Tests that
    // swap the tree refer to the clip by that key.
    Scene scene{one_layer(machine("S", {state("S", {}, "c")}), {{"c", std::move(played)}})};
    // state() makes looping states, so the flag is set afterwards.
    scene.library.controller.state_machines[0].states[0].loop = loop;
    scene.animator.layers = {playing(0, time)};
    return scene;
}

TEST(BlendPoses, OneClipAtFullWeightGivesTheSampledKeysAndLeavesOtherBonesAtRest) {
    Scene scene = playing_clip(hip_clip({about_y(0.0f), about_y(1.0f)}, {{0, 0, 0}, {0, 2, 0}}, 1.0f, 2.0f), 0.25f);
    const Pose pose = blend_poses(scene.animator, scene.library);
    ASSERT_EQ(pose.size(), 2u);
    // Key position 2 fps x 1 s x 0.25 = 0.5: half way between the first two keys.
    expect_rotation(pose.at(kHip).rotation, about_y(0.5f));
    EXPECT_NEAR(glm::length(pose.at(kHip).rotation), 1.0f, 1e-6f);
    expect_translation(pose.at(kHip).translation, {0, 1, 0});
    // The clip has no track for the knee, yet the pose must contain it with its rest values.
    expect_rotation(pose.at(kKnee).rotation, about_y(0.3f));
    expect_translation(pose.at(kKnee).translation, {0, -0.5f, 0});
}

TEST(BlendPoses, TracksWithoutKeysOfAKindKeepTheRestValues) {
    Scene scene = playing_clip(hip_clip({about_y(1.0f)}), 0.0f);
    const Pose pose = blend_poses(scene.animator, scene.library);
    expect_rotation(pose.at(kHip).rotation, about_y(1.0f));
    expect_translation(pose.at(kHip).translation, {0, 0.1f, 0});
}

TEST(BlendPoses, OppositeSignedKeysOfOneRotationBlendToThatRotation) {
    const glm::quat turn = about_y(2.5f);
    Scene scene = playing_clip(hip_clip({turn}), 0.0f);
    // q and -q are the same rotation, but adding them at equal weight gives zero, which cannot be
    // normalised. The blend has to bring the signs into line before summing.
    scene.library.clips["minus"] = hip_clip({-turn});
    State& s = scene.library.controller.state_machines[0].states[0];
    // Node 0 blends nodes 1 and 2. With "mix" at 0.5 between thresholds 0 and 1, each clip gets
    // half the weight.
    s.tree = {blend_1d("mix", {0, 1}, {1, 2}), leaf("c"), leaf("minus")};
    scene.animator.params["mix"] = 0.5f;
    expect_rotation(blend_poses(scene.animator, scene.library).at(kHip).rotation, turn);
}

TEST(BlendPoses, ACrossFadeHalfWayWeighsBothStatesEqually) {
    Scene scene = playing_clip(hip_clip({}, {{0, 4, 0}}), 0.0f);
    scene.library.clips["low"] = hip_clip({}, {{0, 2, 0}});
    scene.library.controller.state_machines[0].states.push_back(state("Low", {}, "low"));
    LayerState& layer = scene.animator.layers[0];
    // State 1 is fading out. The current state's weight is elapsed / duration = 0.2 / 0.4 = 0.5,
    // which gives 0.5 * 4 + 0.5 * 2 = 3.
    layer.from = FadingState{1, 0.0f};
    layer.fade_duration = 0.4f;
    layer.fade_elapsed = 0.2f;
    expect_translation(blend_poses(scene.animator, scene.library).at(kHip).translation, {0, 3, 0});
    // Now the current state weighs 0.1 / 0.4 = 0.25, so the height is 0.25 * 4 + 0.75 * 2 = 2.5.
    layer.fade_elapsed = 0.1f;
    expect_translation(blend_poses(scene.animator, scene.library).at(kHip).translation, {0, 2.5f, 0});
}

// Layer 0 plays "base"; layer 1 (machine 1) plays "top" with the given flags.
Scene two_layers(Clip base, Clip top, bool additive, float weight) {
    Scene scene = playing_clip(std::move(base), 0.0f);
    scene.library.clips["top"] = std::move(top);
    scene.library.controller.state_machines.push_back(machine("T", {state("T", {}, "top")}));
    scene.library.controller.layers.push_back(layer(1, additive, weight));
    // The 0 is a state index within the layer's own machine, here machine 1, so it means "T" and
    // not "S". Animator layers pair with controller layers by position.
    scene.animator.layers.push_back(playing(0, 0.0f));
    return scene;
}

TEST(BlendPoses, AnOverrideLayerFillsItsMissingWeightWithThePoseBelow) {
    Scene scene = two_layers(hip_clip({}, {{0, 1, 0}}), hip_clip({}, {{0, 5, 0}}), false, 0.1f);
    // The top state plays its clip at weight 0.25 through a 1d node.
    State& top = scene.library.controller.state_machines[1].states[0];
    // Node{} has no clip, so its share of 0.75 stays unfilled and is taken from the layer below.
    top.tree = {blend_1d("w", {0, 1}, {1, 2}), Node{}, leaf("top")};
    scene.animator.params["w"] = 0.25f;
    // The height is 1.25 + 0.75 = 2. The layer weight of 0.1 plays no part: for an override layer
    // it is the weight of its clips that counts.
    expect_translation(blend_poses(scene.animator, scene.library).at(kHip).translation, {0, 0.25f * 5 + 0.75f * 1, 0});
}

TEST(BlendPoses, AnAdditiveLayerAddsItsChangeFromTheFirstKeyScaledByItsWeight) {
    const glm::quat lean = about_y(0.4f);
    // Both rotation keys are equal, so the clip's rotation does not change from its first key and
    // the lean must stay as it is, although the keys themselves are not the identity.
    Scene moved = two_layers(hip_clip({lean}, {{0, 1, 0}}),
                             hip_clip({about_y(0.2f), about_y(0.2f)}, {{0, 3, 0}, {0, 3.2f, 0}}), true, 0.5f);
    // A looping state wraps whole times back to the first key, so the time stays just below 1. The
    // change is 0.99 * 0.2 = 0.198, and half of it, 0.099, is added to the base height of 1.
    moved.animator.layers[1].current_time = 0.99f;  // last key
    const BonePose hip = blend_poses(moved.animator, moved.library).at(kHip);
    expect_translation(hip.translation, {0, 1.0f + 0.5f * 0.2f * 0.99f, 0});
    expect_rotation(hip.rotation, lean);

    Scene turned = two_layers(hip_clip({lean}), hip_clip({about_y(0.0f), about_y(1.0f)}), true, 0.5f);
    turned.animator.layers[1].current_time = 0.5f;  // half way: a turn of 0.5 rad, half of it added
    // Both turns are about y, so this product is a turn of 0.4 + 0.25 = 0.65 rad.
    expect_rotation(blend_poses(turned.animator, turned.library).at(kHip).rotation, lean * about_y(0.25f));
}

TEST(BlendPoses, AFirstLayerMarkedAdditiveLeavesTheRestPose) {
    // The scene is the same in both passes, so the flag alone makes the difference. When additive,
    // the clip's change is not added to the rest pose either.
    for (const bool additive : {true, false}) {
        Scene scene = playing_clip(hip_clip({about_y(0.0f), about_y(1.0f)}, {{0, 0, 0}, {0, 2, 0}}), 0.5f);
        scene.library.controller.layers[0].additive = additive;
        const BonePose hip = blend_poses(scene.animator, scene.library).at(kHip);
        expect_translation(hip.translation, additive ? glm::vec3{0, 0.1f, 0} : glm::vec3{0, 1, 0});
        expect_rotation(hip.rotation, additive ? glm::quat(1, 0, 0, 0) : about_y(0.5f));
    }
}

TEST(BlendPoses, NonLoopingStatesHoldTheirEndsAndLoopingOnesWrap) {
    // Times are fractions of the clip: at 2 s and 1 fps, the key position is time * 2. Time 3 is
    // held at 1 without looping, which is key 2, and wraps to 0 with looping, which is key 0.
    const Clip steps = hip_clip({}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 2.0f, 1.0f);
    for (const bool loop : {false, true}) {
        Scene at_three = playing_clip(steps, 3.0f, loop);
        Scene at_one = playing_clip(steps, loop ? 0.0f : 1.0f, loop);
        expect_translation(blend_poses(at_three.animator, at_three.library).at(kHip).translation,
                           blend_poses(at_one.animator, at_one.library).at(kHip).translation);
    }
    // The loop above compares scenes with each other; this check pins the actual height of the
    // held last key.
    Scene held = playing_clip(steps, 3.0f, false);
    expect_translation(blend_poses(held.animator, held.library).at(kHip).translation, {0, 2, 0});
}

TEST(BlendPoses, FpsBelowOneCountsAsOneKeyPerSecond) {
    // With fps raised to 1 the key position is 1 * 2 * 0.25 = 0.5. The written fps of 0.5 would
    // give 0.25 and so a height of 0.25.
    Scene scene = playing_clip(hip_clip({}, {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 2.0f, 0.5f), 0.25f);
    expect_translation(blend_poses(scene.animator, scene.library).at(kHip).translation, {0, 0.5f, 0});
}

TEST(BlendPoses, UnknownTracksMissingClipsAndUnboundBodiesChangeNothing) {
    // The path "root/tail" is not among the bones, so its track is skipped and adds no bone to the
    // pose.
    Scene scene = playing_clip(clip(1.0f, 1.0f, {Track{"root/tail", {about_y(1.0f)}, {}}}), 0.0f);
    const Pose pose = blend_poses(scene.animator, scene.library);
    EXPECT_EQ(pose.size(), 2u);
    expect_translation(pose.at(kHip).translation, {0, 0.1f, 0});
    expect_rotation(pose.at(kHip).rotation, glm::quat(1, 0, 0, 0));

    // The state's node still names "c", which no longer exists. The pose must keep both bones all
    // the same.
    scene.library.clips.clear();
    EXPECT_EQ(blend_poses(scene.animator, scene.library).size(), 2u);

    Scene unbound = playing_clip(hip_clip({about_y(1.0f)}), 0.0f);
    // The pose holds the bones of the rest pose, so a body without any gives an empty pose, even
    // while a clip plays.
    unbound.animator.bones.clear();
    unbound.animator.rest_pose.clear();
    EXPECT_TRUE(blend_poses(unbound.animator, unbound.library).empty());
}

TEST(BlendPoses, NonFiniteKeysAndTimesNeverReachThePose) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each part is replaced on its own terms by its rest value: the NaN rotation by no turn, the
    // infinite translation by 0.1 up.
    Scene scene = playing_clip(hip_clip({glm::quat(nan, 0, 0, 0)}, {{inf, 0, 0}}), 0.0f);
    BonePose hip = blend_poses(scene.animator, scene.library).at(kHip);
    expect_rotation(hip.rotation, glm::quat(1, 0, 0, 0));
    expect_translation(hip.translation, {0, 0.1f, 0});

    for (const float time : {nan, inf, -inf, 1e30f, 0.5f}) {
        // Length times fps is 1e60, which overflows a float to infinity even at the ordinary time
        // 0.5. Converting such a position to an integer index would be undefined behaviour in C++,
        // so it has to be bounded first.
        Scene timed = playing_clip(hip_clip({}, {{0, 1, 0}, {0, 2, 0}}, 1e30f, 1e30f), time);
        const BonePose pose = blend_poses(timed.animator, timed.library).at(kHip);
        EXPECT_TRUE(std::isfinite(pose.translation.y)) << time;
    }
}

TEST(BlendPoses, BadLayerAndStateIndicesAreSkipped) {
    Scene scene = playing_clip(hip_clip({}, {{0, 7, 0}}), 0.0f);
    // The library has one machine, so index 3 points nowhere and this layer must add nothing.
    scene.library.controller.layers.push_back(layer(3));
    scene.animator.layers.push_back(playing(0, 0.0f));
    // State 42 does not exist. The fade still gives the current state half the weight, and the
    // rest pose fills the other half: 3.5 + 0.05 = 3.55.
    scene.animator.layers[0].from = FadingState{42, 0.5f};
    scene.animator.layers[0].fade_duration = 1.0f;
    scene.animator.layers[0].fade_elapsed = 0.5f;
    expect_translation(blend_poses(scene.animator, scene.library).at(kHip).translation, {0, 0.5f * 7 + 0.5f * 0.1f, 0});
    // Now neither state of the fade exists, so the rest pose is all that remains.
    scene.animator.layers[0].current = 5;
    expect_translation(blend_poses(scene.animator, scene.library).at(kHip).translation, {0, 0.1f, 0});
}

TEST(SampleTrack, BlendsNeighbouringKeysHoldsTheLastAndStartsAtTheFirst) {
    // Without rotation keys, each sample has to return the rest rotation. The translation keys do
    // replace the rest translation of 5.
    const Track track{"root/hip", {}, {{0, 0, 0}, {0, 1, 0}, {0, 3, 0}}};
    const BonePose rest{about_y(0.7f), {5, 5, 5}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Pairs of key position and expected height. Position 1.5 lies half way between heights 1 and
    // 3, which gives 2. Positions past the end hold the last key, and negative or NaN positions
    // give the first.
    const std::vector<std::pair<float, float>> heights{{0.0f, 0.0f}, {0.5f, 0.5f}, {1.5f, 2.0f}, {2.0f, 3.0f},
                                                       {9.0f, 3.0f}, {-4.0f, 0.0f}, {nan, 0.0f}};
    for (const auto& [position, height] : heights) {
        const BonePose sample = sample_track(track, rest, position);
        expect_translation(sample.translation, {0, height, 0});
        expect_rotation(sample.rotation, rest.rotation);
    }
}

TEST(SlerpShorter, TakesTheShorterArcAndBlendsNearlyEqualRotationsLinearly) {
    expect_rotation(slerp_shorter(about_y(0.0f), about_y(1.0f), 0.5f), about_y(0.5f));
    // The negated end is the same rotation but has a negative dot product with the start. Without
    // flipping its sign, the blend would go the long way round.
    expect_rotation(slerp_shorter(about_y(0.0f), -about_y(1.0f), 0.25f), about_y(0.25f));
    const glm::quat a = about_y(0.0f);
    // The dot product of these two rounds to 1 in float, so the angle comes out as 0 and the usual
    // slerp formula would divide by sin 0. The linear blend avoids that division.
    const glm::quat b = about_y(0.0001f);
    const glm::quat mid = slerp_shorter(a, b, 0.5f);
    // A linear blend of unit quaternions is in general a little short, so its length is checked
    // apart from its direction.
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
    expect_rotation(mid, about_y(0.00005f));
}

}  // namespace
