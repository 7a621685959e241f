// Projectile motions of bank 28: the move along obj_dir bit 1, the straight projectile with
// a signed y velocity, the falling bomb and the descend-then-aim object, run through the
// object engine on a synthetic cartridge (terrain from bank28/terrain.h).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

// Runs three object behaviours and one shared movement routine on global RAM and CPU state, then
// compares the slot's fields with hand-worked results. Each test builds a Rig from cart(), places
// the player and the object in slot 31, and only then overrides single fields through set, because
// placing writes the position itself. Whole behaviours are stepped by pass() or frames() and
// reached through the object's type, while func_9776_b14 and func_9C3C_b14 are entered directly to
// isolate one step. The bomb tests also select their terrain after the Rig exists and before the
// first frame.
void func_9776_b14();
void func_9C3C_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 31;
constexpr uint8_t kProjectile = 0x21, kBomb = 0x22, kDescender = 0x23;

// Binds each test type to the entry address of its behaviour, so the type given to place() decides
// which code a pass runs. The level is a parameter because only the bomb tests need tiles.
CartridgeBuilder cart(const probe_level::Level& level = {}) {
    return bank28_terrain::cart(level, {{kProjectile, 0x9885}, {kBomb, 0x999B}, {kDescender, 0x9C19}});
}

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

TEST(MoveAlongDirection, Bit1OfTheDirectionChoosesLeft) {
    struct Case {
        uint8_t dir, x, screen, sub;
        uint8_t want_x, want_screen, want_sub;
    };
    // Position and speed are 8.8 fixed point with the screen as a third byte, and the speed is
    // 2.50 px. Rightward from $00FF.80 the sum is $0102.00, so the fraction carries into x and x
    // into the screen. Leftward from $0101.00 the result is $00FE.80, which borrows through both.
    const Case cases[] = {
        {0x01, 0x40, 0, 0x00, 0x42, 0, 0x80},  // right
        {0x00, 0xFF, 0, 0x80, 0x02, 1, 0x00},  // right, into the next screen
        {0x02, 0x40, 0, 0x00, 0x3D, 0, 0x80},  // left
        {0x03, 0x01, 1, 0x00, 0xFE, 0, 0x80},  // bit 1 set: left, out of the screen
        {0x09, 0x40, 0, 0x00, 0x42, 0, 0x80},  // other bits ignored
    };
    for (const Case& c : cases) {
        Rig rig(cart());
        rig.player(0x0080, 0x80);
        rig.place(kSlot, kProjectile, 0, 0x80);
        set(obj_dir, c.dir);
        set(obj_x, c.x);
        set(obj_x_screen, c.screen);
        set(obj_x_sub, c.sub);
        set(obj_xspeed, 2);
        set(obj_xspeed_sub, 0x80);
        ASSERT_TRUE(rig.call(kSlot, func_9776_b14)) << int(c.dir);
        EXPECT_EQ(at(obj_x), c.want_x) << int(c.dir);
        EXPECT_EQ(at(obj_x_screen), c.want_screen) << int(c.dir);
        EXPECT_EQ(at(obj_x_sub), c.want_sub) << int(c.dir);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(StraightProjectile, FreedWhenTheSignedMoveLeavesTheLinePage) {
    struct Case {
        const char* what;
        uint8_t y, y_screen, speed, speed_sub;
        bool freed;
        uint8_t want_y;
    };
    const Case cases[] = {
        {"down past 255", 0xFC, 0, 0x04, 0x00, true, 0x00},
        {"down to $F0: no 240-line wrap", 0xEC, 0, 0x04, 0x00, false, 0xF0},
        {"above the screen", 0x10, 0xFF, 0x04, 0x00, true, 0x14},
        {"above, carrying back into page 0", 0xFE, 0xFF, 0x04, 0x00, false, 0x02},
        {"up past line 0", 0x01, 0, 0xFE, 0x00, true, 0xFF},
        {"up", 0x10, 0, 0xFE, 0x00, false, 0x0E},
        {"no y speed", 0x10, 0, 0x00, 0x00, false, 0x10},
        {"fraction carries", 0x10, 0, 0x00, 0xC0, false, 0x11},
    };
    for (const Case& c : cases) {
        Rig rig(cart());
        rig.player(0x0080, 0x80);
        rig.place(kSlot, kProjectile, 0x0040, c.y);
        set(obj_y_screen, c.y_screen);
        set(obj_y_sub, 0x80);
        set(obj_yspeed, c.speed);
        set(obj_yspeed_sub, c.speed_sub);
        set(obj_dir, 1);
        set(obj_xspeed, 3);
        ASSERT_TRUE(rig.pass()) << c.what;
        EXPECT_EQ(at(obj_flags), c.freed ? 0x00 : 0x80) << c.what;
        EXPECT_EQ(at(obj_y), c.want_y) << c.what;
        EXPECT_EQ(at(obj_y_screen), c.y_screen) << c.what << ": never written";
        // the horizontal step only for an object that stays
        EXPECT_EQ(at(obj_x), c.freed ? 0x40 : 0x43) << c.what;
        EXPECT_EQ(rig.misses(), 0u) << c.what;
    }
}

TEST(StraightProjectile, ZeroSpeedNeverFreesIt) {
    Rig rig(cart());
    rig.player(0x0080, 0x80);
    // Line $EF is the last of the 240 visible ones, so even a small downward drift would show.
    // Five leftward steps of 1 px take x from $10 to $0B.
    rig.place(kSlot, kProjectile, 0x0010, 0xEF);
    set(obj_yspeed, 0);
    set(obj_yspeed_sub, 0);
    set(obj_dir, 2);
    set(obj_xspeed, 1);
    ASSERT_TRUE(rig.frames(5));
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_y), 0xEF);
    EXPECT_EQ(at(obj_x), 0x0B);
}

