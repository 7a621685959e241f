// The two walker tails: the wall turn with its 300-frame lifetime, and the wall jumps that
// turn the walker at the fourth contact in a row. Entered directly with the state the
// walkers hand over (the carry, tmp_0f and tmp_10).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Declared by hand so the tests can enter the tails directly. $B198 is a later entry to the $B18E
// countdown that skips the wall turn.
void func_B18E_b14();
void func_B198_b14();
void func_B500_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 27;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Each construction places the walker afresh and gives it an animation id, frame and timer unlike
// those the tails write, so a restart shows up as a change and an untouched field keeps 2 or $83.
struct TailRig : Rig {
    TailRig() : Rig(behaviour_rig::cart()) {
        player(0x0100, 0x80);
        place(kSlot, 0x48, 0x0080, 0x80);
        set(obj_anim, 0x50);
        set(obj_anim_frame, 2);
        set(obj_anim_timer, 0x83);
    }
    // The carry is set last before the call, because $B18E reads it as the blocked flag of the
    // sideways move.
    bool enter(RoutineFn fn, uint8_t carry) {
        g_cpu.C = carry;
        return call(kSlot, fn);
    }
};

TEST(LifetimeTail, TurnsAtWallsCountsDownAndReloadsOnce) {
    struct Case {
        const char* what;
        uint8_t carry, dir, work_a, work_b;
        uint8_t dir_out, work_a_out, work_b_out, type_out, anim_out;
    };
    // work_a is the countdown and work_b marks that its one reload is spent. The $B4 test applies
    // to the value after the decrement: $B5 drops to $B4, then becomes $F0 with work_b 0, but
    // stays $B4 with work_b 1.
    const Case cases[] = {
        {"blocked: turns", 1, 1, 5, 0, 2, 4, 0, 0x48, 0x50},
        {"blocked, heading left", 1, 2, 5, 1, 1, 4, 1, 0x48, 0x50},
        {"not blocked", 0, 1, 5, 0, 1, 4, 0, 0x48, 0x50},
        {"count reaches 0: type 0 with $71", 0, 1, 1, 1, 1, 0, 1, 0x00, 0x71},
        {"$B4 reached: reloaded to $F0", 0, 1, 0xB5, 0, 1, 0xF0, 1, 0x48, 0x50},
        {"$B4 reached a second time: no reload", 0, 1, 0xB5, 1, 1, 0xB4, 1, 0x48, 0x50},
        {"count 0 wraps to $FF", 0, 1, 0, 0, 1, 0xFF, 0, 0x48, 0x50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TailRig rig;
        set(obj_dir, c.dir);
        set(obj_work_a, c.work_a);
        set(obj_work_b, c.work_b);
        ASSERT_TRUE(rig.enter(func_B18E_b14, c.carry));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_dir), c.dir_out);
        EXPECT_EQ(at(obj_work_a), c.work_a_out);
        EXPECT_EQ(at(obj_work_b), c.work_b_out);
        EXPECT_EQ(at(obj_type), c.type_out);
        EXPECT_EQ(at(obj_anim), c.anim_out);
        // Expiry restarts the animation, and the timer goes from $83 to $80: the count is cleared
        // while bit 7 survives.
        if (c.anim_out == 0x71) {
            EXPECT_EQ(at(obj_anim_frame), 0);
            EXPECT_EQ(at(obj_anim_timer), 0x80);
        }
    }
}

// $F0 down to $B4 takes 60 calls, the reload puts $F0 back, and 240 more calls reach 0, giving
// 300. This needs work_b to be 0 at the start.
TEST(LifetimeTail, TheWalkersStartValueGivesThreeHundredFrames) {
    TailRig rig;
    set(obj_work_a, 0xF0);
    set(obj_dir, 2);
    int calls = 0;
    // The cap ends the loop if the type never becomes 0; the count check below then fails instead
    // of the test hanging.
    while (at(obj_type) != 0 && calls < 1000) {
        ASSERT_TRUE(rig.enter(func_B198_b14, 1));  // the carry only matters at $B18E
        ++calls;
    }
    EXPECT_EQ(calls, 300);
    EXPECT_EQ(at(obj_dir), 2);  // never turned from $B198
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(WallJumpTail, JumpsThreeTimesAndTurnsAtTheFourthContactInARow) {
    struct Case {
        const char* what;
        uint8_t landed, solid, work_a, anim;
        uint8_t work_a_out, anim_out, frame_out, dir_out, yspeed_out, yspeed_sub_out;
    };
    // The walker heads right (dir 1) with y speed $FF:$AB and animation frame 2.
    const Case cases[] = {
        {"airborne at a wall: nothing", 0x00, 0x10, 2, 0x52, 2, 0x52, 2, 1, 0xFF, 0xAB},
        {"bit 0 of tmp_0f only counts", 0xFE, 0x10, 2, 0x52, 2, 0x52, 2, 1, 0xFF, 0xAB},
        {"first wall contact: jump", 0x01, 0x10, 0, 0x51, 1, 0x52, 0, 1, 0x05, 0x29},
        {"third contact: jump", 0x01, 0x30, 2, 0x52, 3, 0x52, 0, 1, 0x05, 0x29},
        {"fourth contact: turn, no jump", 0x01, 0x10, 3, 0x52, 0, 0x51, 0, 2, 0xFF, 0xAB},
        {"ground, no wall: count cleared", 0x03, 0x20, 2, 0x52, 0, 0x51, 0, 1, 0xFF, 0xAB},
        {"walking look kept running", 0x01, 0x00, 1, 0x51, 0, 0x51, 2, 1, 0xFF, 0xAB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TailRig rig;
        set(obj_dir, 1);
        set(obj_work_a, c.work_a);
        set(obj_anim, c.anim);
        g_ram[tmp_0f] = c.landed;
        g_ram[tmp_10] = c.solid;
        ASSERT_TRUE(rig.enter(func_B500_b14, 0));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(at(obj_work_a), c.work_a_out);
        EXPECT_EQ(at(obj_anim), c.anim_out);
        EXPECT_EQ(at(obj_anim_frame), c.frame_out);
        EXPECT_EQ(at(obj_dir), c.dir_out);
        EXPECT_EQ(at(obj_yspeed), c.yspeed_out);
        EXPECT_EQ(at(obj_yspeed_sub), c.yspeed_sub_out);
    }
}

// One rig serves all steps, so work_a carries over from call to call. An airborne frame leaves the
// count alone, while a grounded frame without a wall clears it.
TEST(WallJumpTail, OnlyConsecutiveGroundedContactsCount) {
    TailRig rig;
    set(obj_dir, 1);
    struct Step {
        uint8_t landed, solid, work_a_after;
    };
    // wall, wall, air, wall (third in a row), ground without wall, wall again from 1.
    const Step steps[] = {{1, 0x10, 1}, {1, 0x10, 2}, {0, 0x10, 2}, {1, 0x10, 3},
                          {1, 0x00, 0}, {1, 0x10, 1}};
    for (const Step& s : steps) {
        // Both inputs are rewritten before every call, so no step depends on what the previous
        // call left in them.
        g_ram[tmp_0f] = s.landed;
        g_ram[tmp_10] = s.solid;
        ASSERT_TRUE(rig.enter(func_B500_b14, 0));
        EXPECT_EQ(at(obj_work_a), s.work_a_after);
    }
    // The count peaks at 3 before it is cleared, so the turn at the fourth contact is never
    // reached.
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
