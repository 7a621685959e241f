// The vertical oscillator of bank 28 run through the object engine: its set-up from
// swing_period_table by obj_type - $15, legs of P and then 2P frames at 0.75 px/frame, the
// 8-bit doubling and the screen carry of the movers.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 26;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

CartridgeBuilder cart(uint8_t p15, uint8_t p16) {
    CartridgeBuilder c = behaviour_rig::cart({{0x15, 0x8DCB}, {0x16, 0x8DCB}, {0x17, 0x8DCB}});
    c.put(28, 0x8E12, {p15, p16});
    c.put(28, 0x8E14, {0x07});  // the byte after the table: the next routine's code
    return c;
}

// Passes until obj_dir changes (at most `limit`); the number of passes, 0 for none.
int leg(Rig& rig, int limit) {
    uint8_t d = at(obj_dir);
    for (int n = 1; n <= limit; ++n) {
        if (!rig.pass()) return -1;
        if (at(obj_dir) != d) return n;
    }
    return 0;
}

TEST(VerticalOscillator, SetsUpFromItsTypesPeriodAndSwingsAroundItsStart) {
    struct Case {
        uint8_t type, dir;
        int first, later;  // leg lengths
        uint8_t period;
    };
    const Case cases[] = {
        {0x15, 1, 8, 16, 8},     // up first (player to the right at the spawn)
        {0x16, 2, 12, 24, 12},   // down first
        {0x17, 2, 7, 14, 7},     // a third type reads the byte after the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type));
        Rig rig(cart(8, 12));
        rig.player(0x0080, 0x80);
        rig.place(kSlot, c.type, 0x0040, 0x80);
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_yspeed), 0x00);
        EXPECT_EQ(at(obj_yspeed_sub), 0xC0);
        EXPECT_EQ(at(obj_work_b), c.period);
        EXPECT_EQ(at(obj_work_a), c.period - 1);
        EXPECT_EQ(leg(rig, 300), c.first - 1);
        // the first leg: 0.75 x P px away from the start, in the start direction
        int y_turn = at(obj_y);
        int expect = 0x80 + (c.dir == 1 ? -1 : 1) * (c.first * 3 / 4);
        EXPECT_EQ(y_turn, expect);
        EXPECT_EQ(at(obj_work_a), 2 * c.period);
        EXPECT_EQ(leg(rig, 300), c.later);
        EXPECT_EQ(leg(rig, 300), c.later);
        EXPECT_EQ(at(obj_y), y_turn);  // back at the same turning point
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(VerticalOscillator, PeriodsWrapInEightBits) {
    struct Case {
        uint8_t period;
        int first, later;
    };
    const Case cases[] = {{0, 256, 256}, {128, 128, 256}, {0x90, 0x90, 0x20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "P " << int(c.period));
        Rig rig(cart(c.period, 0));
        rig.player(0x0080, 0x80);
        rig.place(kSlot, 0x15, 0x0040, 0x80);
        set(obj_dir, 2);
        set(obj_flags, 0x81);  // set up by hand: the speed 0 keeps it at its line
        set(obj_yspeed, 0);
        set(obj_yspeed_sub, 0);
        set(obj_work_a, c.period);
        set(obj_work_b, c.period);
        EXPECT_EQ(leg(rig, 600), c.first);
        EXPECT_EQ(leg(rig, 600), c.later);
        EXPECT_EQ(leg(rig, 600), c.later);
    }
}

TEST(VerticalOscillator, TheMoversCarryIntoTheScreenByte) {
    Rig rig(cart(8, 8));
    rig.player(0x0080, 0x80);
    rig.place(kSlot, 0x15, 0x0040, 0x02);
    set(obj_dir, 1);  // up from line 2
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(at(obj_y_screen), 0xFF);  // above line 0: screen $FF
    EXPECT_EQ(at(obj_y), 0xEF);
    EXPECT_EQ(at(obj_flags), 0x81);     // the routine never frees it
    rig.place(kSlot, 0x15, 0x0040, 0xEE);
    set(obj_dir, 2);  // down past line $EF
    ASSERT_TRUE(rig.frames(4));
    EXPECT_EQ(at(obj_y_screen), 1);
    EXPECT_EQ(at(obj_y), 0x01);
}

}  // namespace
