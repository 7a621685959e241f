// The aimed-shot series and the column spawner of bank 18 (bank 18 at $A000): the shooter
// pulls the three bytes its caller pushed and returns past them, fires aimed shots at
// frame 2 after its pause, ends the series in the state its table gives, runs the brick
// step on itself and blacks out a palette at 0 hit points; the spawner raises a stack of
// column objects 16 px apart and counts its stacks, the fifth changing the parent's state.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Calls the two routines directly with hand-built registers, stack and scratch bytes, instead of
// letting the object engine reach them. The rigs put known bytes in the cartridge's tables and
// fill the slots; a test then adjusts slots, makes the call and reads the result back from RAM and
// the CPU registers. ShooterRig::run and spawn report whether S came back to kTop, so a test
// asserts that before it trusts the slots. All state sits in g_ram and g_cpu, so slot changes have
// to come after the rig is built and before the call.
void func_815D_b9();
void func_82BC_b9();
void func_82C4_b9();

namespace {

using behaviour_rig::Rig;

// Slot 30 leaves slot 31 free above the shooter, which is where the aimed-shot test expects the
// shot to land.
constexpr int kShooter = 30;
// The parent lies below slots 16 to 31, so neither the marker loop in SpawnRig nor the new column
// objects overwrite it.
constexpr int kParent = 5;
constexpr uint8_t kTop = behaviour_rig::kStackTop;
// Each index has its own x and its own wait, so a lookup with the wrong index shows up as a wrong
// value.
constexpr uint8_t kColumnX[5] = {0xA0, 0xB0, 0xC0, 0xD0, 0xE0};
constexpr uint8_t kColumnWait[5] = {0x10, 0x20, 0x30, 0x40, 0x50};

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;

CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    // The last-shot test expects these two bytes as obj_flags: $83 for a shooter with direction 1,
    // $84 for direction 2.
    c.put(18, 0xA5FE, {0x83}).put(18, 0xA600, {0x84});  // shooter_state_table
    c.put(18, 0xA700, {kColumnX[0], kColumnX[1], kColumnX[2], kColumnX[3], kColumnX[4]});
    c.put(18, 0xA705, {kColumnWait[0], kColumnWait[1], kColumnWait[2], kColumnWait[3], kColumnWait[4]});
    return c;
}

struct Bank18Rig : Rig {
    Bank18Rig() : Rig(cart()) {
        m.map_prg(28, 18);
        // prg_r7 holds the same bank number as the mapping above, so the two agree on what is at
        // $A000.
        g_ram[prg_r7] = 18;
        g_ram[camera_screen] = 0x02;
        // The player shares screen 2 with the shooter at $0240 and stands $80 pixels to its right,
        // which makes x the longer axis of the aim.
        player(0x02C0, 0x80);
    }
};

struct ShooterRig : Bank18Rig {
    ShooterRig() {
        // The y of $99 differs from the $70 that run() pushes by default, so a y of $70 afterwards
        // can only come from the pulled byte.
        place(kShooter, 0xE6, 0x0240, 0x99);
        set(obj_flags, 0x83, kShooter);  // state 3: the brick step only tests frame 3
        set(obj_anim, 0x30, kShooter);
        set(obj_anim_frame, 2, kShooter);
        set(obj_anim_timer, 4, kShooter);
        set(obj_work_b, 3, kShooter);
        set(obj_hp, 5, kShooter);
    }
    // The caller's frame: its own return address, then hit attributes, y and sprite
    // flags pushed, and a JMP to $A15D. True when the RTS left through that return.
    bool run(uint8_t hit_attr = 0x8A, uint8_t y = 0x70, uint8_t sprite_flags = 0x91) {
        // Five bytes go on from kTop: the return address $C123, high byte first, then the three
        // fields. The routine must pull sprite flags, y and hit attributes in that reverse order
        // before its RTS takes the address; pulling one byte more or less leaves S away from kTop.
        g_cpu.S = kTop;
        cpu_push(0xC1);
        cpu_push(0x23);
        cpu_push(hit_attr);
        cpu_push(y);
        cpu_push(sprite_flags);
        g_cpu.X = kShooter;
        kit_run(func_815D_b9);
        return g_cpu.S == kTop;
    }
    int shots() const {
        int n = 0;
        // Bit 7 marks a slot in use, so a freed slot that still holds type $8F is not counted.
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == 0x8F;
        return n;
    }
};