// A floor tile at line $A0 across x $40-$7F; walls: the column x $50-$5F at lines $40-$4F.
probe_level::Level bomb_level() {
    probe_level::Level level;
    // Four 16 px tiles side by side make the floor from $40 to $7F.
    for (int x = 0x40; x < 0x80; x += 16) level.at(0, x, 0xA0, 0x10);
    level.at(0, 0x50, 0x40, 0x10);
    return level;
}

TEST(FallingBomb, ExplodesOnTheFloorOrAWallAndOtherwiseFlies) {
    struct Case {
        const char* what;
        uint8_t x, y, dir;
        bool explodes;
        uint8_t want_x;
    };
    // A bomb that explodes keeps its x, because the step is dropped, while a flying one moves 1
    // px. The two "wall behind it" cases show that only the side it is heading for is probed.
    const Case cases[] = {
        {"in the air, right", 0x20, 0x40, 1, false, 0x21},
        {"in the air, left", 0x90, 0x40, 2, false, 0x8F},
        {"right into the wall (set 8)", 0x48, 0x40, 1, true, 0x48},
        {"left into the wall (set 7)", 0x68, 0x40, 2, true, 0x68},
        {"wall behind it, heading left", 0x38, 0x40, 2, false, 0x37},
        {"wall behind it, heading right", 0x70, 0x40, 1, false, 0x71},
        // landing explodes before the sideways move is made, though a wall is ahead too
        {"lands", 0x60, 0x91, 1, true, 0x60},
    };
    for (const Case& c : cases) {
        probe_level::Level level = bomb_level();
        // The starting line $91 marks the landing case. Only there are tiles added at lines $80
        // and $90, so the other cases keep the plain level.
        if (c.y == 0x91) level.at(0, 0x60, 0x90, 0x10).at(0, 0x60, 0x80, 0x10);
        Rig rig(cart(level));
        bank28_terrain::select();
        rig.player(0x0080, 0x20);
        rig.place(kSlot, kBomb, c.x, c.y);
        set(obj_dir, c.dir);
        set(obj_xspeed, 1);
        set(obj_anim, 0x30);
        set(obj_anim_frame, 2);
        ASSERT_TRUE(rig.pass()) << c.what;
        // An explosion reuses the slot: the type drops to 0, the animation becomes $71 and its
        // frame restarts. The preset animation $30 and frame 2 make a missing reset visible.
        EXPECT_EQ(at(obj_type), c.explodes ? 0x00 : kBomb) << c.what;
        EXPECT_EQ(at(obj_anim), c.explodes ? 0x71 : 0x30) << c.what;
        EXPECT_EQ(at(obj_anim_frame), c.explodes ? 0 : 2) << c.what;
        EXPECT_EQ(at(obj_flags), 0x80) << c.what << ": the slot is kept";
        EXPECT_EQ(at(obj_x), c.want_x) << c.what;
        EXPECT_EQ(rig.misses(), 0u) << c.what;
    }
}

