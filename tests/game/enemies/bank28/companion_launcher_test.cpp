// Companion launcher of bank 28: wakes at 117 px, drops to the floor, calls up a type-$24
// companion, plays $39 when the companion arrives, and calls the next one 120 frames later;
// it watches the companion's slot, not the object.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_9B44_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 19;
constexpr uint8_t kType = 0x2E;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor row $90 under x $00-$FF of screen 1: a launcher standing on it has y $80 (set $24
// probes y+16, set $25 is its ceiling).
CartridgeBuilder launcher_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(1, x, 0x90, 0x10);
    return probe_set_terrain::cart(l, {{0x25}, {}, {}}, {{kType, 0x9B44}});
}

struct LauncherRig : Rig {
    explicit LauncherRig(uint16_t player_x) : Rig(launcher_cart()) {
        probe_set_terrain::select();
        player(player_x, 0x80);
        place(kSlot, kType, 0x0180, 0x40);
        set(obj_sprite_flags, 0x84);
        set(obj_anim, 0x38);
    }
    bool step() { return call(kSlot, func_9B44_b14); }
    // Steps until the launcher stands (state 2); the count, 0 when it never does.
    int until_standing(int limit) {
        for (int n = 1; n <= limit; ++n) {
            if (!step()) return -1;
            if ((at(obj_flags) & 0x0F) == 2) return n;
        }
        return 0;
    }
};

TEST(CompanionLauncher, WakesWithinOneHundredSeventeenPixels) {
    for (int d : {0x76, 0x75}) {
        SCOPED_TRACE(d);
        LauncherRig rig(static_cast<uint16_t>(0x0180 - d));
        set(obj_dir, 1);
        ASSERT_TRUE(rig.step());
        if (d == 0x76) {
            EXPECT_EQ(at(obj_flags), 0x80);
            EXPECT_EQ(at(obj_sprite_flags), 0x84) << "still hidden";
            EXPECT_EQ(at(obj_y), 0x40);
        } else {
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_sprite_flags) & 0x04, 0) << "shown on its first active frame";
            EXPECT_NE(at(obj_y) << 8 | at(obj_y_sub), 0x4000) << "falls";
            EXPECT_EQ(at(obj_flags, 31), 0) << "no companion before landing";
        }
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(CompanionLauncher, CallsUpTheFirstCompanionInTheFrameItLands) {
    LauncherRig rig(0x0140);
    set(obj_x_screen, 1);
    ASSERT_GT(rig.until_standing(40), 0);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_work_a), 31);
    EXPECT_EQ(at(obj_work_b), 120);
    EXPECT_EQ(at(obj_work_c), 0);
    EXPECT_EQ(at(obj_flags, 31), 0x80);
    EXPECT_EQ(at(obj_type, 31), 0x24);
    EXPECT_EQ(at(obj_hp, 31), 8);
    EXPECT_EQ(at(obj_hit_attr, 31), 0xCA);
    EXPECT_EQ(at(obj_anim, 31), 0x94);
    EXPECT_EQ(at(obj_x, 31), 0x80);
    EXPECT_EQ(at(obj_x_screen, 31), 1);
    EXPECT_EQ(at(obj_y, 31), 4);
    EXPECT_EQ(at(obj_y_screen, 31), 0);
    EXPECT_EQ(at(obj_work_a, 31), 0x80) << "the line it is to come down to";
    EXPECT_EQ(at(obj_dir, 31), 2);
}

TEST(CompanionLauncher, PlaysThirtyNineWhenTheCompanionArrivesThenCountsToTheNext) {
    LauncherRig rig(0x0140);
    ASSERT_GT(rig.until_standing(40), 0);
    // The companion is 48 px above: not arrived, the count does not run.
    set(obj_y, 0x80 - 0x30, 31);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_anim), 0x38);
    EXPECT_EQ(at(obj_work_b), 120);
    // 47 px (below it counts the same): $39 from its start, arrived.
    set(obj_y, 0x80 + 0x2F, 31);
    set(obj_anim_frame, 3);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_anim), 0x39);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_work_c), 1);
    EXPECT_EQ(at(obj_work_b), 120);
    // The renderer would run $39 on; it wraps to frame 0, timer 0 once played through.
    for (int i = 0; i < 10; ++i) {
        set(obj_anim_timer, 1);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_anim), 0x39);
    }
    set(obj_anim_timer, 0);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_anim), 0x38);
    EXPECT_EQ(at(obj_work_b), 120 - 11);
    // The rest of the count, then the next companion in the next free slot.
    set(obj_y, 0x10, 31);  // gone far away: it is watched no more
    for (int i = 0; i < 120 - 11; ++i) {
        set(obj_anim_timer, 1);
        ASSERT_TRUE(rig.step());
    }
    EXPECT_EQ(at(obj_work_b), 0);
    EXPECT_EQ(at(obj_flags, 30), 0);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_type, 30), 0x24);
    EXPECT_EQ(at(obj_work_a), 30);
    EXPECT_EQ(at(obj_work_b), 120);
    EXPECT_EQ(at(obj_work_c), 0);
}

TEST(CompanionLauncher, WatchesTheSlotTheSearchEndedOnEvenWithNoFreeSlot) {
    LauncherRig rig(0x0140);
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) set(obj_flags, 0x80, s);
    set(obj_type, 0x66, 31);
    set(obj_y, 0x80 + 0x10, 15);  // slot 15: a player-side object near its height
    ASSERT_GT(rig.until_standing(40), 0);
    EXPECT_EQ(at(obj_type, 31), 0x66);
    EXPECT_EQ(at(obj_work_a), 15);
    EXPECT_EQ(at(obj_work_b), 120);
    EXPECT_EQ(at(obj_anim), 0x39) << "slot 15, 16 px below, counts as an arrived companion";
    EXPECT_EQ(at(obj_work_c), 1);
}

TEST(CompanionLauncher, NeverFallsAgainAndFlipsItsSpriteWhenTheHeadingChanges) {
    LauncherRig rig(0x0140);
    ASSERT_GT(rig.until_standing(40), 0);
    set(obj_y, 0x30, 31);
    set(obj_y, 0x50);  // the floor is gone from under it
    set(obj_sprite_flags, 0x80);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_y), 0x50);
    EXPECT_EQ(at(obj_sprite_flags), 0x80) << "heading kept: no flip";
    rig.player(0x01C0, 0x80);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_dir), 1);
    EXPECT_EQ(at(obj_sprite_flags), 0xC0) << "the flip follows the change";
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_sprite_flags), 0xC0);
    EXPECT_EQ(at(obj_y), 0x50);
}

}  // namespace
