/*
 * Follows animation playback from a single time step up to the moved transform. First one
 * animation is advanced against a clip length, then come the player that holds running animations
 * by node index and the graph whose weights multiply from parent to child. One test runs these
 * together in a headless app, where a target entity names the entity with the player; the last
 * looks up players in an entity tree.
 */
#include <gtest/gtest.h>

#include "engine/anim/anim.hpp"

namespace {

namespace anim = quill::anim;
namespace assets = quill::assets;
namespace ecs = quill::ecs;

// The last three fields are the state expected after a single step of delta on a clip 2 seconds
// long.
struct AdvanceCase {
    const char* name;
    anim::RepeatAnimation repeat;
    float speed;
    float start;
    float delta;
    float time;
    std::uint32_t completions;
    bool finished;
};

class AdvanceTest : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(AdvanceTest, TimeCompletionsAndTheEndFollowTheRepeatMode) {
    const auto& p = GetParam();
    anim::ActiveAnimation a;
    a.set_repeat(p.repeat).set_speed(p.speed).seek_to(p.start);
    anim::advance_animation(a, 2.0f, p.delta);
    EXPECT_NEAR(a.seek_time, p.time, 1e-5f);
    EXPECT_EQ(a.completions, p.completions);
    EXPECT_EQ(a.is_finished(), p.finished);
}

// TwiceEnds: 1.5 + 3 = 4.5 passes the end at 2 and again at 4; the second pass is the last one
// allowed, so time stops at 2 instead of wrapping to 0.5. ForeverLongStep passes the same two ends
// and goes on to 5 - 4 = 1. Backwards, the start acts as the end: 0.5 - 1 = -0.5 stops at 0 or
// wraps to 1.5.
INSTANTIATE_TEST_SUITE_P(
    Modes, AdvanceTest,
    ::testing::Values(AdvanceCase{"OnceMidway", anim::RepeatAnimation::never(), 1, 0, 0.5f, 0.5f, 0, false},
                      AdvanceCase{"OnceEnds", anim::RepeatAnimation::never(), 1, 1.5f, 1.0f, 2.0f, 1, true},
                      AdvanceCase{"OnceExactlyAtEnd", anim::RepeatAnimation::never(), 1, 1.0f, 1.0f, 2.0f, 1, true},
                      AdvanceCase{"ForeverWraps", anim::RepeatAnimation::forever(), 1, 1.5f, 1.0f, 0.5f, 1, false},
                      AdvanceCase{"ForeverLongStep", anim::RepeatAnimation::forever(), 1, 0, 5.0f, 1.0f, 2, false},
                      AdvanceCase{"TwiceSecondPlay", anim::RepeatAnimation::times(2), 1, 1.5f, 1.0f, 0.5f, 1, false},
                      AdvanceCase{"TwiceEnds", anim::RepeatAnimation::times(2), 1, 1.5f, 3.0f, 2.0f, 2, true},
                      AdvanceCase{"DoubleSpeed", anim::RepeatAnimation::never(), 2, 0, 0.5f, 1.0f, 0, false},
                      AdvanceCase{"BackwardsToStart", anim::RepeatAnimation::never(), -1, 0.5f, 1.0f, 0.0f, 1, true},
                      AdvanceCase{"BackwardsWraps", anim::RepeatAnimation::forever(), -1, 0.5f, 1.0f, 1.5f, 1, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Advance, PausedAndFinishedAnimationsStandStillAndAClipOfNoLengthEndsAtOnce) {
    anim::ActiveAnimation paused;
    paused.paused = true;
    anim::advance_animation(paused, 1.0f, 0.5f);
    EXPECT_EQ(paused.seek_time, 0.0f);
    anim::ActiveAnimation empty;
    anim::advance_animation(empty, 0.0f, 0.1f);
    EXPECT_TRUE(empty.is_finished());
    // Looping has no last play to complete, so even a clip of no length leaves it unfinished.
    anim::ActiveAnimation looping;
    looping.repeat_forever();
    anim::advance_animation(looping, 0.0f, 0.1f);
    EXPECT_FALSE(looping.is_finished());
}

// play hands back the entry already running at 0.7, whereas start puts it back to 0. After
// stop_all a lookup gives null, so callers must check the pointer.
TEST(Player, PlayKeepsARunningAnimationStartRestartsItStopAllClears) {
    anim::AnimationPlayer player;
    player.play(1).seek_to(0.7f);
    EXPECT_FLOAT_EQ(player.play(1).seek_time, 0.7f);
    EXPECT_FLOAT_EQ(player.start(1).seek_time, 0.0f);
    player.play(2);
    EXPECT_TRUE(player.is_playing_animation(2));
    EXPECT_FALSE(player.all_finished());
    player.stop_all();
    EXPECT_FALSE(player.is_playing_animation(1));
    EXPECT_EQ(player.animation(1), nullptr);
}

TEST(Graph, EffectiveWeightsMultiplyDownTheTree) {
    anim::AnimationGraph graph;
    // Node 0 is the root, and a clip added without a parent hangs below it: 0.5 * 0.5 * 0.8 = 0.2.
    graph.nodes[0].weight = 0.5f;
    const auto blend = graph.add_clip({}, 0.5f);
    const auto leaf = graph.add_clip({}, 0.8f, blend);
    EXPECT_FLOAT_EQ(graph.effective_weight(leaf), 0.2f);
    const auto built = anim::graph_from_clips({{}, {}});
    EXPECT_EQ(built.nodes, (std::vector<anim::AnimationNodeIndex>{1, 2}));
    EXPECT_EQ(built.graph.nodes[2].parent, 0u);
}

// Two clips on one target at weights 1 and 3 blend to a quarter of the way.
TEST(AnimateTargets, WeightedClipsBlendAndUnanimatedPropertiesStay) {
    quill::app::App app = quill::app::App::headless();
    app.add_plugin(assets::AssetsPlugin(std::filesystem::temp_directory_path(), 2));
    app.add_plugin(anim::anim_plugin);
    auto& world = app.world();
    const auto id = anim::AnimationTargetId{42};
    // Both keys hold the same x, so the pose does not depend on how far the update advances the
    // clip.
    const auto make_clip = [&](float x) {
        anim::AnimationClip clip;
        anim::Curve c;
        c.target = id;
        c.times = {0, 10};
        c.values = {glm::vec4(x, 0, 0, 0), glm::vec4(x, 0, 0, 0)};
        clip.curves.push_back(c);
        anim::finish_clip(clip);
        return world.resource_mut<assets::Assets<anim::AnimationClip>>().add(clip);
    };
    auto graph = anim::graph_from_clips({make_clip(0.0f), make_clip(4.0f)});
    anim::AnimationPlayer player;
    player.play(graph.nodes[0]).repeat_forever();
    // The blend divides by the sum of the weights: (1 * 0 + 3 * 4) / (1 + 3) = 3, the x expected
    // below.
    player.play(graph.nodes[1]).repeat_forever().set_weight(3.0f);
    const auto root = world.spawn(player, anim::AnimationGraphHandle{world.resource_mut<assets::Assets<anim::AnimationGraph>>().add(graph.graph)});
    ecs::Transform rest;
    // No curve drives the scale; a value other than one shows that the update leaves it alone
    // instead of resetting it.
    rest.scale = glm::vec3(2.0f);
    const auto bone = world.spawn(rest, anim::AnimationTarget{id, root});
    app.update(0.1);
    const auto& pose = world.component<ecs::Transform>(bone);
    EXPECT_NEAR(pose.translation.x, 3.0f, 1e-5f);
    EXPECT_EQ(pose.scale, glm::vec3(2.0f));
}

// b at depth one beats a1 at depth two although a comes before b; a depth-first search would
// return a1. The start entity's own player does not count, which is why a1 gives none.
TEST(FirstAnimationPlayer, TheShallowestBelowTheRootWinsInChildrenOrder) {
    // root -> a -> a1 (player), root -> b (player) -> b1 (player), root itself has one too.
    ecs::World world;
    const auto child_of = [&](ecs::Entity parent, bool with_player) {
        const ecs::Entity child = world.spawn();
        ecs::set_parent(world, child, parent);
        if (with_player) world.insert(child, anim::AnimationPlayer{});
        return child;
    };
    const ecs::Entity root = world.spawn(anim::AnimationPlayer{});
    const ecs::Entity a = child_of(root, false);
    const ecs::Entity a1 = child_of(a, true);
    const ecs::Entity b = child_of(root, true);
    child_of(b, true);
    EXPECT_EQ(anim::first_animation_player(world, root), b);
    EXPECT_EQ(anim::first_animation_player(world, a), a1);
    EXPECT_EQ(anim::first_animation_player(world, a1), std::nullopt);  // no children: none
}

}  // namespace
