// The drop-then-loop flier run through the object engine: hidden until the player is within
// 100 px, the random drop, the seven-leg course from bank 28's velocity pairs, the sink
// (half a pixel down per call, the state stepped back every 16 calls) and the mirrored
// course after it.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

void func_B6BC_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;

constexpr uint8_t kType = 0x4B;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
// 16-bit x and y with their fractions, as 8.8 values.
uint32_t x88() { return static_cast<uint32_t>(at(obj_x_screen) << 16 | at(obj_x) << 8 | at(obj_x_sub)); }
uint32_t y88() { return static_cast<uint32_t>(at(obj_y_screen) << 16 | at(obj_y) << 8 | at(obj_y_sub)); }

// Drop times 3, 5, 8, 2; the course uses velocity entries 0, 1, 2, 3, 0, 1, 2:
// entry 0: y +1.0, x 1.0; 1: y -1.0, x -2.0; 2: y +0.5, x 0.5; 3: y 0, x -0.25.
CartridgeBuilder flier_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xB5CC}});
    c.put(29, 0xB6D6, {0, 1, 2, 3, 0, 1, 2});
    c.put(29, 0xB6E4, {3, 5, 8, 2});
    c.put(28, 0x8F4A, {0x00, 0x01, 0x00, 0xFF, 0x80, 0x00, 0x00, 0x00});
    c.put(28, 0x8F6A, {0x00, 0x01, 0x00, 0xFE, 0x80, 0x00, 0xC0, 0xFF});
    return c;
}

struct FlierRig : Rig {
    explicit FlierRig(uint16_t player_x = 0x00A0) : Rig(flier_cart()) {
        player(player_x, 0x80);
        place(kSlot, kType, 0x0080, 0x20);
        set(obj_sprite_flags, 0x84);  // spawned hidden
    }
};

TEST(DropLoopFlier, WakesWithinOneHundredPixelsWithARandomDropTime) {
    struct Case {
        uint16_t player_x;
        uint8_t rng0, rng1, sprite_flags;
        bool wakes;
        uint8_t drop_time, rng1_out, sprite_flags_out;
    };
    const Case cases[] = {
        {0x00E4, 0x10, 0x21, 0x84, false, 0, 0x21, 0x84},  // $64 px: stays hidden
        {0x00E3, 0x10, 0x21, 0x84, true, 5, 0x31, 0x80},   // $63 px: (0x10 + 0x21) & 3 = 1
        {0x001D, 0xFF, 0x03, 0x84, true, 8, 0x02, 0x80},   // $63 px to the left; index 2
        {0x00A0, 0x01, 0x02, 0x80, true, 2, 0x03, 0x84},   // spawned shown: the toggle hides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player x " << c.player_x);
        FlierRig rig(c.player_x);
        set(obj_sprite_flags, c.sprite_flags);
        g_ram[rng_state] = c.rng0;
        g_ram[rng_state + 1] = c.rng1;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_yspeed), 0x03);
        EXPECT_EQ(at(obj_yspeed_sub), 0x00);
        EXPECT_EQ(at(obj_flags), c.wakes ? 0x81 : 0x80);
        EXPECT_EQ(at(obj_work_c), c.drop_time);
        EXPECT_EQ(g_ram[rng_state + 1], c.rng1_out);
        EXPECT_EQ(g_ram[rng_state], c.rng0);
        EXPECT_EQ(at(obj_sprite_flags), c.sprite_flags_out);
        EXPECT_EQ(at(obj_y), 0x20);
    }
}