TEST(B18ShotSeries, ThePushedFieldsAreRestoredAndTheReturnGoesPastThem) {
    ShooterRig rig;
    ASSERT_TRUE(rig.run(0x8A, 0x70, 0x91));
    EXPECT_EQ(at(obj_hit_attr, kShooter), 0x8A);
    EXPECT_EQ(at(obj_y, kShooter), 0x70);
    EXPECT_EQ(at(obj_sprite_flags, kShooter), 0x91);
    EXPECT_EQ(at(obj_flags, kShooter), 0xC3) << "marked as the boss";
    EXPECT_EQ(g_cpu.X, kShooter);
}

TEST(B18ShotSeries, AtFrameTwoAShotIsAimedAtThePlayer) {
    ShooterRig rig;
    ASSERT_TRUE(rig.run());
    ASSERT_EQ(rig.shots(), 1);
    const int s = 31;
    EXPECT_EQ(at(obj_flags, s), 0x80);
    EXPECT_EQ(at(obj_anim, s), 0x58);
    EXPECT_EQ(at(obj_x, s), 0x40);
    EXPECT_EQ(at(obj_x_screen, s), 0x02);
    EXPECT_EQ(at(obj_y, s), 0x70) << "the restored y";
    EXPECT_EQ(at(obj_hit_attr, s), 0x80);
    EXPECT_EQ(at(obj_dir, s), g_ram[tmp_0c]);
    EXPECT_EQ(at(obj_dir, s) & 0x03, 0x01) << "toward the player on the right";
    // The distance is $80 across and, from the restored y $70 to the player's $80, only $10 down,
    // so x gets the full 4 pixels and y a fraction of that.
    EXPECT_EQ(at(obj_xspeed, s), 0x04) << "the longer axis at full speed";
    EXPECT_EQ(at(obj_xspeed_sub, s), 0x00);
    EXPECT_LT(at(obj_yspeed, s), 0x04);
    EXPECT_EQ(at(obj_work_a, kShooter), 0x14) << "$15, and the pause counts its first frame in the same call";
    EXPECT_EQ(at(obj_work_b, kShooter), 0x02);
    EXPECT_EQ(g_cpu.X, kShooter);
}

TEST(B18ShotSeries, ThePauseCountsDownHoldingFrameZeroAndNoShotComes) {
    struct Case {
        // Both cases start with timer 4: on frame 0 the pause clears it, which holds the frame,
        // while on frame 2 it stays 4.
        uint8_t frame, timer_after;
    } const cases[] = {{0, 0x00}, {2, 0x04}};
    for (const Case& c : cases) {
        ShooterRig rig;
        set(obj_work_a, 3, kShooter);
        set(obj_anim_frame, c.frame, kShooter);
        ASSERT_TRUE(rig.run());
        EXPECT_EQ(rig.shots(), 0);
        EXPECT_EQ(at(obj_work_a, kShooter), 2);
        EXPECT_EQ(at(obj_anim_timer, kShooter), c.timer_after);
    }
}

TEST(B18ShotSeries, NoShotWithoutFrameTwoOrAFreeSlot) {
    {
        ShooterRig rig;
        set(obj_anim_frame, 1, kShooter);
        ASSERT_TRUE(rig.run());
        EXPECT_EQ(rig.shots(), 0);
        EXPECT_EQ(at(obj_work_a, kShooter), 0);
        EXPECT_EQ(at(obj_work_b, kShooter), 3);
    }
    ShooterRig rig;
    // The shooter's own slot is skipped because it is already in use, and writing $80 there would
    // also change its state from 3 to 0.
    for (int s = 16; s < 32; ++s)
        if (s != kShooter) set(obj_flags, 0x80, s);
    ASSERT_TRUE(rig.run());
    // A shot that finds no slot uses up nothing: the pause stays 0 and the count stays 3, so the
    // shooter is still due to fire.
    EXPECT_EQ(at(obj_work_a, kShooter), 0);
    EXPECT_EQ(at(obj_work_b, kShooter), 3);
}

