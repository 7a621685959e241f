// Dropper and stacking object of bank 28, and the spot test they share: the dropper wakes
// near the player and drops a platform child every 91 frames unless an object rests at line
// $70 in its column; the stacking object is held at line $70 on an object resting at $90.
// Run through the object engine (children of type $62 stand still unless a test makes them
// stacking objects).
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Checks two routines that share one search for an object at a given line and pixel column. The
// dropper uses it to refuse a drop while its column is occupied, and the stacking object uses it
// to find support below. obj_work_a holds the line searched: $70 for the dropper, $90 for the
// stacking object. obj_work_b counts the frames to the next drop and stays 0 while a drop is
// refused, so the attempt is repeated on the next frame.
void func_95B9_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kDropper = 20;
constexpr uint8_t kDropperType = 0x63, kChild = 0x62, kIdle = 0x64;

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;

// The child type runs the stacking routine only on request. Otherwise it shares the idle routine,
// so dropped children stay at the dropper's height and never reach line $70 to block later drops.
CartridgeBuilder cart(bool stacking_children) {
    return behaviour_rig::cart({{kDropperType, 0x952F},
                                {kChild, stacking_children ? 0x9593 : 0x9C55},
                                {kIdle, 0x9C55}});
}

struct DropperRig : Rig {
    explicit DropperRig(bool stacking_children = false) : Rig(cart(stacking_children)) {
        // The player starts 64 px away, outside the waking distance, so the dropper stays asleep
        // unless a test moves the player or writes state $81.
        player(0x0160, 0x80);
        place(kDropper, kDropperType, 0x0120, 0x20);
        set(obj_hit_attr, 0x8C, kDropper);
    }
};

TEST(Dropper, SleepsUntilThePlayerIsWithin60Px) {
    DropperRig rig;
    // $3C is 60 px and still too far; $3B on the other side is 59 px and wakes it. The limit is
    // exclusive and applies to both sides.
    rig.player(0x0120 + 0x3C, 0x80);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_flags, kDropper), 0x80);
    EXPECT_EQ(at(obj_flags, 31), 0x00);
    rig.player(0x0120 - 0x3B, 0x80);
    // Leftover values in the slot the child will take: the drop must clear the vertical screen
    // byte but leaves the direction as it was.
    g_ram[obj_y_screen + 31] = 4;
    g_ram[obj_dir + 31] = 0x0A;  // the previous occupant's
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags, kDropper), 0x81);
    EXPECT_EQ(at(obj_work_b, kDropper), 0x5A);
    EXPECT_EQ(at(obj_work_a, kDropper), 0x70);
    const int c = 31;
    EXPECT_EQ(at(obj_flags, c), 0x80);
    EXPECT_EQ(at(obj_anim, c), 0x94);
    EXPECT_EQ(at(obj_type, c), kChild);
    EXPECT_EQ(at(obj_x, c), 0x20);
    EXPECT_EQ(at(obj_x_screen, c), 0x01);
    EXPECT_EQ(at(obj_y, c), 0x20);
    EXPECT_EQ(at(obj_y_screen, c), 0);
    EXPECT_EQ(at(obj_hit_attr, c), 0x8C);
    EXPECT_EQ(at(obj_sprite_flags, c), 0xB2);
    // $FF:AB is -$55/256, a slow downward speed, since positive y speeds move up.
    EXPECT_EQ(at(obj_yspeed, c), 0xFF);
    EXPECT_EQ(at(obj_yspeed_sub, c), 0xAB);
    EXPECT_EQ(at(obj_hp, c), 8);
    EXPECT_EQ(at(obj_dir, c), 0x0A) << "not set";
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(Dropper, DropsEvery91Frames) {
    DropperRig rig;
    set(obj_flags, 0x81, kDropper);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_flags, 31), 0x80);
    // The drop loads 90 ($5A). Ninety passes count it down to 0 without dropping, and the next
    // pass drops again, which makes the period 91.
    ASSERT_TRUE(rig.frames(90));
    EXPECT_EQ(at(obj_flags, 30), 0x00);
    EXPECT_EQ(at(obj_work_b, kDropper), 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_type, 30), kChild) << "the next free slot";
    EXPECT_EQ(at(obj_work_b, kDropper), 0x5A);
}