TEST(FallingBomb, FallsUnderGravity) {
    Rig rig(cart(bomb_level()));
    bank28_terrain::select();
    rig.player(0x0080, 0x20);
    rig.place(kSlot, kBomb, 0x20, 0x30);
    set(obj_dir, 1);
    ASSERT_TRUE(rig.frames(10));
    // y grows although the speed ends at $FC:$59, about -3.65, so a negative speed means downward
    // for the bomb. The projectile and the descender use the opposite sign.
    EXPECT_GT(at(obj_y), 0x30);
    EXPECT_EQ(at(obj_type), kBomb);
    // $FF:$AB less the engine's gravity $55 on each of the 10 frames
    EXPECT_EQ(at(obj_yspeed), 0xFC);
    EXPECT_EQ(at(obj_yspeed_sub), 0x59);
}

TEST(DescendThenAim, FallsFourPixelsAFrameUntilNearItsLine) {
    Rig rig(cart());
    rig.player(0x00C0, 0x90);
    rig.place(kSlot, kDescender, 0x0040, 0x20);
    set(obj_work_a, 0x80);
    ASSERT_TRUE(rig.pass());
    // The first pass both sets up the object, raising bit 0 of its flags, and makes the first 4 px
    // step, so y is already $24.
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_yspeed), 0x04);
    EXPECT_EQ(at(obj_yspeed_sub), 0x00);
    EXPECT_EQ(at(obj_y), 0x24);
    EXPECT_EQ(at(obj_type), kDescender);
    // $24 + 4n: the distance to $80 falls below $20 at y = $64 (d = $1C), the 17th frame
    ASSERT_TRUE(rig.frames(15));
    // After 16 frames y is $60 and the distance to $80 is exactly $20. The limit is strict, so it
    // still descends.
    EXPECT_EQ(at(obj_y), 0x60);
    EXPECT_EQ(at(obj_type), kDescender);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x64);
    EXPECT_EQ(at(obj_type), 0x0B);
    // aimed at the player (right and below) at 4.50 px/frame on the longer axis
    EXPECT_EQ(at(obj_dir), g_ram[tmp_0c]);
    EXPECT_EQ(at(obj_dir), 0x05);
    EXPECT_EQ(at(obj_xspeed), 0x04);
    EXPECT_EQ(at(obj_xspeed_sub), 0x80);
    // The player is 128 px away in x but only 44 px in y, so x gets the full 4.50 and y a smaller
    // share.
    EXPECT_LT(at(obj_yspeed), 0x04);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(DescendThenAim, DistanceIsTheEightBitDifferenceOfTheLines) {
    struct Case {
        const char* what;
        uint8_t y, y_screen, target;
        bool aims;
    };
    const Case cases[] = {
        {"within 31 px after the first step", 0x40, 0, 0x60, true},
        {"exactly 32 px after the step", 0x40, 0, 0x64, false},
        {"below the line, within 31 px", 0x70, 0, 0x60, true},
        {"below the line by 32 px", 0x7C, 0, 0x60, false},
        // the step wraps y to $02 of the next screen: the screen is not compared
        {"next screen, same 8-bit line", 0xEE, 0, 0x04, true},
        // y 10 and line 250: 10 - 250 borrows and is negated: 240 px, still descending
        {"borrow negated", 0x06, 0, 0xFA, false},
    };
    for (const Case& c : cases) {
        Rig rig(cart());
        rig.player(0x0020, 0x20);
        rig.place(kSlot, kDescender, 0x0080, c.y);
        set(obj_y_screen, c.y_screen);
        set(obj_work_a, c.target);
        ASSERT_TRUE(rig.pass()) << c.what;
        EXPECT_EQ(at(obj_type), c.aims ? 0x0B : kDescender) << c.what;
        if (c.aims) {
            // Bits 0 and 1 hold the horizontal direction, and 2 is left. The vertical bits are
            // masked off because they differ between the cases.
            EXPECT_EQ(at(obj_dir) & 3, 2) << c.what << ": player to the left";
        }
    }
}

TEST(DescendThenAim, EntryAtTheDistanceTestTakesA) {
    Rig rig(cart());
    rig.player(0x0020, 0x20);
    rig.place(kSlot, kDescender, 0x0080, 0x50);
    struct Case {
        uint8_t a;
        bool aims;
    };
    // $1F and $20 are the two sides of the limit. The distance comes in A, so the object's own
    // line and target play no part in the choice.
    for (Case c : {Case{0x1F, true}, Case{0x20, false}}) {
        set(obj_type, kDescender);
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        g_cpu.A = c.a;
        ASSERT_TRUE(jsr(0x8074, func_9C3C_b14));
        // The routine must return with the stack balanced on both paths, whether it aims or goes
        // on descending.
        EXPECT_EQ(g_cpu.S, behaviour_rig::kStackTop);
        EXPECT_EQ(at(obj_type), c.aims ? 0x0B : kDescender) << int(c.a);
    }
}

}  // namespace