TEST(B18ShotSeries, TheLastShotSetsTheStateFromItsTableAndEndsTheFrame) {
    struct Case {
        // The flags come back without bit 6, unlike the $C3 an ordinary call leaves, because the
        // table byte replaces the whole of obj_flags.
        uint8_t dir, flags;
    } const cases[] = {{0x01, 0x83}, {0x02, 0x84}};
    for (const Case& c : cases) {
        ShooterRig rig;
        set(obj_dir, c.dir, kShooter);
        set(obj_work_b, 1, kShooter);
        set(obj_hp, 0, kShooter);
        // With 0 hit points set above, a call that went on to the hit-point test would raise this
        // flag to $FF; finding it still 0 shows that the frame ended first.
        g_ram[palette_upload_flag] = 0;
        ASSERT_TRUE(rig.run());
        EXPECT_EQ(rig.shots(), 1);
        EXPECT_EQ(at(obj_flags, kShooter), c.flags);
        // The full $1E is still there: this pause does not lose a count in the same call, as the
        // $15 after an ordinary shot does.
        EXPECT_EQ(at(obj_work_a, kShooter), 0x1E);
        EXPECT_EQ(at(obj_work_b, kShooter), 0x00);
        EXPECT_EQ(at(obj_anim_timer, kShooter), 0x00);
        EXPECT_EQ(at(obj_anim_frame, kShooter), 0x00);
        EXPECT_EQ(g_ram[palette_upload_flag], 0x00) << "the frame ended before the hit-point test";
    }
}

TEST(B18ShotSeries, TheBrickStepRunsOnTheShooter) {
    ShooterRig rig;
    set(obj_flags, 0x80, kShooter);  // state 0 of the brick step: flies by its x speed
    set(obj_anim_frame, 1, kShooter);
    set(obj_dir, 0x01, kShooter);
    set(obj_xspeed, 0x03, kShooter);
    ASSERT_TRUE(rig.run());
    // $40 plus the speed of 3; frame 1 keeps a shot from being fired in the same call.
    EXPECT_EQ(at(obj_x, kShooter), 0x43);
    EXPECT_EQ(g_cpu.X, kShooter);
}

TEST(B18ShotSeries, AtZeroHitPointsTheThirdBackgroundPaletteTurnsBlackEveryFrame) {
    ShooterRig rig;
    set(obj_hp, 0, kShooter);
    set(obj_work_a, 9, kShooter);
    for (int frame = 0; frame < 2; ++frame) {
        // Both palette copies and the flag are reset before each call, so the second round passes
        // only if the routine blacks the palette out again and not just once.
        for (int i = 0; i < 0x20; ++i) g_ram[palette_buffer + i] = g_ram[palette_base + i] = 0x21;
        g_ram[palette_upload_flag] = 0;
        ASSERT_TRUE(rig.run());
        for (int i = 0; i < 0x20; ++i) {
            // Entries 8 to 11 are the third group of four; the entries on either side must keep
            // $21.
            const uint8_t want = i >= 8 && i < 12 ? 0x0F : 0x21;
            EXPECT_EQ(g_ram[palette_buffer + i], want) << i;
            EXPECT_EQ(g_ram[palette_base + i], want) << i;
        }
        EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
    }
}

// The column spawner called as its caller does: A = x, Y = table index, tmp_00 = parent,
// tmp_01 = the lowest y.
bool spawn(RoutineFn fn, uint8_t x, uint8_t index, uint8_t y) {
    g_ram[tmp_00] = kParent;
    g_ram[tmp_01] = y;
    g_cpu.S = kTop;
    // $77 is not the parent's slot, so finding X equal to kParent afterwards shows that the
    // routine loads it from tmp_00.
    g_cpu.X = 0x77;
    g_cpu.Y = index;
    g_cpu.A = x;
    return jsr(0x8074, fn) && g_cpu.S == kTop;
}

