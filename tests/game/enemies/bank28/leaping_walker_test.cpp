// The leaping walker of bank 28 run through the object engine over a synthetic level: the
// patrol with its turn at walls, the wind-up below $40 px with obj_dir flipping each frame,
// the leap at frame 2 with its child and attribute swap, the landing that faces the player
// and the 16-frame pause before the 2 px/frame walk. The test plays the renderer by
// writing obj_anim_frame.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 18;
constexpr uint8_t kType = 0x45;
constexpr uint8_t kChildType = 0x09;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
uint16_t x16(int slot = kSlot) {
    return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot));
}

// Floor on row $90 across two screens; a wall at x $60-$6F on lines $70-$8F.
probe_level::Level level() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10).at(1, x, 0x90, 0x10);
    l.at(0, 0x60, 0x70, 0x10).at(0, 0x60, 0x80, 0x10);
    return l;
}

struct LeaperRig : Rig {
    // The child's own routine is the walker's RTS.
    LeaperRig(uint16_t x, uint16_t player_x, uint8_t dir)
        : Rig([] {
              CartridgeBuilder c = bank28_terrain::cart(level(), {{kType, 0x8CD3}, {kChildType, 0x8DC3}});
              c.put(28, 0x8DC4, {0x14, 0x00, 0xEC, 0xFF});  // +20 right, -20 left
              return c;
          }()) {
        bank28_terrain::select();
        player(player_x, 0x30);
        place(kSlot, kType, x, 0x80);  // on the floor
        set(obj_dir, dir);
        set(obj_xspeed, 0);
        set(obj_xspeed_sub, 0x80);
        set(obj_anim, 0x69);
        set(obj_hit_attr, 0x23);  // deflects shots, box 3
    }
};

TEST(LeapingWalker, PatrolsAndTurnsAtAWall) {
    LeaperRig rig(0x0054, 0x0100, 1);  // the player $AC px away
    for (int n = 0; n < 16; ++n) ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_LT(at(obj_x), 0x58);
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_y), 0x80);
}

TEST(LeapingWalker, TheWindUpStartsBelow40PixelsOnly) {
    struct Case {
        uint16_t player_x;
        bool triggers;
    };
    // the walker at x $0100 standing still (x speed 0); the distance is taken after the walk
    const Case cases[] = {{0x0140, false}, {0x013F, true}, {0x00C0, false}, {0x00C1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player x " << c.player_x);
        LeaperRig rig(0x0100, c.player_x, 1);
        set(obj_xspeed_sub, 0);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_flags), c.triggers ? 0x81 : 0x80);
        EXPECT_EQ(at(obj_anim), c.triggers ? 0x6A : 0x69);
    }
}

TEST(LeapingWalker, WindsUpFlippingThenLeapsWithOneChildAndLandsFacingThePlayer) {
    LeaperRig rig(0x0100, 0x0120, 1);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_anim), 0x6A);
    uint16_t x = x16();
    // wind-up frames 0 and 1: no sideways move, obj_dir reversed each frame
    set(obj_anim_frame, 1);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(x16(), x);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 1);
    // frame 2: reversed once more (to 2), then the leap with that direction
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_anim), 0x6B);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_hit_attr), 0x43);  // bits 6 and 5 exchanged
    EXPECT_EQ(at(obj_y), 0x70);         // lifted 16 px
    EXPECT_EQ(at(obj_yspeed), 0x07);
    EXPECT_EQ(at(obj_yspeed_sub), 0x4D);
    EXPECT_EQ(x16(), x);
    // the child, ahead to the left by the second table entry
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_type, 31), kChildType);
    EXPECT_EQ(at(obj_anim, 31), 0x6C);
    EXPECT_EQ(x16(31), x - 20);
    EXPECT_EQ(at(obj_y, 31), 0x70);
    EXPECT_EQ(at(obj_hp, 31), 1);
    EXPECT_EQ(at(obj_hit_attr, 31), 0xC2);
    EXPECT_EQ(at(obj_yspeed, 31), 0x03);
    EXPECT_EQ(at(obj_yspeed_sub, 31), 0x44);
    // in the air: no step 8 until it lands; the leap happens once
    int n = 0;
    while (at(obj_anim) == 0x6B && n < 80) {
        set(obj_anim_frame, 2);
        ASSERT_TRUE(rig.pass());
        ++n;
    }
    ASSERT_EQ(at(obj_anim), 0x6D);
    EXPECT_GT(n, 10);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_flags, 30), 0);  // no second child
    EXPECT_EQ(at(obj_dir), 1);        // facing the player again
    EXPECT_EQ(at(obj_xspeed), 2);
    EXPECT_EQ(at(obj_xspeed_sub), 0);
    EXPECT_EQ(at(obj_work_a), 0x10);
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_hit_attr), 0x43);
    // the pause: 16 frames without a sideways move, then 2 px per frame
    x = x16();
    for (int k = 0; k < 16; ++k) ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16(), x);
    EXPECT_EQ(at(obj_work_a), 0);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16(), x + 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(x16(), x + 4);
    EXPECT_EQ(at(obj_anim), 0x6D);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(LeapingWalker, WithNoFreeSlotTheLandingStepRunsOnTheLeapFrame) {
    LeaperRig rig(0x0100, 0x00E0, 2);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_anim), 0x6A);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            g_ram[obj_flags + s] = 0x80;
            g_ram[obj_type + s] = 0x00;
        }
    }
    // stood on the floor this frame: the leap, no child, and at once $6D with the pause
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8CD3));  // one more wind-up frame (frame 0)
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8CD3));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_anim), 0x6D);
    EXPECT_EQ(at(obj_yspeed), 0x07);  // still lifted by the leap speed
    EXPECT_EQ(at(obj_yspeed_sub), 0x4D);
    EXPECT_EQ(at(obj_y), 0x70);
    EXPECT_EQ(at(obj_xspeed), 2);
    EXPECT_EQ(at(obj_work_a), 0x10);
    EXPECT_EQ(at(obj_work_b), 1);
    EXPECT_EQ(at(obj_dir), 2);  // the player is to the left
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_type, s), 0x00) << "slot " << s;
        }
    }
}

TEST(LeapingWalker, DirectEntriesReturnWithTheSlot) {
    LeaperRig rig(0x0100, 0x0180, 1);
    for (uint16_t addr : {0x8CD3, 0x8CEF, 0x8CFE, 0x8D00, 0x8D03, 0x8D05, 0x8D0D, 0x8D23,
                          0x8D9C, 0x8DC3}) {
        SCOPED_TRACE(addr);
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
