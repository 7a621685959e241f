// Slot-31 launcher step of bank 18 ($A9B5), called at its run address with bank 18 at $A000:
// the 64-frame command tick by the lower split's position, the command left in slot 30, the
// aimed launch while slot 30 is in use and visible, and the lob from the six-entry tables
// while slot 30 is free.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kLauncher = 31;
constexpr int kPartner = 30;
constexpr uint16_t kStep = 0xA9B5;

constexpr behaviour_rig::SlotReader<kLauncher> at;
constexpr behaviour_rig::SlotWriter<kLauncher> set;

// The two six-byte tables lie back to back. Their entries all differ, so the wait or position a
// test reads back tells which index was used.
CartridgeBuilder launcher_cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    c.put(18, 0xADCE, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15});  // launcher_wait_table
    c.put(18, 0xADD4, {0x00, 0x10, 0x20, 0x30, 0x40, 0xF0});  // launcher_offset_table
    return c;
}

// The defaults keep the step quiet: no tick, no launch, slot 30 free. Each test then changes just
// the fields it is about. The $77 in slot 30's obj_work_b is a marker that survives unless a
// command is written over it.
struct LauncherRig : Rig {
    LauncherRig() : Rig(launcher_cart()) {
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        g_ram[camera_screen] = 0x01;
        player(0x0100, 0xA8);
        place(kLauncher, 0xE9, 0x0150, 0x50);
        set(obj_work_b, 0x30);  // no tick unless a test asks for one
        set(obj_work_c, 0x05);  // no launch unless a test asks for one
        set(obj_work_b, 0x77, kPartner);
    }
    // The default $80 makes slot 30 visible. Tests pass $84, with bit 2 set, for a hidden one.
    void partner_in_use(uint8_t sprite_flags = 0x80) {
        place(kPartner, 0xEA, 0x0180, 0x80);
        set(obj_sprite_flags, sprite_flags, kPartner);
        set(obj_work_b, 0x77, kPartner);
    }
    // Splits the position into the nametable (high byte) and the scroll within it (low byte).
    void split(uint16_t position) {
        g_ram[split2_nametable] = static_cast<uint8_t>(position >> 8);
        g_ram[split2_scroll_x] = static_cast<uint8_t>(position);
    }
    bool step(int slot = kLauncher) { return call_addr(slot, kStep); }
};

// A tick acts when the value steps to a multiple of 4, so from 3 or 7; otherwise it is stored as
// (value + 1) & 7. A command left in slot 30 sets the value to 8, which then goes 1, 2, 3 and
// commands again: four ticks, or 256 frames.
TEST(B18Launcher, EverySixtyFourFramesTheCycleValueStepsAndCommandsByTheSplitPosition) {
    struct Case {
        uint8_t value;
        // Both bytes of the position count: $00C0 gives command 0, while $01C0, with the same low
        // byte, gives 4.
        uint16_t position;
        int command;  // -1: none left
    } cases[] = {
        {0x07, 0x00C0, 0}, {0x07, 0x0000, 4}, {0x07, 0x01C0, 4}, {0x07, 0x0140, 4},
        {0x03, 0x0140, 4}, {0x03, 0x00C0, 0}, {0x03, 0x0100, 4}, {0x03, 0x0040, 4},
        {0x00, 0x00C0, -1}, {0x08, 0x00C0, -1}, {0x05, 0x0140, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << int(c.value) << " position " << c.position);
        LauncherRig rig;
        rig.split(c.position);
        set(obj_work_a, c.value);
        set(obj_work_b, 0x01);
        ASSERT_TRUE(rig.step());
        // The counter went from 1 to 0, which is the tick, and was reloaded with 64 in the same
        // frame.
        EXPECT_EQ(at(obj_work_b), 0x40);
        if (c.command < 0) {
            EXPECT_EQ(at(obj_work_a), (c.value + 1) & 7);
            EXPECT_EQ(at(obj_work_b, kPartner), 0x77);
        } else {
            EXPECT_EQ(at(obj_work_a), 0x08);
            EXPECT_EQ(at(obj_work_b, kPartner), c.command);
        }
        EXPECT_EQ(at(obj_flags, kPartner), 0x00) << "the command waits in the free slot";
        EXPECT_EQ(at(obj_work_c), 0x04) << "the lob wait counts down in the same frame";
        EXPECT_EQ(g_cpu.X, kLauncher);
    }
}

