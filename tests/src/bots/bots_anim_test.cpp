// The zombies' clips: the one that fits the state, started once, and a spawned zombie's body
// scene hooked up to its graph.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "shell/engine.hpp"
#include "zombie_arena.hpp"

namespace bots_test {
namespace {

// Runs animate_zombies on a hand-made zombie and checks which nodes its AnimationPlayer plays.
// That player is an entity of its own which the zombie's BotAnims points to, so a test writes the
// Bot, runs one frame through set, and reads the result through current and playing. The last test
// does without this fixture: it lets a ZombieArena spawn a walker and waits until the loaded scene
// has given it an animation player.
class Clips : public ::testing::Test {
protected:
    Clips() {
        bots::BotType type;
        type.attack_clip = "RangeShooting";
        world().insert_resource(bots::BotDefs{{type}});
        animation_player = world().spawn(anim::AnimationPlayer{});
        bots::BotAnims anims;
        anims.anim_player = animation_player;
        // The node numbers are chosen here and the tests compare against them directly: 1 idles, 2
        // walks, 3 attacks, 4 dies.
        anims.nodes = {{"Idle", 1}, {"Zombie_Walk", 2}, {"RangeShooting", 3}, {"Zombie_Dead", 4}};
        zombie = world().spawn(bots::Bot{}, std::move(anims));
        app.add_systems(app::Update, ecs::sys<bots::animate_zombies>);
    }
    ecs::World& world() { return app.world(); }
    void set(bots::BotState state, glm::vec3 velocity = glm::vec3(0.0f)) {
        auto bot = world().get_mut<bots::Bot>(zombie);
        bot->state = state;
        bot->velocity = velocity;
        app.update(STEP);
    }
    // The playing nodes with whether each repeats for ever.
    std::map<anim::AnimationNodeIndex, bool> playing() {
        std::map<anim::AnimationNodeIndex, bool> out;
        for (const auto& [node, animation] : world().component<anim::AnimationPlayer>(animation_player).active)
            out[node] = animation.repeat.kind == anim::RepeatAnimation::Kind::Forever;
        return out;
    }
    std::optional<std::string> current() { return world().component<bots::BotAnims>(zombie).current; }

    app::App app = app::App::headless();
    ecs::Entity animation_player;
    ecs::Entity zombie;
};

// Walking needs horizontal speed: (0.05, 0.05) is about 0.07 m/s and still shows Idle in spite of
// the fall at 2 m/s, while (0.1, 0.1) is about 0.14 and walks. The expected maps have one entry,
// so a change of clip must also stop the old node.
TEST_F(Clips, EachStatePlaysItsClipOnce) {
    set(bots::BotState::Idle);
    EXPECT_EQ(current(), "Idle");
    EXPECT_EQ(playing(), (std::map<anim::AnimationNodeIndex, bool>{{1, true}}));
    set(bots::BotState::Chase, glm::vec3(0.05f, -2.0f, 0.05f));  // falling, hardly walking
    EXPECT_EQ(current(), "Idle");
    set(bots::BotState::Chase, glm::vec3(0.1f, 0.0f, 0.1f));
    EXPECT_EQ(playing(), (std::map<anim::AnimationNodeIndex, bool>{{2, true}}));
    // A mark on the running walk: another Chase frame must leave it at 0.3, where a second start
    // would reset it.
    world().get_mut<anim::AnimationPlayer>(animation_player)->active[2].seek_time = 0.3f;
    set(bots::BotState::Chase, glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(world().component<anim::AnimationPlayer>(animation_player).active.at(2).seek_time, 0.3f);  // not restarted
    set(bots::BotState::Attack);
    EXPECT_EQ(current(), "RangeShooting");
    EXPECT_EQ(playing(), (std::map<anim::AnimationNodeIndex, bool>{{3, true}}));
    set(bots::BotState::Dead);
    EXPECT_EQ(current(), "Zombie_Dead");
    EXPECT_EQ(playing(), (std::map<anim::AnimationNodeIndex, bool>{{4, false}}));
}

TEST_F(Clips, AMissingClipChangesNothing) {
    set(bots::BotState::Idle);
    // With no node for the death clip, the name and the running Idle both have to stay, so that
    // current still tells what is playing.
    world().get_mut<bots::BotAnims>(zombie)->nodes.erase("Zombie_Dead");
    set(bots::BotState::Dead);
    EXPECT_EQ(current(), "Idle");
    EXPECT_EQ(playing(), (std::map<anim::AnimationNodeIndex, bool>{{1, true}}));
}

TEST(SpawnedZombie, ItsBodySceneIsHookedUpAndPlaysIdle) {
    ArenaOptions options = options_with(1);
    options.bots.types = "walker";
    ZombieArena arena(options);
    ASSERT_TRUE(arena.ready());
    arena.arena.app.add_systems(app::Update, ecs::sys<bots::animate_zombies>);
    arena.step_until([&] { return !arena.zombies().empty(); }, 1000);
    ASSERT_EQ(arena.zombies().size(), 1u);
    const ecs::Entity zombie = arena.zombies().front();
    const auto& anims = arena.world().component<bots::BotAnims>(zombie);
    EXPECT_EQ(anims.nodes.size(), 4u);
    EXPECT_TRUE(anims.graph);
    // The scene loads on the asset workers: wait for it, as the arena's own load does.
    for (int i = 0; i < 500 && !arena.world().component<bots::BotAnims>(zombie).current; ++i) {
        arena.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto& hooked = arena.world().component<bots::BotAnims>(zombie);
    // An assert, because the handle check below dereferences anim_player. The loop above gives up
    // after 500 rounds of 5 ms, about 2.5 s of sleep, so a scene that never loads fails here.
    ASSERT_TRUE(hooked.anim_player);
    EXPECT_EQ(hooked.current, "Idle");
    EXPECT_EQ(arena.world().component<anim::AnimationGraphHandle>(*hooked.anim_player).handle, hooked.graph);
    // The head of the walker's record: mirrored x, as exported.
    std::size_t heads = 0;
    for (const ecs::Entity child : arena.world().component<ecs::Children>(zombie).entities)
        if (arena.world().has<bots::BotHead>(child)) {
            ++heads;
            EXPECT_EQ(arena.world().component<ecs::Transform>(child).translation, glm::vec3(-0.0f, 1.75f, 0.0f));
        }
    // The position check runs only for a child with BotHead; this count makes sure that it ran,
    // and ran once.
    EXPECT_EQ(heads, 1u);
}

}  // namespace
}  // namespace bots_test
