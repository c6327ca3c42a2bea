// Pickups on a headless app: placed on the bonus markers, taken within reach, their limits, the
// coin into wallet.json and the wave prize.
#include "combat/pickups.hpp"
#include "shell/engine.hpp"

#include <gtest/gtest.h>

#include "combat/projectiles_options.hpp"
#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"
#include "support/user_folder.hpp"

namespace pickups {
namespace {

// Checks the pickup rules twice over: as plain functions on a health, ammo, wallet or wave value,
// and as systems on an app where a player entity is moved onto pickups. The fixture places five
// markers in a row; the first frame turns them into pickups, and later frames let the player take
// them, count down their return or drop the wave coin. Results are read from the resources, the
// pickups and the log, and for coins also from the saved wallet.
constexpr double STEP = 1.0 / 64.0;

// Adds the comparison as 0 or 1. Only whole lines count, so the text must include the level, as in
// "info wave prize".
std::size_t count_lines(const support::LogCapture& log, std::string_view line) {
    std::size_t count = 0;
    for (const auto& logged : log.lines()) count += logged == line;
    return count;
}

// The name has to start with BonusCreationZone, and whatever follows is ignored, so a numbered
// marker counts too. A name cut short or with a letter in front does not. The points keep the
// order of the markers, which later decides the kind of each pickup.
TEST(BonusZones, AreTheMarkersNamedSoInOrder) {
    const std::vector<map::Marker> markers = {{"BonusCreationZone", glm::vec3(1)},  {"BonusCreationZon", glm::vec3(2)},
                                              {"PlayerSpawnPoint", glm::vec3(3)},   {"BonusCreationZone7", glm::vec3(4)},
                                              {"xBonusCreationZone", glm::vec3(5)}};
    EXPECT_EQ(bonus_zone_points(markers), (std::vector<glm::vec3>{glm::vec3(1), glm::vec3(4)}));
}

struct HealthCase {
    std::string_view name;
    float health;
    bool taken;
    float after;
};
// A pickup gives 4.5 health up to a full 9: 1 becomes 5.5, and 7 stops at 9. At full health it is
// refused, so it isn't used up for nothing.
const HealthCase health_cases[] = {
    {"SevenToNine", 7.0f, true, 9.0f}, {"OneToFiveAndAHalf", 1.0f, true, 5.5f}, {"FullStays", 9.0f, false, 9.0f}};
class HealthPickup : public ::testing::TestWithParam<HealthCase> {};
TEST_P(HealthPickup, FillsUpToFull) {
    player::PlayerState state{.health = GetParam().health};
    EXPECT_EQ(take_health(state), GetParam().taken);
    EXPECT_FLOAT_EQ(state.health, GetParam().after);
}
INSTANTIATE_TEST_SUITE_P(Limits, HealthPickup, ::testing::ValuesIn(health_cases), support::CaseName{});

struct AmmoCase {
    std::string_view name;
    std::int32_t reserve;
    bool melee;
    bool taken;
    std::int32_t after;
};
// A pickup adds one clip of 30 to the reserve, up to the maximum of 120, so 100 becomes 120 and
// not 130. A full reserve or a melee weapon refuses it.
const AmmoCase ammo_cases[] = {{"AClipMore", 30, false, true, 60},
                               {"UpToMaxAmmo", 100, false, true, 120},
                               {"FullStays", 120, false, false, 120},
                               {"MeleeStays", 0, true, false, 0}};
class AmmoPickup : public ::testing::TestWithParam<AmmoCase> {};
TEST_P(AmmoPickup, FillsTheReserveUpToMaxAmmo) {
    weapons::ActiveLoadout loadout;
    weapons::WeaponSlot slot;
    slot.def.ammoInClip = 30;
    slot.def.maxAmmo = 120;
    slot.def.isMelee = GetParam().melee;
    slot.clip = 5;
    slot.reserve = GetParam().reserve;
    loadout.slots = {slot};
    EXPECT_EQ(take_ammo(loadout), GetParam().taken);
    EXPECT_EQ(loadout.slots[0].reserve, GetParam().after);
    // The loaded clip stays at 5; only the reserve grows, and reloading is left to the player.
    EXPECT_EQ(loadout.slots[0].clip, 5);
}
INSTANTIATE_TEST_SUITE_P(Limits, AmmoPickup, ::testing::ValuesIn(ammo_cases), support::CaseName{});

TEST(AmmoPickup, NeedsAWeaponInHand) {
    weapons::ActiveLoadout loadout;
    EXPECT_FALSE(take_ammo(loadout));
}

// One more coin on the largest 64-bit value would wrap round to 0 and empty the wallet.
TEST(Wallet, ACoinSaturates) {
    wallet::Wallet full{std::numeric_limits<std::uint64_t>::max(), 0};
    add_coin(full);
    EXPECT_EQ(full.coins, std::numeric_limits<std::uint64_t>::max());
}

// Sets up everything before the first frame but runs none, so a test can still change files or
// resources before the pickups are placed.
class Pickups : public ::testing::Test {
protected:
    Pickups() {
        // The scene only has to exist for pickups to be placed.
        data.write(std::string(PICKUP_SCENE), "{}");
        // Provides one sound out of the set, so a missing clip is covered as well: slot 1 is
        // filled and slot 0 stays without a value.
        data.write("pickups/sounds/1.wav", "");
        app.add_plugin(assets::AssetsPlugin{data.path(), 1});
        world.insert_resource(paths::DataDir{data.path()});
        world.insert_resource(projectiles::ProjectileOptions{});
        world.insert_resource(player::PlayerState{.health = 5.0f});
        world.insert_resource(wallet::Wallet{});
        // The markers are 10 m apart, far beyond the reach of 2.2 m, so a player standing at one
        // can't touch its neighbours.
        world.insert_resource(map::MapMarkers{{{"BonusCreationZone1", glm::vec3(0, 0, 0)},
                                               {"BonusCreationZone2", glm::vec3(10, 0, 0)},
                                               {"BonusCreationZone3", glm::vec3(20, 0, 0)},
                                               {"BonusCreationZone4", glm::vec3(30, 0, 0)},
                                               {"BonusCreationZone5", glm::vec3(40, 0, 0)}}});
        app.add_systems(app::Startup, ecs::sys<spawn_pickups>);
        app.add_systems(app::Update, ecs::group(ecs::sys<collect_pickups>, ecs::sys<respawn_pickups>, ecs::sys<wave_prize>));
        // Starts 100 m up, out of reach of all the markers, so nothing is taken until a test moves
        // the player.
        player = world.spawn(ecs::Transform{glm::vec3(0, 100, 0)}, player::Player{});
    }
    void frames(int count, double step = STEP) {
        for (int i = 0; i < count; ++i) app.update(step);
    }
    void move_player(glm::vec3 to) { world.insert(player, ecs::Transform{to}); }
    std::vector<std::pair<PickupKind, glm::vec3>> kinds() {
        std::vector<std::pair<PickupKind, glm::vec3>> out;
        for (auto [pickup] : world.query<const Pickup&>()) out.emplace_back(pickup.kind, pickup.home);
        return out;
    }
    // Needs at least one pickup, so a frame must have run first. The tests use it for the pickup
    // of the first marker.
    const Pickup& first() { return std::get<0>(*world.query<const Pickup&>().begin()); }