// The first step only counts 2 down to 1. The second one ticks with slot 30 occupied, so its
// obj_work_b must stay untouched, and the value becomes 4 instead of the 8 seen when a command is
// left.
TEST(B18Launcher, NoTickBetweenAndNoCommandWhileSlotThirtyIsInUse) {
    LauncherRig rig;
    rig.split(0x0000);
    set(obj_work_a, 0x07);
    set(obj_work_b, 0x02);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_b), 0x01);
    EXPECT_EQ(at(obj_work_a), 0x07);
    rig.partner_in_use();
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_b), 0x40);
    EXPECT_EQ(at(obj_work_a), 0x04) << "the value is set, the command is not left";
    EXPECT_EQ(at(obj_work_b, kPartner), 0x77);
}

TEST(B18Launcher, AimedLaunchWhileSlotThirtyIsVisible) {
    LauncherRig rig;
    rig.partner_in_use();
    set(obj_work_c, 0x00);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(g_cpu.X, kLauncher);
    EXPECT_EQ(at(obj_work_c), 0xB3) << "$B4, then the closing decrement";
    // Slots 31 and 30 are taken, so the search downward finds 29 first.
    const int child = 29;
    EXPECT_EQ(at(obj_flags, child), 0x80);
    EXPECT_EQ(at(obj_type, child), 0xE4);
    EXPECT_EQ(at(obj_anim, child), 0x61);
    EXPECT_EQ(at(obj_hit_attr, child), 0x80);
    EXPECT_EQ(at(obj_sprite_flags, child), 0x90);
    EXPECT_EQ(at(obj_x, child), 0x50);
    EXPECT_EQ(at(obj_x_screen, child), 0x01) << "the camera's screen";
    // The launcher is at $50, but the child starts at $A8, the player's height here. That is why
    // the aimed speed below is purely horizontal.
    EXPECT_EQ(at(obj_y, child), 0xA8);
    EXPECT_EQ(at(obj_work_a, child), 0x00);
    EXPECT_EQ(at(obj_work_b, child), 0x02);
    EXPECT_EQ(at(obj_work_c, child), 0x02);
    EXPECT_EQ(at(obj_xspeed, child), 0x01) << "aimed at 1 px per frame, the player level";
    EXPECT_EQ(at(obj_xspeed_sub, child), 0x00);
    EXPECT_EQ(at(obj_yspeed, child), 0x00);
    // The direction is the one the aiming left in tmp_0c, which still holds it after the step.
    EXPECT_EQ(at(obj_dir, child), g_ram[tmp_0c]);
    EXPECT_EQ(at(obj_dir, child) & 0x03, 0x02) << "toward the player on the left";
    EXPECT_EQ(rig.misses(), 0u);
}

// A hidden partner freezes the wait at 3 instead of letting it run. When the player is too near or
// the table is full, the wait stays at 0, so the launch is tried again on the next frame. $47 is
// too near on both sides, while the $50 of the test above is far enough.
TEST(B18Launcher, AimedLaunchHeldByTheWaitAHiddenPartnerANearPlayerOrAFullTable) {
    struct Case {
        const char* what;
        uint8_t wait, partner_sprite;
        uint16_t player_x;
        bool full;
        uint8_t wait_after;
    } cases[] = {
        {"waiting", 0x03, 0x80, 0x0100, false, 0x02},
        {"partner hidden", 0x03, 0x84, 0x0100, false, 0x03},
        {"partner hidden, no wait", 0x00, 0x84, 0x0100, false, 0x00},
        {"player $47 away", 0x00, 0x80, 0x0109, false, 0x00},
        {"player $47 away on the right", 0x00, 0x80, 0x0197, false, 0x00},
        {"no free slot", 0x00, 0x80, 0x0100, true, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LauncherRig rig;
        // Together with slot 30 this occupies every slot from 16 up to the launcher's own.
        if (c.full)
            for (int s = 16; s < 30; ++s) rig.place(s, 0x60, 0x0020, 0x20);
        rig.partner_in_use(c.partner_sprite);
        rig.player(c.player_x, 0xA8);
        set(obj_work_c, c.wait);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_work_c), c.wait_after);
        for (int s = 16; s < 30; ++s) EXPECT_NE(at(obj_type, s), 0xE4) << s;
    }
}

