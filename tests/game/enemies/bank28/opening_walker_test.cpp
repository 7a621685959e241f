// Opening walker of bank 28: closed until the player comes within 64 px, the three-way burst
// on animation frame 2 (speeds from its table, children in slot order 31 down), the hold,
// the walk on ground frames and the random rest after closing.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

// Drives the routine at $9783 on slot 20 of a synthetic cartridge and checks the slot fields it
// leaves in RAM. Its state travels in those fields: obj_flags is $80 while closed or opening and
// $81 through the hold and the walk, obj_work_a counts the hold and obj_work_b the walk, so a test
// enters a phase by writing them first. The opening and burst tests call the routine directly; the
// walking tests go through the object engine with a floor underfoot.
void func_9783_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 20;
constexpr uint8_t kType = 0x3A;
// Four different values, so the byte that lands in obj_work_a tells which table index was used.
constexpr uint8_t kRest[4] = {0x11, 0x22, 0x33, 0x44};

// Both accessors default to the walker's slot; a trailing argument picks another slot, as the
// child checks do.
constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 from x $00 to $FF; the object stands at y $80.
CartridgeBuilder walker_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    CartridgeBuilder c = probe_set_terrain::cart(l, {{1}, {1}, {}}, {{kType, 0x9783}});
    // three_way_burst_tables by child 2, 1, 0, then burst_rest_table
    c.put(28, 0x9875, {0x10, 0x11, 0x12, 0x20, 0x21, 0x22, 0x30, 0x31, 0x32, 0x40, 0x41, 0x42});
    // Follows straight on from the twelve burst bytes: $9875 + 12 = $9881.
    c.put(28, 0x9881, {kRest[0], kRest[1], kRest[2], kRest[3]});
    return c;
}

struct WalkerRig : Rig {
    WalkerRig(uint16_t player_x) : Rig(walker_cart()) {
        probe_set_terrain::select();
        player(player_x, 0x80);
        place(kSlot, kType, 0x80, 0x80);
        set(obj_anim, 0x1B);
        set(obj_hit_attr, 0x23);
        set(obj_xspeed, 1);
    }
    bool step() { return call(kSlot, func_9783_b14); }
};

TEST(OpeningWalker, OpensOnlyWhenThePlayerIsWithinSixtyFourPixels) {
    // The two sides of the limit: 65 px stays closed, 64 px already opens.
    for (int d : {0x41, 0x40}) {
        SCOPED_TRACE(d);
        WalkerRig rig(static_cast<uint16_t>(0x80 + d));
        set(obj_anim_timer, 1);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_dir), 1);
        EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0x40);
        if (d == 0x41) {
            EXPECT_EQ(at(obj_anim_timer), 0) << "the closed pose is held";
            EXPECT_EQ(at(obj_hit_attr), 0x23);
        } else {
            EXPECT_EQ(at(obj_anim_timer), 1) << "the animation runs on";
            EXPECT_EQ(at(obj_hit_attr), 0xC3);
        }
        // Any other timer value on frame 0 tests nothing.
        set(obj_anim_timer, 2);
        set(obj_hit_attr, 0x23);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_anim_timer), 2);
        EXPECT_EQ(at(obj_hit_attr), 0x23);
    }
}

TEST(OpeningWalker, BurstsOnFrameTwoWithChildrenFromItsTable) {
    // The player is 128 px away, so the burst depends on the animation frame and not on the
    // distance.
    WalkerRig rig(0x0100);
    set(obj_anim_frame, 2);
    set(obj_anim_timer, 3);
    set(obj_y, 0xFE);
    set(obj_x_screen, 1);
    set(obj_sprite_flags, 0x40, 0);  // slots 0-2 give the children their facing bit
    set(obj_sprite_flags, 0x00, 1);
    set(obj_sprite_flags, 0x40, 2);
    ASSERT_TRUE(rig.step());
    // X must be the walker's slot again, although the children's set-up used it for the child
    // number.
    EXPECT_EQ(g_cpu.X, kSlot);
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_work_b), 19);
    EXPECT_EQ(at(obj_work_a), 60);
    // child i = 2 first, into the highest free slot
    struct Child {
        int slot, i;
    } children[] = {{31, 2}, {30, 1}, {29, 0}};
    // The table holds four groups of three bytes indexed by child number: child 2 takes $12, $22,
    // $32 and $42, giving x speed $2212 and y speed $4232.
    for (const Child& c : children) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(at(obj_flags, c.slot), 0x80);
        EXPECT_EQ(at(obj_type, c.slot), 0x0F);
        EXPECT_EQ(at(obj_anim, c.slot), 0x73);
        EXPECT_EQ(at(obj_hit_attr, c.slot), 0x8B);
        EXPECT_EQ(at(obj_xspeed_sub, c.slot), 0x10 + c.i);
        EXPECT_EQ(at(obj_xspeed, c.slot), 0x20 + c.i);
        EXPECT_EQ(at(obj_yspeed_sub, c.slot), 0x30 + c.i);
        EXPECT_EQ(at(obj_yspeed, c.slot), 0x40 + c.i);
        EXPECT_EQ(at(obj_x, c.slot), 0x80);
        EXPECT_EQ(at(obj_x_screen, c.slot), 1);
        EXPECT_EQ(at(obj_y, c.slot), 0x02) << "y + 4 in 8 bits";
        EXPECT_EQ(at(obj_dir, c.slot), at(obj_dir));
        EXPECT_EQ(at(obj_sprite_flags, c.slot) & 0x40, c.i == 1 ? 0 : 0x40)
            << "the set-up runs with X = the child number";
    }
    EXPECT_EQ(at(obj_flags, 28), 0);
    // The next frame holds: no second burst.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_a), 59);
    EXPECT_EQ(at(obj_anim_timer), 0);
    EXPECT_EQ(at(obj_flags, 28), 0);
}