struct SpawnRig : Bank18Rig {
    SpawnRig() {
        place(kParent, 0xE0, 0x0250, 0x30);
        set(obj_dir, 0x02, kParent);
        set(obj_anim_timer, 3, kParent);
        set(obj_anim_frame, 1, kParent);
        // These markers tell fields the spawner writes from fields it leaves alone: a $99 still in
        // obj_work_b or obj_work_c means the object got no wait or settle x.
        for (int s = 16; s < 32; ++s) {  // what the slots held before
            set(obj_dir, 0x0C, s);
            set(obj_xspeed, 0x07, s);
            set(obj_xspeed_sub, 0x66, s);
            set(obj_work_b, 0x99, s);
            set(obj_work_c, 0x99, s);
        }
    }
};

TEST(B18ColumnSpawner, AStackFromNinetyEightHoldsFiveObjectsSixteenPixelsApart) {
    SpawnRig rig;
    ASSERT_TRUE(spawn(func_82BC_b9, 0x64, 3, 0x98));
    for (int n = 0; n < 5; ++n) {
        // Slots are taken from 31 downward, so object 0, the lowest on the screen, is in slot 31
        // and object 4 in slot 27.
        const int s = 31 - n;
        SCOPED_TRACE(testing::Message() << "object " << n << " in slot " << s);
        EXPECT_EQ(at(obj_flags, s), 0x80);
        EXPECT_EQ(at(obj_type, s), 0xE2);
        EXPECT_EQ(at(obj_anim, s), 0x71);
        EXPECT_EQ(at(obj_anim_timer, s), 0x00);
        EXPECT_EQ(at(obj_anim_frame, s), 0x00);
        EXPECT_EQ(at(obj_hit_attr, s), 0x80);
        EXPECT_EQ(at(obj_sprite_flags, s), 0x90);
        EXPECT_EQ(at(obj_y_screen, s), 0x00);
        EXPECT_EQ(at(obj_yspeed, s), 0x04);
        EXPECT_EQ(at(obj_yspeed_sub, s), 0x00);
        EXPECT_EQ(at(obj_work_a, s), n);
        EXPECT_EQ(at(obj_x, s), 0x64);
        EXPECT_EQ(at(obj_x_screen, s), 0x02);
        // The y values run $98, $88, $78, $68, $58.
        EXPECT_EQ(at(obj_y, s), 0x98 - 0x10 * n);
        EXPECT_EQ(at(obj_work_c, s), n == 0 ? kColumnX[3] : 0x99);
        EXPECT_EQ(at(obj_work_b, s), n == 0 ? kColumnWait[3] : 0x99);
        EXPECT_EQ(at(obj_dir, s), 0x0C) << "kept from the slot";
        EXPECT_EQ(at(obj_xspeed, s), 0x07);
        EXPECT_EQ(at(obj_xspeed_sub, s), 0x66);
    }
    EXPECT_EQ(at(obj_flags, 26), 0x00) << "no sixth object";
    // tmp_01 has already been lowered for a next object: $58 less $10 is $48, the value at which
    // the stack ends.
    EXPECT_EQ(g_ram[tmp_01], 0x48);
    EXPECT_EQ(g_ram[tmp_03], 5);
    EXPECT_EQ(at(obj_work_a, kParent), 0x14);
    EXPECT_EQ(at(obj_work_b, kParent), 1);
    EXPECT_EQ(g_cpu.X, kParent);
}

