// The pad-steered flyer: its phases held in the animation, the acceleration that stops at
// a whole speed of 3, the bob, steering by pad 1 and the free slot off the screen.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_8947_b14();

namespace {

constexpr uint8_t kType = 0x4C;

struct FlyerRig : behaviour_rig::Rig {
    FlyerRig() : Rig(behaviour_rig::cart({{kType, 0x8947}})) {
        player(0x0020, 0x80);
        place(18, kType, 0x0040, 0x80);
        g_ram[obj_dir + 18] = 1;
        g_ram[obj_anim + 18] = 0xAF;
        g_ram[obj_xspeed + 18] = 3;
        g_ram[obj_yspeed + 18] = 2;
        g_ram[obj_yspeed_sub + 18] = 0;
        g_ram[frame_counter] = 1;
        g_ram[joy1_held] = 0;
    }
};

TEST(PadSteeredFlyer, WaitsThenOpensThenFlies) {
    struct Case {
        uint8_t anim, frame, timer;
        uint8_t want_anim, want_frame;
        bool moves;
    };
    const Case cases[] = {
        {0xAC, 2, 0x00, 0x71, 2, false},  // opening written straight in: frame kept
        {0xAE, 2, 0x00, 0x71, 2, false},
        {0xAC, 2, 0x01, 0xAC, 2, false},
        {0xAE, 0, 0x80, 0xAE, 0, false},  // the blink bit counts: not 0
        {0x71, 3, 0x00, 0x71, 3, false},
        {0x71, 4, 0x02, 0xAF, 0, true},   // frame 4: flying at once
        {0x30, 4, 0x02, 0x30, 4, true},   // any other animation flies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.anim) << " frame " << int(c.frame));
        FlyerRig rig;
        g_ram[obj_anim + 18] = c.anim;
        g_ram[obj_anim_frame + 18] = c.frame;
        g_ram[obj_anim_timer + 18] = c.timer;
        g_ram[obj_xspeed + 18] = 1;
        ASSERT_TRUE(rig.call(18, func_8947_b14));
        EXPECT_EQ(g_cpu.X, 18);
        EXPECT_EQ(g_ram[obj_anim + 18], c.want_anim);
        EXPECT_EQ(g_ram[obj_anim_frame + 18], c.want_frame);
        EXPECT_EQ(g_ram[obj_x + 18], c.moves ? 0x41 : 0x40);
        EXPECT_EQ(g_ram[obj_xspeed_sub + 18], c.moves ? 0x20 : 0x00);
        EXPECT_EQ(g_ram[obj_y + 18], c.moves ? 0x81 : 0x80);  // odd frame: bob down
    }
}

TEST(PadSteeredFlyer, AcceleratesToExactlyThreeIn24Frames) {
    FlyerRig rig;
    g_ram[obj_xspeed + 18] = 0;
    g_ram[obj_xspeed_sub + 18] = 0;
    ASSERT_TRUE(rig.frames(23));
    EXPECT_EQ(g_ram[obj_xspeed + 18] << 8 | g_ram[obj_xspeed_sub + 18], 0x02E0);
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(g_ram[obj_xspeed + 18] << 8 | g_ram[obj_xspeed_sub + 18], 0x0300);
    ASSERT_TRUE(rig.frames(6));
    EXPECT_EQ(g_ram[obj_xspeed + 18] << 8 | g_ram[obj_xspeed_sub + 18], 0x0300);
    // 32 * (1 + ... + 24) + 6 * $300 sub-pixels travelled.
    EXPECT_EQ(g_ram[obj_x + 18] << 8 | g_ram[obj_x_sub + 18], 0x4000 + 32 * 300 + 6 * 0x300);
    // A fraction picked up on the way stays once the whole speed is 3.
    g_ram[obj_xspeed + 18] = 2;
    g_ram[obj_xspeed_sub + 18] = 0xF0;
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(g_ram[obj_xspeed + 18] << 8 | g_ram[obj_xspeed_sub + 18], 0x0310);
}

TEST(PadSteeredFlyer, BobsAndSteersWithThePad) {
    struct Case {
        uint8_t pad, frame_counter, y;
        uint8_t want_y, want_flags;
    };
    const Case cases[] = {
        {0x00, 0x01, 0x80, 0x81, 0x80}, {0x00, 0x02, 0x80, 0x7F, 0x80},
        {0x00, 0x02, 0x00, 0xFF, 0x80},  // the bob wraps the pixel alone: not freed
        {0x08, 0x01, 0x80, 0x7F, 0x80},  // Up: bob +1 then up 2
        {0x04, 0x01, 0x80, 0x83, 0x80},  // Down
        {0x0C, 0x01, 0x80, 0x7F, 0x80},  // both: up
        {0x08, 0x02, 0x01, 0xEE, 0x00},  // up off the top: freed
        {0x04, 0x01, 0xED, 0x00, 0x00},  // down off the bottom: freed
        {0x03, 0x01, 0x80, 0x81, 0x80},  // Left/Right do nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pad " << int(c.pad) << " y " << int(c.y));
        FlyerRig rig;
        g_ram[joy1_held] = c.pad;
        g_ram[frame_counter] = c.frame_counter;
        g_ram[obj_y + 18] = c.y;
        g_ram[obj_dir + 18] = 2;
        ASSERT_TRUE(rig.call(18, func_8947_b14));
        EXPECT_EQ(g_ram[obj_x + 18], 0x3D);  // left at 3 px
        EXPECT_EQ(g_ram[obj_y + 18], c.want_y);
        EXPECT_EQ(g_ram[obj_flags + 18], c.want_flags);
    }
}

}  // namespace
