// The aiming flyer, rising object and swaying faller of bank 4 through the object engine
// (types $A1-$A3 at entries $A00C, $A00F, $A012): the flyer's single aim from $18 px on
// (not at $17) at the player's column and its own height plus a random table entry, the
// stir of rng_state[0] with the compare's carry only when it aims, the player's y put back;
// the riser held on its first frame and freed once obj_y is below 4, also across the top
// of the screen; the faller's turn every 15 frames counting its start frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kFlyer = 0xA1, kRiser = 0xA2, kFaller = 0xA3;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// aim_y_offset_table: entry r is $E0 (32 px up) for r = 5, $20 (32 px down) for r = 6, 0
// elsewhere.
CartridgeBuilder movers_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kFlyer, 0xA00C}, {kRiser, 0xA00F}, {kFaller, 0xA012}});
    std::vector<uint8_t> aim(16, 0x00);
    aim[5] = 0xE0;
    aim[6] = 0x20;
    c.put(4, 0xA1A4, aim);
    return c;
}

struct MoverRig : Rig {
    MoverRig() : Rig(movers_cart()) {
        m.map_prg(28, 4);
        g_ram[prg_r7] = 4;
        player(0x00C0, 0x80);
    }
};

TEST(B04AimingFlyer, AimsOnceFrom18PixelsOnAtThePlayersColumnWithARandomSlant) {
    struct Case {
        uint16_t flyer_x;
        uint8_t e4, e5;  // rng_state[0] + rng_state[1] + the compare's carry: index in bits 0-3
        bool aims;
        uint8_t dir, xspeed, yspeed;
        int dx, dy;  // per frame, from the first frame on
    };
    const Case cases[] = {
        {0x0040, 0x02, 0x02, true, 0x09, 8, 2, 8, -2},  // dx $80, 32 px up: 8 : 2
        {0x0040, 0x03, 0x02, true, 0x05, 8, 2, 8, 2},   // 32 px down
        {0x00A8, 0x02, 0x02, true, 0x09, 6, 8, 6, -8},  // dx $18 (aims): y is the longer axis
        {0x00A9, 0x02, 0x02, false, 0x01, 3, 0, 3, 0},  // dx $17: its creation speed, sideways
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flyer x $" << std::hex << c.flyer_x << " e4 " << int(c.e4));
        MoverRig rig;
        rig.place(kSlot, kFlyer, c.flyer_x, 0x80);
        set(obj_xspeed, 3);
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 1] = c.e5;
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_work_c), c.aims ? 1 : 0);
        EXPECT_EQ(g_ram[rng_state], c.aims ? static_cast<uint8_t>(c.e4 + c.e5 + 1) : c.e4);
        EXPECT_EQ(g_ram[obj_y], 0x80);  // the player's height put back
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(at(obj_xspeed), c.xspeed);
        EXPECT_EQ(at(obj_xspeed_sub), 0);
        if (c.aims) {
            EXPECT_EQ(at(obj_yspeed), c.yspeed);
            EXPECT_EQ(at(obj_yspeed_sub), 0);
        }
        for (int f = 1; f <= 3; ++f) {
            if (f > 1) {
                ASSERT_TRUE(rig.pass());
            }
            const int x = (c.flyer_x & 0xFF) + f * c.dx;
            EXPECT_EQ(at(obj_x), static_cast<uint8_t>(x)) << "frame " << f;
            EXPECT_EQ(at(obj_y), static_cast<uint8_t>(0x80 + f * c.dy)) << "frame " << f;
        }
        // The aim is never renewed and the stir happens on the first frame only.
        EXPECT_EQ(at(obj_dir), c.dir);
        EXPECT_EQ(g_ram[rng_state], c.aims ? static_cast<uint8_t>(c.e4 + c.e5 + 1) : c.e4);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04AimingFlyer, WithoutAnAimItMovesLeftAlongObjDir) {
    MoverRig rig;
    rig.place(kSlot, kFlyer, 0x00D0, 0x40);  // $10 right of the player
    set(obj_xspeed, 2);
    set(obj_xspeed_sub, 0x80);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_x), 0xCB);
    EXPECT_EQ(at(obj_y), 0x40);
}

TEST(B04RisingObject, RisesOnItsFirstFrameAndIsFreedOnceObjYIsBelow4) {
    struct Case {
        uint8_t y, speed;
        int freed_on;  // the pass that frees it
    };
    const Case cases[] = {
        {0x0A, 3, 3},   // $07, $04 (kept), $01
        {0x07, 3, 2},
        {0x02, 5, 48},  // crosses the top to $ED on the screen above, then climbs down to $02
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << int(c.y) << " speed " << int(c.speed));
        MoverRig rig;
        rig.place(kSlot, kRiser, 0x0080, c.y);
        set(obj_yspeed, c.speed);
        set(obj_yspeed_sub, 0);
        int freed = 0;
        for (int f = 1; f <= 60 && !freed; ++f) {
            set(obj_anim_frame, 3);
            set(obj_anim_timer, 0x85);
            ASSERT_TRUE(rig.pass());
            EXPECT_EQ(at(obj_anim_frame), 0);
            EXPECT_EQ(at(obj_anim_timer), 0);
            if (f == 1 && c.y < c.speed) {
                EXPECT_EQ(at(obj_y), 0xED);
                EXPECT_EQ(at(obj_y_screen), 0xFF);
            }
            if (!(at(obj_flags) & 0x80)) {
                freed = f;
                EXPECT_LT(at(obj_y), 4);
            } else {
                EXPECT_GE(at(obj_y), 4);
            }
        }
        EXPECT_EQ(freed, c.freed_on);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04SwayingFaller, SinksAndTurnsEvery15FramesCountingItsStartFrame) {
    MoverRig rig;
    rig.place(kSlot, kFaller, 0x0040, 0x20);
    set(obj_dir, 1);
    set(obj_xspeed, 2);
    set(obj_yspeed, 1);
    set(obj_yspeed_sub, 0);
    int x = 0x40;
    for (int f = 1; f <= 31; ++f) {
        const uint8_t dir = at(obj_dir);
        ASSERT_TRUE(rig.pass());
        x += dir == 1 ? 2 : -2;
        EXPECT_EQ(at(obj_x), x) << "frame " << f;
        EXPECT_EQ(at(obj_y), 0x20 + f) << "frame " << f;
        const uint8_t want = f < 15 ? 1 : f < 30 ? 2 : 1;
        EXPECT_EQ(at(obj_dir), want) << "frame " << f;
        if (f == 1) {
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_work_a), 0x0E);
        }
    }
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