TEST(OpeningWalker, BurstWithTwoFreeSlotsMakesTheChildrenTwoAndOne) {
    WalkerRig rig(0x0100);
    // Slots 16-29 are occupied, the walker's own included, which leaves only 31 and 30 for
    // children.
    for (int s = 16; s < 30; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_type, 0x55, 29);
    set(obj_anim_frame, 2);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_xspeed_sub, 31), 0x12);
    EXPECT_EQ(at(obj_xspeed_sub, 30), 0x11);
    EXPECT_EQ(at(obj_type, 29), 0x55) << "no third child";
    EXPECT_EQ(at(obj_flags), 0x81) << "the state changes all the same";
    EXPECT_EQ(g_cpu.X, kSlot);
}

TEST(OpeningWalker, WalksNineteenGroundFramesThenClosesForARandomRest) {
    WalkerRig rig(0x00F0);
    set(obj_flags, 0x81);
    set(obj_work_b, 19);
    set(obj_dir, 1);
    set(obj_y, 0x60);  // starts in the air: falls without walking
    int air = 0;
    for (;;) {
        ASSERT_TRUE(rig.pass());
        // Bounds the fall, so a walker that never lands fails the test instead of looping forever.
        ASSERT_LT(++air, 40);
        // Leaves before the airborne checks, because the landing frame already takes a step and
        // uses up one walk count.
        if (at(obj_y) == 0x80 && at(obj_yspeed) == 0xFF) break;
        EXPECT_EQ(at(obj_x), 0x80) << "no sideways move in the air";
        EXPECT_EQ(at(obj_work_b), 19);
    }
    EXPECT_EQ(at(obj_anim), 0x1D);
    EXPECT_EQ(at(obj_x), 0x81) << "the landing frame walks";
    EXPECT_EQ(at(obj_work_b), 18);
    // With the landing frame this makes 19 steps of 1 px, from $80 to $93.
    for (int i = 0; i < 18; ++i) ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_x), 0x80 + 19);
    EXPECT_EQ(at(obj_work_b), 0);
    // A count of 0 does not close the walker by itself; the next pass does, without another step.
    EXPECT_EQ(at(obj_flags), 0x81);
    g_ram[rng_state + 1] = 0x40;
    g_ram[rng_state + 2] = 0x05;
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_flags), 0x80);
    EXPECT_EQ(at(obj_anim), 0x1C);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_hit_attr), 0xA3);
    EXPECT_EQ(g_ram[rng_state + 2], 0x46) << "$40 + $05 + the landing's carry";
    // $46 & 3 = 2, so the rest is the third entry, $33.
    EXPECT_EQ(at(obj_work_a), kRest[0x46 & 3]);
    EXPECT_EQ(at(obj_x), 0x80 + 19);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(OpeningWalker, AWallStopsTheWalkButTheFramesCount) {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    // The block covers x $60-$6F, so its edge is 8 px from the walker at $78 and a single 1 px
    // step left runs into it.
    l.at(0, 0x60, 0x80, 0x10);  // a wall to the walker's left
    Rig rig(probe_set_terrain::cart(l, {{1}, {1}, {}}, {{kType, 0x9783}}));
    probe_set_terrain::select();
    rig.player(0x0010, 0x80);
    rig.place(kSlot, kType, 0x78, 0x80);
    set(obj_flags, 0x81);
    set(obj_work_b, 10);
    set(obj_dir, 2);
    set(obj_xspeed, 1);
    // Ten passes bring the count just to 0; closing would come one pass later and read the rest
    // table, which this cartridge is not given.
    ASSERT_TRUE(rig.frames(10));
    EXPECT_EQ(at(obj_x), 0x78) << "pushed back out of the wall every frame";
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0) << "faces left";
}

}  // namespace
