/*
 * Checks the health, ammunition and arena lines of the text-only HUD by calling the functions that
 * build them with values made by hand.
 */
#include "hud/plain_hud.hpp"

#include <gtest/gtest.h>

namespace plain_hud {
namespace {

TEST(PlainHud, HealthShowsItsPercentClampedToFull) {
    struct Case {
        float health;
        std::string text;
    };
    // Full health is 9, so 8.5 is 94.4 percent and shows as 94%; values outside 0 to 9 are held at
    // the ends.
    const Case cases[] = {{9.0f, "100%"}, {4.5f, "50%"}, {8.5f, "94%"}, {20.0f, "100%"}, {-2.0f, "0%"}};
    for (const Case& c : cases) EXPECT_EQ(health_text(c.health), c.text) << c.health;
}

TEST(PlainHud, AmmoIsEmptyForMeleeAndNoWeaponAndSaysReloading) {
    weapons::ActiveLoadout loadout;
    EXPECT_EQ(ammo_text(loadout), "");
    loadout.slots.resize(2);
    loadout.slots[0].clip = 7;
    loadout.slots[0].reserve = 21;
    loadout.slots[1].def.isMelee = true;
    EXPECT_EQ(ammo_text(loadout), "7 / 21");
    loadout.reload_timer = 0.5f;
    EXPECT_EQ(ammo_text(loadout), "Reloading");
    loadout.current = 1;
    EXPECT_EQ(ammo_text(loadout), "");  // melee, even while a reload timer runs
    // An index beyond the two slots counts as having no weapon, so nothing is read past the end of
    // the vector.
    loadout.current = 5;
    EXPECT_EQ(ammo_text(loadout), "");
}

TEST(PlainHud, TheArenaLineBeforeTheFirstWaveAndDuringOne) {
    // A default Wave stands before the first wave, so the line announces wave 1 with 45 zombies.
    EXPECT_EQ(arena_text(0, bots::Wave{}), "Score 0    Wave 1    Zombies 45");
    EXPECT_EQ(arena_text(12345, bots::Wave{.wave = 3, .zombies = 8}), "Score 12 345    Wave 3    Zombies 8");
}

}  // namespace
}  // namespace plain_hud