// The child's x is the launcher's low byte $40 plus the table offset, kept to one byte: $40 + $F0
// = $130 gives $30. Its speed is the distance to the player divided by 36 in 8.8 form: $68 is 104,
// and 104 / 36 = 2.89, or $02E3.
TEST(B18Launcher, LobFromTheNextOfSixPositionsReachingThePlayerInThirtySixFrames) {
    struct Case {
        uint8_t n;
        uint8_t child_x, wait, speed, speed_sub, next;
    } cases[] = {
        {0, 0x40, 0x10, 0x02, 0xE3, 1},  // distance $68: 2.89 px per frame
        {2, 0x60, 0x12, 0x02, 0x00, 3},  // distance $48: 2
        {5, 0x30, 0x15, 0x03, 0x55, 0},  // the offset wraps in the screen: distance $78
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.n));
        LauncherRig rig;
        rig.place(kLauncher, 0xE9, 0x0240, 0x50);  // its own screen is not the camera's
        set(obj_work_b, 0x30);
        set(obj_work_c, 0x00);
        set(obj_work_a, c.n, kPartner);
        rig.player(0x01A8, 0x30);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(g_cpu.X, kLauncher);
        // The lob searches from slot 22 down, not from 30 like the aimed launch.
        const int child = 22;
        EXPECT_EQ(at(obj_flags, child), 0x80);
        EXPECT_EQ(at(obj_type, child), 0xE6);
        EXPECT_EQ(at(obj_anim, child), 0x58);
        EXPECT_EQ(at(obj_hit_attr, child), 0x80);
        EXPECT_EQ(at(obj_yspeed, child), 0x04);
        EXPECT_EQ(at(obj_yspeed_sub, child), 0x00);
        EXPECT_EQ(at(obj_y, child), 0x5C);
        EXPECT_EQ(at(obj_x_screen, child), 0x01);
        EXPECT_EQ(at(obj_x, child), c.child_x);
        EXPECT_EQ(at(obj_dir, child), 0x01) << "faces the player";
        EXPECT_EQ(at(obj_xspeed, child), c.speed);
        EXPECT_EQ(at(obj_xspeed_sub, child), c.speed_sub);
        // The full table value remains: unlike the aimed launch, a lob frame does not also count
        // the new wait down.
        EXPECT_EQ(at(obj_work_c), c.wait);
        // The position index lives in slot 30's obj_work_a even while that slot is free, and goes
        // from 5 back to 0.
        EXPECT_EQ(at(obj_work_a, kPartner), c.next);
        for (int s = 23; s < 31; ++s) EXPECT_EQ(at(obj_flags, s), 0x00) << s;
    }
}

// Slots 23 to 30 are free here and must still not be used. A failed lob changes neither the wait
// nor the index, so the same position is tried again.
TEST(B18Launcher, LobUsesOnlySlotsTwentyTwoDownToSixteen) {
    LauncherRig rig;
    for (int s = 16; s < 23; ++s) rig.place(s, 0x60, 0x0020, 0x20);
    set(obj_work_c, 0x00);
    set(obj_work_a, 0x02, kPartner);
    ASSERT_TRUE(rig.step());
    for (int s = 23; s < 31; ++s) EXPECT_EQ(at(obj_flags, s), 0x00) << s;
    EXPECT_EQ(at(obj_work_c), 0x00);
    EXPECT_EQ(at(obj_work_a, kPartner), 0x02);
    // Frees the lowest slot in the range, the last one the search reaches.
    g_ram[obj_flags + 16] = 0;
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_type, 16), 0xE6);
}

TEST(B18Launcher, LobWaitCountsDownFirstAndALobEndsWithXThirtyOne) {
    LauncherRig rig;
    set(obj_work_c, 0x02);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_c), 0x01);
    EXPECT_EQ(at(obj_flags, 22), 0x00);
    // The same step run from slot 29: the lob still ends with X = 31.
    rig.place(29, 0xE9, 0x0150, 0x50);
    set(obj_work_b, 0x30, 29);
    set(obj_work_c, 0x00, 29);
    ASSERT_TRUE(rig.step(29));
    EXPECT_EQ(g_cpu.X, kLauncher);
    EXPECT_EQ(at(obj_type, 22), 0xE6);
    // The new wait, entry 0 of the table, went to slot 29, the slot the step was called for,
    // although X is 31 on return.
    EXPECT_EQ(at(obj_work_c, 29), 0x10);
}

}  // namespace