// Only the low byte of x is compared, so $0220 blocks a dropper at $0120. Bit 2 of
// obj_sprite_flags takes an object out of the search, and a slot with obj_flags 0 is ignored.
TEST(Dropper, SpotTestMatchesExactLineAndPixelXOfOtherTangibleObjects) {
    struct Case {
        const char* what;
        int slot;
        uint16_t x;
        uint8_t y, flags, sprite_flags;
        bool taken;
    };
    const Case cases[] = {
        {"resting at $70 in its column", 25, 0x0120, 0x70, 0x80, 0x80, true},
        {"another page, same pixel x", 25, 0x0220, 0x70, 0x80, 0x80, true},
        {"one pixel off", 25, 0x0121, 0x70, 0x80, 0x80, false},
        {"one line off", 25, 0x0120, 0x71, 0x80, 0x80, false},
        {"intangible", 25, 0x0120, 0x70, 0x80, 0x84, false},
        {"slot free", 25, 0x0120, 0x70, 0x00, 0x80, false},
        {"the lowest slot", 16, 0x0120, 0x70, 0x85, 0x00, true},
    };
    for (const Case& c : cases) {
        DropperRig rig;
        rig.place(c.slot, kIdle, c.x, c.y);
        set(obj_flags, c.flags, c.slot);
        set(obj_sprite_flags, c.sprite_flags, c.slot);
        set(obj_flags, 0x81, kDropper);
        ASSERT_TRUE(rig.frames(3)) << c.what;
        // taken: refused and retried every frame (the count stays 0); free: dropped once
        EXPECT_EQ(at(obj_flags, 31), c.taken ? 0x00 : 0x80) << c.what;
        // A free column drops on the first of three frames, and the other two count $5A down to
        // $58.
        EXPECT_EQ(at(obj_work_b, kDropper), c.taken ? 0x00 : 0x58) << c.what;
    }
}

TEST(Dropper, ItsOwnSlotIsSkippedAndTheTestReportsTheSlot) {
    DropperRig rig;
    set(obj_y, 0x70, kDropper);
    set(obj_work_a, 0x70, kDropper);
    rig.place(19, kIdle, 0x0320, 0x70);
    // The search is entered directly, so the test sets up the stack pointer and X itself. The
    // result comes back as carry set for a match, with the slot number in Y and X unchanged.
    g_cpu.S = behaviour_rig::kStackTop;
    g_cpu.X = kDropper;
    ASSERT_TRUE(jsr(0x954A, func_95B9_b14));
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_cpu.Y, 19);
    EXPECT_EQ(g_cpu.X, kDropper);
    set(obj_flags, 0x00, 19);
    ASSERT_TRUE(jsr(0x954A, func_95B9_b14));
    EXPECT_EQ(g_cpu.C, 0) << "itself at the line does not count";
}

TEST(Dropper, NoFreeSlotRetriesEveryFrame) {
    DropperRig rig;
    set(obj_flags, 0x81, kDropper);
    for (int s = 16; s < 32; ++s)
        if (s != kDropper) rig.place(s, kIdle, 0x0010, 0x10);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_work_b, kDropper), 0);
    set(obj_flags, 0x00, 26);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_type, 26), kChild);
    EXPECT_EQ(at(obj_work_b, kDropper), 0x5A);
}

TEST(StackingObject, HeldAtLine70OnAnObjectRestingAt90WhileAirborne) {
    DropperRig rig(true);
    const int s = 28;
    // A speed of $FD:00 moves it down 3 px, from $6E to $71. That passes line $70, and the object
    // at $90 in the same column makes the routine set it back.
    rig.place(s, kChild, 0x0040, 0x6E);
    set(obj_yspeed, 0xFD, s);
    set(obj_yspeed_sub, 0x00, s);
    set(obj_sprite_flags, 0x82, s);
    rig.place(24, kIdle, 0x0040, 0x90);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y, s), 0x70) << "moved to $71, set back";
    EXPECT_EQ(at(obj_work_a, s), 0x90);
    EXPECT_EQ(at(obj_sprite_flags, s), 0xA2) << "drawn behind";
    // pulled down by its growing speed and set back on every frame
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_y, s), 0x70);
    // Being held does not stop gravity. The speed byte is negative, so a smaller value means a
    // faster fall.
    EXPECT_LT(at(obj_yspeed, s), 0xFD);
    // the object below gone: it falls on
    set(obj_flags, 0x00, 24);
    ASSERT_TRUE(rig.pass());
    EXPECT_GT(at(obj_y, s), 0x70);
}

TEST(StackingObject, NotHeldAboveLine70) {
    DropperRig rig(true);
    const int s = 28;
    rig.place(s, kChild, 0x0040, 0x60);
    set(obj_yspeed, 0xFE, s);
    set(obj_yspeed_sub, 0x00, s);
    rig.place(24, kIdle, 0x0040, 0x90);
    ASSERT_TRUE(rig.pass());
    // Support at $90 is present here too, but $60 plus 2 px is only $62, so the fall continues.
    // Sprite bit 5 is set whether or not the object is held.
    EXPECT_EQ(at(obj_y, s), 0x62);
    EXPECT_EQ(at(obj_sprite_flags, s) & 0x20, 0x20);
}

}  // namespace
