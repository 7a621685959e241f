// The walker of bank 28 that stops near the player and drops a child, run through the
// object engine over a synthetic level: the walk with its turn at walls, the trigger below
// 4 px, the direction flipping while animation $23 shows, the child at that animation's
// frame 6 and animation $24 afterwards. The test plays the renderer by writing the frame.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 19;
constexpr uint8_t kType = 0x44;
constexpr uint8_t kChildType = 0x04;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor on row $90 across the screen; a wall at x $C0-$CF on lines $70-$8F.
probe_level::Level level() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    l.at(0, 0xC0, 0x70, 0x10).at(0, 0xC0, 0x80, 0x10);
    return l;
}

struct WalkerRig : Rig {
    // The child's own routine is an RTS, so that its passes run no untranslated code.
    WalkerRig(uint16_t x, uint16_t player_x, uint8_t dir)
        : Rig(bank28_terrain::cart(level(), {{kType, 0x8B58}, {kChildType, 0x8BDD}})) {
        bank28_terrain::select();
        player(player_x, 0x20);
        place(kSlot, kType, x, 0x80);
        set(obj_dir, dir);
        set(obj_xspeed, 1);
        set(obj_anim, 0x22);
    }
};

TEST(StoppingWalker, TriggersOnlyBelowFourPixelsAfterTheFramesWalk) {
    struct Case {
        uint16_t x, player_x;
        uint8_t dir;
        int passes_to_trigger;  // 0: none within 3 passes
    };
    const Case cases[] = {
        {0x40, 0x45, 1, 2},  // 4 px after the first step: not yet; 3 px after the second
        {0x40, 0x44, 1, 1},  // 3 px after the first step
        {0x40, 0x3B, 2, 2},  // the same on the left side
        {0x40, 0x80, 1, 0},
        {0x40, 0x0142, 1, 1},  // 257 px: the distance wraps at 256
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player x " << c.player_x);
        WalkerRig rig(c.x, c.player_x, c.dir);
        int trig = 0;
        for (int n = 1; n <= 3 && !trig; ++n) {
            ASSERT_TRUE(rig.pass());
            if (at(obj_flags) == 0x81) trig = n;
        }
        EXPECT_EQ(trig, c.passes_to_trigger);
        if (trig) {
            EXPECT_EQ(at(obj_anim), 0x23);
            EXPECT_EQ(at(obj_anim_frame), 0);
            int steps = trig;
            EXPECT_EQ(at(obj_x), c.dir == 1 ? c.x + steps : c.x - steps);  // walked first
        }
    }
}

TEST(StoppingWalker, TurnsBackAtAWall) {
    WalkerRig rig(0x00B2, 0x0010, 1);
    for (int n = 0; n < 8; ++n) ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_LT(at(obj_x), 0xB8);
    uint8_t x = at(obj_x);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), x - 1);  // walking back
    EXPECT_EQ(at(obj_flags), 0x80);
}

TEST(StoppingWalker, FlipsWhileAnimation23ShowsAndDropsOneChildAtFrameSix) {
    WalkerRig rig(0x0040, 0x0044, 1);
    ASSERT_TRUE(rig.pass());
    ASSERT_EQ(at(obj_flags), 0x81);
    ASSERT_EQ(at(obj_dir), 1);
    // three frames of animation $23: no walk, obj_dir flips each frame
    uint8_t x = at(obj_x);
    const uint8_t dirs[] = {2, 1, 2};
    for (uint8_t d : dirs) {
        set(obj_anim_frame, 3);
        ASSERT_TRUE(rig.pass());
        EXPECT_EQ(at(obj_dir), d);
        EXPECT_EQ(at(obj_x), x);
        EXPECT_EQ(at(obj_flags, 31), 0);
    }
    // frame 6: flips once more (to 1), then the drop with that direction
    set(obj_anim_frame, 6);
    set(obj_anim_timer, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_anim), 0x24);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_type, 31), kChildType);
    EXPECT_EQ(at(obj_anim, 31), 0x25);
    EXPECT_EQ(at(obj_dir, 31), 1);
    EXPECT_EQ(at(obj_x, 31), x);
    EXPECT_EQ(at(obj_x_screen, 31), 0);
    EXPECT_EQ(at(obj_y, 31), 0x91);
    EXPECT_EQ(at(obj_y_screen, 31), 0);
    EXPECT_EQ(at(obj_hp, 31), 1);
    EXPECT_EQ(at(obj_hit_attr, 31), 0xC0);
    // animation $24 from now on: no more children and no flips; only animation $23 holds
    // the walk, so the walk resumes in the direction the flips left
    for (int n = 0; n < 4; ++n) {
        set(obj_anim_frame, 6);
        ASSERT_TRUE(rig.pass());
    }
    EXPECT_EQ(at(obj_flags, 30), 0);
    EXPECT_EQ(at(obj_anim), 0x24);
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_x), x + 4);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(StoppingWalker, WithNoFreeSlotTheDropIsSkippedButAnimation24Follows) {
    WalkerRig rig(0x0040, 0x0044, 1);
    ASSERT_TRUE(rig.pass());
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            g_ram[obj_flags + s] = 0x80;
            g_ram[obj_type + s] = 0x00;
        }
    }
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8B92));  // state 1 at frame 0: nothing
    EXPECT_EQ(at(obj_anim), 0x23);
    set(obj_anim_frame, 6);
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8B92));
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_anim), 0x24);
    for (int s = 16; s < 32; ++s) {
        if (s != kSlot) {
            EXPECT_EQ(at(obj_type, s), 0x00) << "slot " << s;
        }
    }
}

TEST(StoppingWalker, TheChildsYWrapsWithinTheScreen) {
    WalkerRig rig(0x0040, 0x0044, 1);
    set(obj_y, 0xE0);
    ASSERT_TRUE(rig.call_addr(kSlot, 0x8BA9));
    EXPECT_EQ(g_cpu.Y, 31);
    EXPECT_EQ(at(obj_y, 31), 0xF1);
    EXPECT_EQ(at(obj_y_screen, 31), 0);
}

TEST(StoppingWalker, ACreatorsAnimation23WaitsWithoutWalkingAndStillTriggers) {
    WalkerRig rig(0x0040, 0x0060, 1);
    set(obj_anim, 0x23);
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), 0x40);
    EXPECT_EQ(at(obj_dir), 2);
    EXPECT_EQ(at(obj_flags), 0x80);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_dir), 1);
    g_ram[obj_x] = 0x42;  // the player comes within 2 px
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_anim), 0x23);
    EXPECT_EQ(at(obj_anim_frame), 0);  // restarted by the trigger
    EXPECT_EQ(at(obj_x), 0x40);
}

TEST(StoppingWalker, DirectEntriesReturnWithTheSlot) {
    WalkerRig rig(0x0040, 0x0080, 1);
    for (uint16_t addr : {0x8B58, 0x8B6E, 0x8B73, 0x8B7D, 0x8B92, 0x8BA5, 0x8BA8, 0x8BDD}) {
        SCOPED_TRACE(addr);
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
