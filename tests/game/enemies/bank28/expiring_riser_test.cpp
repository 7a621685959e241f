// The expiring object that rises away: the lifetime count, the blink of its last frames
// (and the animation held on $D8), the change to leaving, and the accelerating rise that
// frees the slot above the screen.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Checks an object that counts down its lifetime in obj_work_a, then rises until it leaves the top
// of the screen. Bit 7 of obj_anim_timer is the blink, so holding the animation by clearing the
// timer also clears the blink, and the blink test must come after the hold. State $80 waits and
// state $81 rises. The second routine is the blink test alone, entered without the countdown.
void func_871E_b14();
void func_873B_b14();

namespace {

constexpr uint8_t kType = 0x44;

struct RiserRig : behaviour_rig::Rig {
    RiserRig() : Rig(behaviour_rig::cart({{kType, 0x871E}})) {
        player(0x0080, 0x80);
        place(24, kType, 0x0060, 0x70);
        g_ram[obj_hit_attr + 24] = 0xC3;
        g_ram[obj_sprite_flags + 24] = 0x83;
        g_ram[obj_anim + 24] = 0x10;
    }
};

TEST(ExpiringRiser, WaitsBlinkingThroughItsLast135Frames) {
    struct Case {
        const char* what;
        uint8_t anim, frame, work_a, timer;
        uint8_t want_timer;
    };
    // The count drops before it is compared with $88: $89 becomes 136 and does not blink, while
    // $88 becomes 135 and does. Animation $D8 has its timer cleared first and can blink only on
    // frame 0, so a timer of $83 ends as $00 on frame 2.
    const Case cases[] = {
        {"136 left: no blink", 0x10, 1, 0x89, 0x03, 0x03},
        {"135 left: blinks", 0x10, 1, 0x88, 0x03, 0x83},
        {"blink set again", 0x10, 1, 0x02, 0x85, 0x85},
        {"$D8 past frame 0: held, no blink", 0xD8, 1, 0x10, 0x03, 0x00},
        {"$D8 blink bit cleared with the hold", 0xD8, 2, 0x10, 0x83, 0x00},
        {"$D8 frame 0: held and blinking", 0xD8, 0, 0x10, 0x03, 0x80},
        {"$D8 frame 0 early: held only", 0xD8, 0, 0x90, 0x83, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RiserRig rig;
        g_ram[obj_anim + 24] = c.anim;
        g_ram[obj_anim_frame + 24] = c.frame;
        g_ram[obj_work_a + 24] = c.work_a;
        g_ram[obj_anim_timer + 24] = c.timer;
        ASSERT_TRUE(rig.call(24, func_871E_b14));
        EXPECT_EQ(g_cpu.X, 24);
        EXPECT_EQ(g_ram[obj_work_a + 24], uint8_t(c.work_a - 1));
        EXPECT_EQ(g_ram[obj_anim_timer + 24], c.want_timer);
        EXPECT_EQ(g_ram[obj_flags + 24], 0x80);
        EXPECT_EQ(g_ram[obj_y + 24], 0x70);
    }
}

TEST(ExpiringRiser, BlinkTestEntryComparesTheFramesLeft) {
    RiserRig rig;
    // $87 is already under the limit, so the blink is set, and the count must stay $87 because
    // this entry does not decrement it.
    g_ram[obj_work_a + 24] = 0x87;
    ASSERT_TRUE(rig.call(24, func_873B_b14));
    EXPECT_EQ(g_ram[obj_anim_timer + 24], 0x80);
    EXPECT_EQ(g_ram[obj_work_a + 24], 0x87);
}

TEST(ExpiringRiser, ZeroLifetimeLasts256FramesThenLeavesWithoutRisingYet) {
    RiserRig rig;
    // The first decrement wraps 0 to $FF, so 255 frames leave 1 and the 256th reaches 0.
    g_ram[obj_work_a + 24] = 0;
    g_ram[obj_anim_timer + 24] = 0x02;
    // A speed other than 0, so that the clearing on the change of state can be seen.
    g_ram[obj_yspeed + 24] = 0x02;
    ASSERT_TRUE(rig.frames(255));
    EXPECT_EQ(g_ram[obj_flags + 24], 0x80);
    EXPECT_EQ(g_ram[obj_work_a + 24], 1);
    EXPECT_EQ(g_ram[obj_anim_timer + 24] & 0x80, 0x80);  // blinking by now
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_flags + 24], 0x81);
    EXPECT_EQ(g_ram[obj_yspeed + 24], 0);
    EXPECT_EQ(g_ram[obj_yspeed_sub + 24], 0);
    EXPECT_EQ(g_ram[obj_hit_attr + 24], 0);
    EXPECT_EQ(g_ram[obj_sprite_flags + 24], 0x80);
    EXPECT_EQ(g_ram[obj_anim + 24], 0x13);
    EXPECT_EQ(g_ram[obj_anim_frame + 24], 4);
    EXPECT_EQ(g_ram[obj_anim_timer + 24], 0x80);  // blink bit kept by the restart
    EXPECT_EQ(g_ram[obj_y + 24], 0x70);
    // Until the animation comes round to frame 2 nothing moves.
    g_ram[obj_anim_frame + 24] = 1;
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(g_ram[obj_y + 24], 0x70);
    EXPECT_EQ(g_ram[obj_yspeed_sub + 24], 0);
}

TEST(ExpiringRiser, RisesFasterEachFrameAndFreesItsSlotAboveTheScreen) {
    RiserRig rig;
    g_ram[obj_flags + 24] = 0x81;
    g_ram[obj_anim + 24] = 0x13;
    g_ram[obj_anim_frame + 24] = 2;
    g_ram[obj_anim_timer + 24] = 0x03;
    g_ram[obj_y + 24] = 0x30;
    g_ram[obj_yspeed + 24] = 0;
    g_ram[obj_yspeed_sub + 24] = 0;
    // Host model: the speed grows by gravity ($55/256) each frame, then y:sub -= speed.
    int pos = 0x30 << 8, speed = 0, frames = 0;
    // From $3000 the summed speeds come to 11560 after 16 frames and 13005 after 17, so the
    // position first goes negative on frame 17.
    while (pos >= 0) {
        speed += 0x55;
        pos -= speed;
        frames += 1;
    }
    // Runs the 16 frames that stay on screen; the pass after the loop is the one that must free
    // the slot.
    for (int f = 1; f < frames; ++f) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(g_ram[obj_flags + 24], 0x81) << "frame " << f;
        EXPECT_EQ(g_ram[obj_anim_timer + 24], 0);
    }
    // The model has already added the speed of the last frame, so one gravity step is taken off:
    // 16 times $55 is $0550.
    EXPECT_EQ(g_ram[obj_yspeed + 24] << 8 | g_ram[obj_yspeed_sub + 24], speed - 0x55);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(g_ram[obj_flags + 24], 0x00);
    // The borrow out of y took the vertical screen byte from 0 to $FF, which marks the object as
    // above the screen.
    EXPECT_EQ(g_ram[obj_y_screen + 24], 0xFF);
}

}  // namespace
