// The homing step (one step toward the player on both axes, facing it) and the spawn gate
// (carry clear with a free slot below the spawner, or a refusal that may free the spawner).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Places one object and the player in emulated RAM, runs a homing or gate routine on that object's
// slot, and checks RAM and the registers afterwards. The homing cases compare position and facing
// after a step, once directly and once through the object engine's pass. The gate cases go through
// Gate, whose run() turns the carry into a yes or no and whose freed() tells whether the spawner
// gave up its own slot. RAM and registers are global, so a case builds its rig first, then
// overrides single bytes, then calls.
void func_ABEA_b14();
void func_AC16_b14();
void func_AC27_b14();

namespace {

using behaviour_rig::Rig;

// Lies inside the slots 16-31 that the gate tests fill, so there are candidates both below (16-23)
// and above (25-31) the spawner.
constexpr int kSlot = 24;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x16(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// The y speed of 1.5 shows how the fraction works: $60.00 + $01.80 is $61.80 and reads $61, while
// $60.00 - $01.80 is $5E.80 and reads $5E. Bit $40 of the sprite flags is the facing, set to the
// right. It is left as it was when the low byte of the x distance is 0, even with the player a
// whole page away.
TEST(HomingStep, StepsTowardThePlayerOnBothAxesAndFacesIt) {
    struct Case {
        const char* what;
        uint16_t px;
        uint8_t py, py_screen;
        uint8_t flags_in;
        uint16_t x_out;
        uint8_t y_out, flags_out;
    };
    // The object at x $0180, y $60, speeds x 2.0 and y 1.5.
    const Case cases[] = {
        {"right and below", 0x01A0, 0x70, 0, 0x80, 0x0182, 0x61, 0xC0},
        {"left and above", 0x0110, 0x40, 0, 0xC4, 0x017E, 0x5E, 0x84},
        {"level in x: no side step", 0x0180, 0x70, 0, 0xC0, 0x0180, 0x61, 0xC0},
        {"one page right: low byte 0", 0x0280, 0x70, 0, 0x80, 0x0180, 0x61, 0x80},
        {"one page left: low byte 0", 0x0080, 0x70, 0, 0xC0, 0x0180, 0x61, 0xC0},
        {"same line, other screen", 0x01A0, 0x60, 1, 0x80, 0x0182, 0x60, 0xC0},
        {"one pixel right: overshoots", 0x0181, 0x60, 0, 0x80, 0x0182, 0x60, 0xC0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(behaviour_rig::cart());
        rig.player(c.px, c.py);
        // The player is object slot 0, so the bare array address is its y screen. A different
        // screen on the same line must cause no vertical step.
        g_ram[obj_y_screen] = c.py_screen;
        rig.place(kSlot, 0x40, 0x0180, 0x60);
        set(obj_sprite_flags, c.flags_in);
        set(obj_xspeed, 2);
        set(obj_yspeed, 1);
        set(obj_yspeed_sub, 0x80);
        ASSERT_TRUE(rig.call(kSlot, func_ABEA_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(x16(), c.x_out);
        EXPECT_EQ(at(obj_y), c.y_out);
        // The other flag bits must survive a turn: $C4 turned left becomes $84, with the $04 kept.
        EXPECT_EQ(at(obj_sprite_flags), c.flags_out);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(HomingStep, OvershootsAndComesBackThroughTheEngine) {
    Rig rig(behaviour_rig::cart({{0x40, 0xABEA}}));
    rig.player(0x0181, 0x61);
    rig.place(kSlot, 0x40, 0x0180, 0x60);
    set(obj_xspeed, 3);
    set(obj_yspeed, 3);
    set(obj_yspeed_sub, 0);
    // The player is one pixel right and below, yet the step is the full speed of 3 and is not cut
    // short at the target.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16(), 0x0183);
    EXPECT_EQ(at(obj_y), 0x63);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
    // Now the player is two pixels left and above, so the same speeds lead back to the starting
    // point with the facing reversed.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16(), 0x0180);
    EXPECT_EQ(at(obj_y), 0x60);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(HomingStep, TheVerticalHalfAloneLeavesXAndFacing) {
    Rig rig(behaviour_rig::cart());
    // Far to the left of the object: a horizontal step of 2 would show as x $017E.
    rig.player(0x0000, 0x20);
    rig.place(kSlot, 0x40, 0x0180, 0x60);
    set(obj_xspeed, 2);
    set(obj_yspeed, 4);
    set(obj_yspeed_sub, 0);
    ASSERT_TRUE(rig.call(kSlot, func_AC16_b14));
    EXPECT_EQ(x16(), 0x0180);
    EXPECT_EQ(at(obj_y), 0x5C);
    EXPECT_EQ(at(obj_sprite_flags), 0x80);
}

// The spawner in kSlot with the camera at $0100 and the spawner at camera-relative x $C0;
// the player 16 px to its left.
struct Gate {
    Rig rig{behaviour_rig::cart()};
    // The rig member is initialised before this body runs, so these writes land on the prepared
    // RAM. The defaults pass both position checks, which lets a test spoil one condition at a
    // time.
    Gate() {
        g_ram[camera_screen] = 1;
        g_ram[scroll_x] = 0x00;
        rig.player(0x01B0, 0x80);
        rig.place(kSlot, 0x31, 0x01C0, 0x80);
    }
    // Runs the gate: true when it answered C = 0.
    bool run() {
        // EXPECT instead of ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(rig.call(kSlot, func_AC27_b14));
        EXPECT_EQ(g_cpu.X, kSlot);
        return g_cpu.C == 0;
    }
    bool freed() const { return at(obj_flags) == 0; }
};

TEST(SpawnGate, GivesTheHighestFreeSlotBelowTheSpawner) {
    Gate g;
    // Fills the whole range except the spawner, then opens 19, 21 and 28. A search downward from
    // 23 meets 21 before 19.
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_flags, 0x00, 19);
    set(obj_flags, 0x00, 21);
    set(obj_flags, 0x00, 28);  // above the spawner: never taken
    EXPECT_TRUE(g.run());
    EXPECT_EQ(g_cpu.Y, 21);
    EXPECT_FALSE(g.freed());
}

TEST(SpawnGate, DistanceAndCameraPositionDecide) {
    struct Case {
        const char* what;
        uint16_t player_x, spawner_x;
        bool open, freed;
    };
    // The limits are exact: $01C0 - $017D = $43 passes and $44 does not. Except in the two
    // distance rows the player stays 16 px from the spawner, so the camera position alone decides.
    // At $00F0 the relative low byte is $F0, above $80, and the spawner still goes, so the low
    // byte isn't enough.
    const Case cases[] = {
        {"player $43 px away: goes on", 0x017D, 0x01C0, true, false},
        {"player $44 px away: refuses and stays", 0x017C, 0x01C0, false, false},
        {"camera-relative $80: goes on", 0x0170, 0x0180, true, false},
        {"camera-relative $7F: frees itself", 0x016F, 0x017F, false, true},
        {"left of the camera: frees itself", 0x00E0, 0x00F0, false, true},
        {"a page right, low byte $20: frees itself", 0x0210, 0x0220, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate g;
        g.rig.player(c.player_x, 0x80);
        g.rig.place(kSlot, 0x31, c.spawner_x, 0x80);
        EXPECT_EQ(g.run(), c.open);
        EXPECT_EQ(g.freed(), c.freed);
        // Y is a slot number only after an open gate. The slots below are empty here, so the first
        // one tried, 23, is the answer.
        if (c.open) {
            EXPECT_EQ(g_cpu.Y, kSlot - 1);
        }
    }
}

// The quirk of the count: exactly three other on-screen type-$30 objects refuse, and the
// spawner frees itself; two or four (or more) let the gate go on to the slot search.
TEST(SpawnGate, RefusesOnExactlyThreeTypeThirtyObjects) {
    struct Case {
        int counted;
        bool open;
    };
    const Case cases[] = {{0, true}, {2, true}, {3, false}, {4, true}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.counted << " counted objects");
        Gate g;
        for (int i = 0; i < c.counted; ++i) {
            // Filling from 31 down reaches 26 at most, so the slots below the spawner stay free
            // and a refusal can come only from the count.
            int s = 31 - i;
            g.rig.place(s, 0x30, 0x01C0, 0x40);
        }
        EXPECT_EQ(g.run(), c.open);
        EXPECT_EQ(g.freed(), !c.open);
    }
}

TEST(SpawnGate, CountsOnlyOtherDrawnInUseObjectsOfTypeThirty) {
    struct Case {
        const char* what;
        int slot;
        uint8_t flags, sprite_flags, type;
    };
    // Two counted objects in 31 and 30, and a third candidate that must not count.
    const Case cases[] = {
        {"not drawn this frame", 29, 0x80, 0x00, 0x30},
        {"not in use", 29, 0x00, 0x80, 0x30},
        {"another type", 29, 0x80, 0x80, 0x31},
        {"the spawner itself", kSlot, 0x80, 0x80, 0x30},
        {"below the enemy slots", 15, 0x80, 0x80, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gate g;
        g.rig.place(31, 0x30, 0x01C0, 0x40);
        g.rig.place(30, 0x30, 0x01C0, 0x40);
        // One wrongly counted candidate would make three and close the gate. The flags are written
        // after place() so that the case's values stand. In the row for the spawner itself this
        // rewrites its own slot as type $30.
        g.rig.place(c.slot, c.type, 0x01C0, 0x40);
        set(obj_flags, c.flags, c.slot);
        set(obj_sprite_flags, c.sprite_flags, c.slot);
        EXPECT_TRUE(g.run());
        EXPECT_FALSE(g.freed());
    }
}

TEST(SpawnGate, NoFreeSlotBelowFreesTheSpawner) {
    {
        SCOPED_TRACE("spawner in slot 16");
        Rig rig(behaviour_rig::cart());
        g_ram[camera_screen] = 1;
        rig.player(0x01B0, 0x80);
        // Slot 16 is the lowest one the search may give, so a spawner here has no candidate at
        // all.
        rig.place(16, 0x31, 0x01C0, 0x80);
        ASSERT_TRUE(rig.call(16, func_AC27_b14));
        EXPECT_EQ(g_cpu.C, 1);
        EXPECT_EQ(at(obj_flags, 16), 0);
    }
    {
        SCOPED_TRACE("slots below all in use, one above free");
        Gate g;
        for (int s = 16; s < kSlot; ++s) set(obj_flags, 0x81, s);
        EXPECT_FALSE(g.run());
        EXPECT_TRUE(g.freed());
        // The search went through 23 to 16 and stopped one below the range, so Y is not a usable
        // slot after a refusal.
        EXPECT_EQ(g_cpu.Y, 15);
    }
}

}  // namespace
