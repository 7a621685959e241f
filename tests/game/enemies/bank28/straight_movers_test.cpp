// Straight movers of bank 28: the ballistic object (gravity step only) and the projectile
// with signed velocities that its contact with the player or leaving its screen vertically
// frees; run through the object engine.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 27;
constexpr uint8_t kBallistic = 0x60, kProjectile = 0x61;
constexpr int kFixedBank8k = 31;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Contact box 0: 16 px wide, 16 lines high; contact damage 3 for the projectile's type.
CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kBallistic, 0x8DC8}, {kProjectile, 0x9409}});
    c.put(kFixedBank8k, 0xFB3B, {0x10});
    c.put(kFixedBank8k, 0xFB5B, {0x10});
    c.put(10, static_cast<uint16_t>(0xA000 + kProjectile), {0x03});
    return c;
}

TEST(BallisticObject, SignedYSpeedAndGravityWithoutCollision) {
    Rig rig(cart());
    rig.player(0x0010, 0x20);
    rig.place(kSlot, kBallistic, 0x0080, 0x80);
    set(obj_yspeed, 0x02);
    set(obj_yspeed_sub, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x7E) << "up 2";
    EXPECT_EQ(at(obj_yspeed), 0x01);
    EXPECT_EQ(at(obj_yspeed_sub), 0xAB) << "gravity $55";
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(StraightProjectileSigned, MovesBySignedSpeedsAndIsFreedOffItsScreen) {
    struct Case {
        const char* what;
        uint8_t x, x_screen, xs, xs_sub;
        uint8_t y, ys, ys_sub;
        uint8_t want_x, want_screen, want_y;
        bool freed;
    };
    const Case cases[] = {
        {"1 px left, borrowing from the screen", 0x00, 1, 0xFF, 0x00, 0x80, 0, 0, 0xFF, 0, 0x80, false},
        {"right with carry into the screen", 0xFF, 0, 0x01, 0x80, 0x80, 0, 0, 0x00, 1, 0x80, false},
        {"down through lines $F0-$FF", 0x40, 0, 0, 0, 0xEE, 0x04, 0, 0x40, 0, 0xF2, false},
        {"down past 255", 0x40, 0, 0, 0, 0xFE, 0x04, 0, 0x40, 0, 0x02, true},
        {"up past line 0", 0x40, 0, 0, 0, 0x01, 0xFE, 0x00, 0x40, 0, 0xFF, true},
        {"up", 0x40, 0, 0, 0, 0x10, 0xFE, 0x80, 0x40, 0, 0x0E, false},
    };
    for (const Case& c : cases) {
        Rig rig(cart());
        rig.player(0x0300, 0x20);  // far away: no contact
        rig.place(kSlot, kProjectile, static_cast<uint16_t>(c.x_screen << 8 | c.x), c.y);
        set(obj_hit_attr, 0x80);
        set(obj_xspeed, c.xs);
        set(obj_xspeed_sub, c.xs_sub);
        set(obj_yspeed, c.ys);
        set(obj_yspeed_sub, c.ys_sub);
        ASSERT_TRUE(rig.pass()) << c.what;
        EXPECT_EQ(at(obj_x), c.want_x) << c.what;
        EXPECT_EQ(at(obj_x_screen), c.want_screen) << c.what;
        EXPECT_EQ(at(obj_y), c.want_y) << c.what;
        EXPECT_EQ(at(obj_y_screen), 0) << c.what << ": never changed";
        EXPECT_EQ(at(obj_flags), c.freed ? 0x00 : 0x80) << c.what;
        EXPECT_EQ(g_ram[player_state], 0) << c.what;
    }
}

TEST(StraightProjectileSigned, ContactFreesItAndTheEngineStillHurtsThePlayer) {
    Rig rig(cart());
    rig.player(0x0084, 0x80);
    g_ram[weapon_energy] = 0x9C;
    g_ram[invuln_timer] = 0;
    rig.place(kSlot, kProjectile, 0x0080, 0x80);
    set(obj_hit_attr, 0x80);
    set(obj_xspeed, 0x05);
    set(obj_yspeed, 0x00);
    set(obj_yspeed_sub, 0x00);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x00) << "freed on contact";
    EXPECT_EQ(at(obj_x), 0x80) << "no move on the contact frame";
    EXPECT_EQ(g_ram[player_state], 6) << "the engine's contact test on the same frame";
    EXPECT_EQ(g_ram[weapon_energy], 0x9C - 3);
}

}  // namespace
