// The ground handler, the step into and out of a walk, the support-object bounce and the
// wait handler, run on a synthetic level with the real object services underneath
// (tests/game/player/ground_rig.h).
#include <gtest/gtest.h>

#include "game/player/internal.h"
#include "tests/game/player/ground_rig.h"

void func_CE36();
void func_CDCC();

namespace {

using namespace ground_rig;

// Left and Right share their values with the direction kept in game_mode: 2 is left, 1 is right.
// The expectations below compare the two directly.
constexpr uint8_t kA = 0x80, kDown = 0x04, kLeft = 0x02, kRight = 0x01;

// The support-object table: animations $D7-$D9 of slot 1 name the bounce with its frame
// test ($CE61), the bounce without it ($CE66) and the merge ($CFE0).
CartridgeBuilder support_table() {
    CartridgeBuilder cart;
    // Three low bytes come first, then the three high bytes, so entry 0 pairs $61 with $CE and
    // entry 2 pairs $E0 with $CF. The entry number is the animation minus $D7.
    cart.put(kFixedBank8k - 1, 0xCDC6, {0x61, 0x66, 0xE0, 0xCE, 0xCE, 0xCF});
    return cart;
}

}  // namespace

TEST(PlayerWalking, PhaseByAnimationAndHeldDirection) {
    struct Case {
        const char* name;
        uint8_t anim, frame, held, mode;
        uint8_t anim_after, mode_after;
        int dx;
    };
    // Animation $0D is the step on either side of the walk $04. Row one starts with mode 2, so a
    // result of 1 proves that Right rewrote the direction. In the row with both held, mode stays 2
    // while x rises by one: the mover looks at bit 0 of the pad, not at the stored direction.
    const Case cases[] = {
        {"standing, Right: the step starts and moves", 0x01, 0, kRight, 2, 0x0D, 1, +1},
        {"standing, Left: the step starts leftward", 0x01, 0, kLeft, 1, 0x0D, 2, -1},
        {"step, first frame: no move yet", 0x0D, 0, kRight, 1, 0x0D, 1, 0},
        {"step, later frame: the walk starts", 0x0D, 1, kRight, 1, 0x04, 1, +1},
        {"walking on", 0x04, 2, kRight, 1, 0x04, 1, +1},
        {"walking, released: the step, one more move", 0x04, 2, 0, 1, 0x0D, 1, +1},
        {"walking, reversed: the step in the old direction", 0x04, 2, kLeft, 1, 0x0D, 1, +1},
        {"walking left, both held: moves by the held bit 0", 0x04, 2, kLeft | kRight, 2, 0x04, 2, +1},
        {"nothing held: stand", 0x07, 0, 0, 1, 0x01, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundRig rig(floor_level());
        g_ram[obj_anim] = c.anim;
        g_ram[obj_anim_frame] = c.frame;
        g_ram[joy1_held] = c.held;
        g_ram[game_mode] = c.mode;
        ASSERT_TRUE(rig.run(func_CE36));
        EXPECT_EQ(g_ram[obj_anim], c.anim_after);
        EXPECT_EQ(g_ram[game_mode], c.mode_after);
        // Only whole pixels are compared. The cast brings the sum with a dx of -1 back to the byte
        // that RAM holds.
        EXPECT_EQ(g_ram[obj_x], static_cast<uint8_t>(kX + c.dx));
        EXPECT_EQ(g_ram[obj_y], kFloorY);
        EXPECT_EQ(g_ram[player_state], 0);
    }
}

TEST(PlayerWalking, ReversingTakesOneStepFrameThenWalksTheOtherWay) {
    GroundRig rig(floor_level());
    g_ram[obj_anim] = 0x04;
    g_ram[obj_anim_frame] = 1;
    g_ram[game_mode] = 1;
    // Left is held against a rightward walk. The first call still moves one pixel right while it
    // changes to the step, and the second turns to mode 2 and takes that pixel back, so x ends at
    // kX.
    g_ram[joy1_held] = kLeft;
    ASSERT_TRUE(rig.run(func_CE36));
    EXPECT_EQ(g_ram[obj_anim], 0x0D);
    EXPECT_EQ(g_ram[obj_x], kX + 1);
    g_ram[obj_anim_frame] = 1;  // the step's first frame has passed
    ASSERT_TRUE(rig.run(func_CE36));
    EXPECT_EQ(g_ram[obj_anim], 0x04);
    EXPECT_EQ(g_ram[game_mode], 2);
    EXPECT_EQ(g_ram[obj_x], kX);
}

TEST(PlayerWalking, StandingWhileShootingKeepsThePose) {
    GroundRig rig(floor_level());
    g_ram[obj_anim] = 0x0E;
    g_ram[obj_anim_frame] = 2;
    g_ram[shoot_timer] = 5;
    ASSERT_TRUE(rig.run(func_CE36));
    EXPECT_EQ(g_ram[obj_anim], 0x0E);
    EXPECT_EQ(g_ram[shoot_timer], 4) << "the pose tick ran";
}

TEST(PlayerWalking, NothingHappensOnAGroundFrameThatReturnsCarryClear) {
    // Landing with the pose up (weapon 3): the vertical step returns carry clear.
    GroundRig rig(floor_level());
    // One pixel above the floor and falling at 2 pixels per frame, the player would end one pixel
    // inside it, so the landing falls within this single call.
    rig.place(0, 0, kX, 0, kFloorY - 1);
    rig.speed(0xFE, 0x00);
    g_ram[player_state] = 1;
    g_ram[shoot_timer] = 5;
    g_ram[weapon] = 3;
    // With Right held, a walk that wrongly ran after the landing would show up in x.
    g_ram[joy1_held] = kRight;
    ASSERT_TRUE(rig.run(func_CE36));
    EXPECT_EQ(g_ram[obj_anim], 0x0E);
    EXPECT_EQ(g_ram[obj_x], kX) << "no walk this frame";
    EXPECT_EQ(g_ram[shoot_timer], 5) << "no pose tick either";
}

TEST(PlayerGroundJump, APressJumpsOrWithDownSlidesAndInTheSlidePostureOnlySlides) {
    struct Case {
        const char* name;
        uint8_t anim, held;
        uint8_t state_after;  // 1 jumped, 2 slid, 0 nothing
    };
    const Case cases[] = {
        {"standing: A jumps", 0x01, 0, 1},
        {"walking: A jumps", 0x04, kRight, 1},
        {"A with Down: a slide", 0x01, kDown, 2},
        {"slide posture: A alone does nothing", 0x10, 0, 0},
        {"slide posture: A with Down slides again", 0x10, kDown, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundRig rig(floor_level());
        g_ram[obj_anim] = c.anim;
        // A goes into the held byte as well as the pressed one, as in a real press; a rise without
        // A held can be cut short, which would spoil the speed check.
        g_ram[joy1_held] = static_cast<uint8_t>(c.held | kA);
        g_ram[joy1_pressed] = kA;
        ASSERT_TRUE(rig.run(func_CE36));
        EXPECT_EQ(g_ram[player_state], c.state_after);
        if (c.state_after == 1) {
            // Speeds are 8.8 fixed point, positive upward: $04A5 is 4 + 165/256, about 4.64 pixels
            // per frame. The y check after it shows that the rise begins in the same call.
            EXPECT_EQ(rig.yspeed(), 0x04A5);
            EXPECT_LT(g_ram[obj_y], kFloorY);
        } else {
            EXPECT_NE(rig.yspeed(), 0x04A5);
        }
        if (c.state_after == 0) {
            EXPECT_EQ(g_ram[obj_anim], 0x10);
        }
    }
}

TEST(PlayerSupportBounce, BouncesOnceOnFrameZeroThenWalksNormally) {
    GroundRig rig(floor_level(), support_table());
    g_ram[platform_slot] = 1;
    g_ram[obj_anim + 1] = 0xD7;
    g_ram[obj_anim_frame + 1] = 0;
    // Bit 0 is set beforehand so that the bounce can be seen to clear it, $41 becoming $40, while
    // bit 6 survives.
    g_ram[obj_sprite_flags + 1] = 0x41;
    g_ram[obj_work_a + 1] = 0;
    ASSERT_TRUE(rig.run(func_CE36));
    EXPECT_EQ(g_ram[obj_anim_frame + 1], 1);
    EXPECT_EQ(g_ram[obj_work_a + 1], 0x3C);
    EXPECT_EQ(g_ram[obj_sprite_flags + 1], 0x40);
    EXPECT_EQ(g_ram[jump_cut_lock], 1) << "A is not held, yet the rise is not cut";
    // About 6.68 pixels per frame, well above the 4.64 of an ordinary jump, so the two launches
    // cannot be confused.
    EXPECT_EQ(rig.yspeed(), 0x06AE);
    EXPECT_EQ(g_ram[player_state], 1);

    // Landing back on it with its frame moved on: an ordinary ground frame.
    rig.stand();
    // Only the player's side is put back. Slot 1 keeps frame 1 from the bounce, and that is what
    // makes the frame test refuse a second one; another bounce would leave 2 there.
    g_ram[player_state] = 0;
    g_ram[jump_cut_lock] = 0;
    g_ram[obj_anim] = 0x11;
    ASSERT_TRUE(rig.run(func_CE36));
    EXPECT_EQ(g_ram[obj_anim], 0x01) << "pose $11 replaced by standing";
    EXPECT_EQ(g_ram[player_state], 0);
    EXPECT_EQ(g_ram[obj_y], kFloorY);
    EXPECT_EQ(g_ram[obj_anim_frame + 1], 1);
}

TEST(PlayerSupportBounce, TheSecondTableEntryBouncesWithoutTheFrameTest) {
    GroundRig rig(floor_level(), support_table());
    g_ram[platform_slot] = 1;
    g_ram[obj_anim + 1] = 0xD8;
    // A frame other than 0 would stop the $D7 entry, so the count going from 4 to 5 shows that $D8
    // skips that test.
    g_ram[obj_anim_frame + 1] = 4;
    ASSERT_TRUE(rig.run(func_CE36));
    EXPECT_EQ(g_ram[obj_anim_frame + 1], 5);
    EXPECT_EQ(g_ram[player_state], 1);
}

TEST(PlayerSupportBounce, BelowTheTableOrOnAnotherSlotNoBounce) {
    // Each pair breaks one condition: $D6 is just under the first table entry, and slot 2 is not
    // the slot that bounces.
    for (auto [slot, anim] : {std::pair<uint8_t, uint8_t>{1, 0xD6}, {2, 0xD7}}) {
        GroundRig rig(floor_level(), support_table());
        g_ram[platform_slot] = slot;
        // The animation is written to slot 1 in both cases. In the second, slot 1 would qualify
        // for a bounce, and only platform_slot pointing elsewhere prevents it.
        g_ram[obj_anim + 1] = anim;
        g_ram[obj_anim_frame + 1] = 0;
        ASSERT_TRUE(rig.run(func_CE36));
        EXPECT_EQ(g_ram[obj_anim_frame + 1], 0);
        EXPECT_EQ(g_ram[player_state], 0);
    }
}

TEST(PlayerWaitState, SequenceHoldsTheAnimationOtherwiseFallAndStand) {
    {
        // The empty level has no floor, so a fall would change y if the sequence did not suppress
        // it.
        GroundRig rig(Level{});
        g_ram[sequence_flag] = 0x80;
        // The timer is cleared from 6 to 0 on the call, which keeps the current animation frame
        // from running out.
        g_ram[obj_anim_timer] = 6;
        ASSERT_TRUE(rig.run(func_CDCC));
        EXPECT_EQ(g_ram[obj_anim_timer], 0);
        EXPECT_EQ(g_ram[obj_y], kFloorY) << "no fall during the sequence";
    }
    {
        GroundRig rig(Level{});
        rig.speed(0xFD, 0x00);
        g_ram[obj_anim] = 7;
        g_ram[shoot_timer] = 4;
        // Right and a fresh A press are both offered so that ignoring them is visible: x stays and
        // y drops by exactly the 3 pixels of speed $FD.
        g_ram[joy1_held] = kRight | kA;
        g_ram[joy1_pressed] = kA;
        ASSERT_TRUE(rig.run(func_CDCC));
        EXPECT_EQ(g_ram[obj_y], kFloorY + 3) << "falls, no jump";
        EXPECT_EQ(g_ram[obj_x], kX) << "no move";
        EXPECT_EQ(g_ram[obj_anim], 7);
        EXPECT_EQ(g_ram[shoot_timer], 4);
    }
    {
        // On solid ground the handler does what it left undone in the air: the shooting pose
        // becomes standing, and the timer is cleared outright instead of ticking from 4 to 3.
        GroundRig rig(floor_level());
        g_ram[obj_anim] = 0x0E;
        g_ram[shoot_timer] = 4;
        ASSERT_TRUE(rig.run(func_CDCC));
        EXPECT_EQ(g_ram[obj_anim], 1);
        EXPECT_EQ(g_ram[shoot_timer], 0);
    }
}

TEST(PlayerMoveByDirection, BitZeroPicksTheMoverAndTheWallStops) {
    Level level = floor_level();
    level.at(0, 0x90, 0x60, 0x10);  // a wall whose left column is the player's x + 8
    GroundRig rig(level);
    // Value 3 has both direction bits set and must act as Right. From x $88 the right probe is at
    // $90, the wall's first column, so x stays and carry is set; value 2 moves left to $87 with
    // carry clear.
    for (auto [a, x_after, carry] : {std::tuple<uint8_t, uint8_t, uint8_t>{0x02, 0x87, 0}, {0x03, 0x88, 1}}) {
        SCOPED_TRACE(static_cast<int>(a));
        // Both rows share one rig, so x is put back against the wall after the leftward move.
        g_ram[obj_x] = 0x88;
        g_cpu.A = a;
        ASSERT_TRUE(rig.run(func_CF3D));
        EXPECT_EQ(g_ram[obj_x], x_after);
        EXPECT_EQ(g_cpu.C, carry) << "carry set: stopped by the wall";
    }
}