TEST(DropLoopFlier, DropsFliesTheCourseSinksAndFliesItMirrored) {
    FlierRig rig;
    g_ram[rng_state] = 0;
    g_ram[rng_state + 1] = 0;  // drop time 3
    struct Point {
        int pass;
        uint32_t x, y;
        uint8_t flags, dir;
    };
    // Positions in 8.8 after the given pass (the wake is pass 1).
    const Point points[] = {
        {1, 0x008000, 0x2000, 0x81, 1},
        {4, 0x008000, 0x2900, 0x81, 1},   // three frames of 3 px down
        {5, 0x008000, 0x2900, 0x81, 1},   // the frame that sets the animation
        {10, 0x008500, 0x2E00, 0x81, 1},  // leg 0: +1.0, +1.0
        {15, 0x008F00, 0x2900, 0x81, 1},  // leg 1: x -2.0 made +2.0
        {20, 0x009180, 0x2B80, 0x81, 1},  // leg 2
        {25, 0x0092C0, 0x2B80, 0x81, 1},  // leg 3: x -0.25 made +0.25
        {30, 0x0097C0, 0x3080, 0x81, 1},  // leg 4
        {35, 0x00A1C0, 0x2B80, 0x81, 1},  // leg 5
        {36, 0x00A140, 0x2C00, 0x82, 2},  // leg 6 set, reversed and sinking from the next frame
        {51, 0x00A140, 0x3380, 0x82, 2},  // 15 frames of 0.5 px down
        {52, 0x00A140, 0x3400, 0x81, 2},  // the 16th steps the state back
        {56, 0x009F40, 0x3600, 0x81, 2},  // the last leg's 4 frames left, at the sink's y speed
        {57, 0x009E40, 0x3700, 0x81, 2},  // leg 0 again, now leftward
    };
    int pass = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "pass " << p.pass);
        while (pass < p.pass) {
            ASSERT_TRUE(rig.pass());
            ++pass;
        }
        EXPECT_EQ(x88(), p.x);
        EXPECT_EQ(y88(), p.y);
        EXPECT_EQ(at(obj_flags), p.flags);
        EXPECT_EQ(at(obj_dir), p.dir);
        if (p.pass == 5) {
            EXPECT_EQ(at(obj_anim), 0x4D);
            EXPECT_EQ(at(obj_work_d), 1);
            EXPECT_EQ(at(obj_work_c), 0x10);
        }
    }
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(DropLoopFlier, HoldsFrameThreeFromFrameTwoOn) {
    struct Case {
        uint8_t frame, timer, frame_out, timer_out;
    };
    const Case cases[] = {{1, 5, 1, 5}, {2, 5, 3, 0}, {4, 0x85, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << int(c.frame));
        FlierRig rig;
        set(obj_flags, 0x81);
        set(obj_work_d, 1);
        set(obj_work_a, 3);
        set(obj_anim_frame, c.frame);
        set(obj_anim_timer, c.timer);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_anim_frame), c.frame_out);
        EXPECT_EQ(at(obj_anim_timer), c.timer_out);
    }
}

TEST(DropLoopFlier, CourseYAddsDoNotCarryIntoTheScreenByte) {
    FlierRig rig;
    set(obj_flags, 0x81);
    set(obj_work_d, 1);
    set(obj_y, 0xEE);
    ASSERT_TRUE(rig.frames(5));  // leg 0: +1.0 per frame
    EXPECT_EQ(at(obj_y), 0xF3);
    EXPECT_EQ(at(obj_y_screen), 0);
    set(obj_y, 0x02);
    ASSERT_TRUE(rig.frames(4));  // leg 1: -1.0 per frame, no borrow either
    EXPECT_EQ(at(obj_y), 0xFE);
    EXPECT_EQ(at(obj_y_screen), 0);
}

TEST(SlowSink, StepsTheStateBackEverySixteenCallsAtHalfAPixel) {
    struct Case {
        uint8_t work_c;
        int calls_to_first_step;
    };
    const Case cases[] = {{2, 2}, {1, 1}, {0x10, 16}, {0, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_work_c " << int(c.work_c));
        Rig rig(behaviour_rig::cart());
        rig.player(0x0100, 0x80);
        rig.place(kSlot, 0x4A, 0x0080, 0x10);
        set(obj_flags, 0x82);
        set(obj_work_c, c.work_c);
        int calls = 0;
        while (at(obj_flags) == 0x82 && calls < 300) {
            ASSERT_TRUE(rig.call(kSlot, func_B6BC_b14));
            ++calls;
        }
        EXPECT_EQ(calls, c.calls_to_first_step);
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_work_c), 0x10);
        EXPECT_EQ(at(obj_yspeed), 0x00);
        EXPECT_EQ(at(obj_yspeed_sub), 0x80);
        EXPECT_EQ(at(obj_y), 0x10 + calls / 2);  // half a pixel per call
        EXPECT_EQ(at(obj_y_sub), calls % 2 ? 0x80 : 0x00);
        // the next step back comes 16 calls later
        for (int i = 0; i < 15; ++i) ASSERT_TRUE(rig.call(kSlot, func_B6BC_b14));
        EXPECT_EQ(at(obj_flags), 0x81);
        ASSERT_TRUE(rig.call(kSlot, func_B6BC_b14));
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

}  // namespace