TEST(B18ColumnSpawner, AStackOffTheSixteenPixelGridEndsOnlyWhenTheSlotsRunOut) {
    SpawnRig rig;
    // From $9C the steps give $8C, $7C and so on and pass $48 without meeting it, so only the ten
    // free slots, 22 to 31, bound the loop.
    for (int s = 16; s < 22; ++s) set(obj_flags, 0x80, s);  // ten slots free
    ASSERT_TRUE(spawn(func_82BC_b9, 0x30, 0, 0x9C));
    for (int s = 22; s < 32; ++s) EXPECT_EQ(at(obj_type, s), 0xE2) << s;
    EXPECT_EQ(at(obj_y, 22), static_cast<uint8_t>(0x9C - 0x10 * 9));
    EXPECT_EQ(g_ram[tmp_03], 10);
    EXPECT_EQ(at(obj_work_b, kParent), 1) << "the parent's count still advances";
    EXPECT_EQ(at(obj_work_a, kParent), 0x14);
}

TEST(B18ColumnSpawner, TheLoopHeadEntryGoesOnWithTheScratchBytesAsLeft) {
    SpawnRig rig;
    g_ram[tmp_02] = 0x50;
    g_ram[tmp_03] = 2;
    g_ram[tmp_04] = 1;
    // $EE in A and Y would show up in the objects if this entry read them; x comes from tmp_02 and
    // the numbering goes on from tmp_03, giving 2 and 3.
    ASSERT_TRUE(spawn(func_82C4_b9, 0xEE, 0xEE, 0x68));
    EXPECT_EQ(at(obj_y, 31), 0x68);
    EXPECT_EQ(at(obj_x, 31), 0x50);
    EXPECT_EQ(at(obj_work_a, 31), 2);
    EXPECT_EQ(at(obj_y, 30), 0x58);
    EXPECT_EQ(at(obj_work_a, 30), 3);
    EXPECT_EQ(at(obj_flags, 29), 0x00) << "the stack ends after the object at y $58";
    EXPECT_EQ(at(obj_work_c, 31), 0x99) << "no object at y $98";
    EXPECT_EQ(at(obj_work_b, kParent), 1);
}

TEST(B18ColumnSpawner, TheFifthStackSendsTheParentToStateTwo) {
    SpawnRig rig;
    set(obj_work_b, 4, kParent);
    ASSERT_TRUE(spawn(func_82BC_b9, 0x64, 0, 0x98));
    EXPECT_EQ(at(obj_dir, kParent), 0x01) << "2 reversed";
    EXPECT_EQ(at(obj_flags, kParent), 0x82);
    EXPECT_EQ(at(obj_x, kParent), 0xC8);
    EXPECT_EQ(at(obj_work_a, kParent), 0xF0);
    // The count goes from 4 to 3 instead of 5, since the state change reloads obj_work_b.
    EXPECT_EQ(at(obj_work_b, kParent), 0x03);
    EXPECT_EQ(at(obj_anim_timer, kParent), 0x00);
    EXPECT_EQ(at(obj_anim_frame, kParent), 0x00);
}

// The settle x and wait go to every object that leaves tmp_01 at $80 or more: in a stack
// from $98 only the one at $98, from $A8 also the head at $A8.
TEST(B18ColumnSpawner, ObjectsThatLeaveTheStartYNegativeGetTheSettleXAndWait) {
    SpawnRig rig;
    // The test is on tmp_01 after the subtraction: $A8 leaves $98 and $98 leaves $88, both $80 or
    // more, but $88 leaves $78, so slot 29 keeps its $99.
    ASSERT_TRUE(spawn(func_82BC_b9, 0x64, 1, 0xA8));
    EXPECT_EQ(at(obj_y, 31), 0xA8);
    EXPECT_EQ(at(obj_work_c, 31), kColumnX[1]);
    EXPECT_EQ(at(obj_y, 30), 0x98);
    EXPECT_EQ(at(obj_work_c, 30), kColumnX[1]);
    EXPECT_EQ(at(obj_work_b, 30), kColumnWait[1]);
    EXPECT_EQ(at(obj_y, 29), 0x88);
    EXPECT_EQ(at(obj_work_c, 29), 0x99);
    EXPECT_EQ(at(obj_flags, 25), 0x00) << "six objects, $A8 to $58";
}

}  // namespace