    support::TempFolder data;
    support::UserFolder user;
    app::App app = app::App::headless();
    // Refers into the app, so it has to stay declared below it; members are initialised in the
    // order of their declaration.
    ecs::World& world = app.world();
    ecs::Entity player;
};

TEST_F(Pickups, FiveMarkersGiveHealthAndAmmoInTurnAndTheCountLine) {
    support::LogCapture log;
    frames(1);
    using K = PickupKind;
    EXPECT_EQ(kinds(), (std::vector<std::pair<K, glm::vec3>>{{K::Health, glm::vec3(0)},
                                                              {K::Ammo, glm::vec3(10, 0, 0)},
                                                              {K::Health, glm::vec3(20, 0, 0)},
                                                              {K::Ammo, glm::vec3(30, 0, 0)},
                                                              {K::Health, glm::vec3(40, 0, 0)}}));
    EXPECT_NE(log.text().find("info 5 pickups\n"), std::string::npos) << log.text();
    const auto& sounds = world.resource<PickupSounds>();
    EXPECT_TRUE(sounds.clips[1].has_value());
    EXPECT_FALSE(sounds.clips[0].has_value());
}

TEST_F(Pickups, WithoutTheSceneNothingIsPlaced) {
    // Has to happen before the first frame, because the pickups are placed at start-up.
    std::filesystem::remove(data.path() / PICKUP_SCENE);
    frames(1);
    EXPECT_TRUE(kinds().empty());
    EXPECT_FALSE(world.contains_resource<PickupSounds>());
}

TEST_F(Pickups, ReachEndsJustInsideTwoPointTwoMetres) {
    support::LogCapture log;
    frames(1);
    // Exactly 2.2 m away is still out of reach, as the limit itself doesn't count. One centimetre
    // closer takes the pickup, and 5 + 4.5 health stops at 9.
    move_player(glm::vec3(-2.2f, 0, 0));
    frames(1);
    EXPECT_FLOAT_EQ(world.resource<player::PlayerState>().health, 5.0f);
    move_player(glm::vec3(-2.19f, 0, 0));
    frames(1);
    EXPECT_FLOAT_EQ(world.resource<player::PlayerState>().health, 9.0f);
    // Taking a pickup starts its countdown. The margin of 0.1 s leaves room for the frame of 1/64
    // s that may already have passed.
    EXPECT_GT(first().timer, PICKUP_RESPAWN - 0.1f);
    EXPECT_NE(log.text().find("info picked up Health\n"), std::string::npos) << log.text();
}

TEST_F(Pickups, ATakenPickupComesBackAfterFifteenSeconds) {
    frames(1);
    move_player(glm::vec3(0));
    frames(1);
    move_player(glm::vec3(0, 100, 0));
    // 59 frames of 0.25 s are 14.75 s, just short of the 15 s. The next one completes them, and
    // the timer ends at exactly zero instead of going below.
    frames(59, 0.25);
    EXPECT_GT(first().timer, 0.0f);
    frames(1, 0.25);
    EXPECT_EQ(first().timer, 0.0f);
}

TEST_F(Pickups, ACoinRaisesTheSavedWalletByOne) {
    support::LogCapture log;
    user.write("wallet.json", R"({"coins": 41, "gems": 2})");
    // Replaces the empty wallet of the fixture with the saved one, so the coin is added to 41.
    world.insert_resource(wallet::load_wallet());
    auto options = projectiles::ProjectileOptions{};
    // Asks for a prize without any wave running.
    options.prize = true;
    world.insert_resource(options);
    frames(2);
    EXPECT_NE(log.text().find("info wave prize at [20, 0, 0]\n"), std::string::npos) << log.text();
    move_player(glm::vec3(20, 1, 0));
    frames(2);
    EXPECT_NE(log.text().find("info picked up Coin\n"), std::string::npos) << log.text();
    // Loads the file again, which shows that the coin was saved and not just counted in memory,
    // and that the gems were kept.
    EXPECT_EQ(wallet::load_wallet(), (wallet::Wallet{42, 2}));
    // Unlike health and ammo, a coin is gone once taken and doesn't wait to come back.
    for (auto [pickup] : world.query<const Pickup&>()) EXPECT_NE(pickup.kind, PickupKind::Coin);
}

TEST_F(Pickups, EachClearedWaveLeavesOneCoinReplacingTheLast) {
    support::LogCapture log;
    // A wave in its starting state has nothing cleared yet, so it must not pay out.
    world.insert_resource(bots::Wave{});
    frames(2);
    EXPECT_EQ(log.text().find("wave prize"), std::string::npos);
    auto coins = [&] {
        std::size_t count = 0;
        for (auto [pickup] : world.query<const Pickup&>()) count += pickup.kind == PickupKind::Coin;
        return count;
    };
    // Wave 3 runs: no prize.
    world.resource_mut<bots::Wave>() = bots::Wave{.wave = 3, .timer = 0.0f, .zombies = 4};
    frames(2);
    EXPECT_EQ(coins(), 0u);
    // Cleared, the pause before wave 4 running: one prize, however many frames the pause lasts.
    world.resource_mut<bots::Wave>() = bots::Wave{.wave = 3, .timer = 5.0f, .zombies = 0};
    frames(10);
    EXPECT_EQ(coins(), 1u);
    EXPECT_EQ(count_lines(log, "info wave prize at [20, 0, 0]"), 1u);
    // The next cleared wave drops a new coin where the last one still lies. The count stays at one
    // while the log shows two drops, so the old coin was replaced.
    world.resource_mut<bots::Wave>() = bots::Wave{.wave = 4, .timer = 5.0f, .zombies = 0};
    frames(2);
    EXPECT_EQ(coins(), 1u);
    EXPECT_EQ(count_lines(log, "info wave prize at [20, 0, 0]"), 2u);
}

TEST(HideOtherModels, LeavesOnlyThePickupsOwnModelShown) {
    ecs::World world;
    const auto pickup = world.spawn(Pickup{glm::vec3(0), 0.0f, PickupKind::Ammo});
    const auto holder = world.spawn(ecs::Name{"Pickups"});
    ecs::set_parent(world, holder, pickup);
    // An ordered map, so the names shown come out sorted and can be compared with a fixed list.
    std::map<std::string, ecs::Entity> models;
    for (const char* name : {"armor", "health", "grenade", "ammo", "mech", "Coin", "coin", "frame"}) {
        models[name] = world.spawn(ecs::Name{name}, ecs::Visibility::Inherited);
        ecs::set_parent(world, models[name], holder);
    }
    world.observe<gltf::SceneReady>(pickup, ecs::sys<hide_other_pickup_models>);
    // Raises the event by hand, so no model file has to be loaded.
    world.trigger(pickup, gltf::SceneReady{pickup});
    std::vector<std::string> shown;
    for (const auto& [name, entity] : models)
        if (world.component<ecs::Visibility>(entity) != ecs::Visibility::Hidden) shown.push_back(name);
    // Only known model names other than the pickup's own are hidden. Case matters: "Coin" is one
    // of them, while "coin" and "frame" are unknown and stay visible.
    EXPECT_EQ(shown, (std::vector<std::string>{"ammo", "coin", "frame"}));
}

// The number is the last wave already paid for, so cleared wave 2 is due after 1 but not after 2.
// With no wave at all the option alone decides, and it pays only once, while the number is still
// 0.
TEST(PrizeDue, FollowsTheWavesOrTheOption) {
    const bots::Wave cleared{.wave = 2, .timer = 1.0f, .zombies = 0};
    EXPECT_TRUE(prize_due(&cleared, 1, false));
    EXPECT_FALSE(prize_due(&cleared, 2, false));
    EXPECT_FALSE(prize_due(nullptr, 0, false));
    EXPECT_TRUE(prize_due(nullptr, 0, true));
    EXPECT_FALSE(prize_due(nullptr, 1, true));
    const bots::Wave waiting{};
    EXPECT_FALSE(prize_due(&waiting, 0, false));
}

}  // namespace
}  // namespace pickups
