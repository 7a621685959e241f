// Dive bomber of bank 28: the wait at 96 px, the take-off on frame 5, the climb to 73 px from
// the player's height, the crossing and its three-child drop, the hover, the sink and the
// flight off.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Drives one enemy routine of bank 28 through its states and checks the object bytes after each
// call. The low bits of obj_flags carry the state, $80 to $83, and most tests write that byte
// directly to begin in the middle of the sequence. The early tests call the routine alone through
// step(), while the last one runs rig.pass() and rig.frames(). Object bytes are read and written
// through at and set, which take no rig, so a test must build its rig before it writes any
// starting values.
void func_99C3_b14();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 21;
constexpr uint8_t kType = 0x4B;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;
// Joins the screen byte and the pixel byte, so a step over a screen edge compares correctly: $0100
// less 3 is $00FD.
uint16_t x_of(int slot = kSlot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

// The table holds five groups of three bytes, and child i reads byte i of each group. Child 2
// therefore gets x speed $22:12, y speed $42:32 and direction $09. Every byte is different, so a
// mixed-up index or group shows in the checks.
CartridgeBuilder bomber_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0x99C3}});
    // drop_child_tables by child 2, 1, 0: x fraction, x whole, y fraction, y whole, obj_dir
    c.put(28, 0x9AAC, {0x10, 0x11, 0x12, 0x20, 0x21, 0x22, 0x30, 0x31, 0x32, 0x40, 0x41, 0x42,
                       0x05, 0x06, 0x09});
    return c;
}

struct BomberRig : Rig {
    BomberRig(uint16_t player_x, uint8_t player_y, uint16_t x, uint8_t y) : Rig(bomber_cart()) {
        player(player_x, player_y);
        place(kSlot, kType, x, y);
        set(obj_anim, 0x1E);
        set(obj_xspeed, 3);
    }
    bool step() { return call(kSlot, func_99C3_b14); }
};

TEST(DiveBomber, WaitsOnItsFirstFrameUntilThePlayerIsWithinNinetySixPixels) {
    // $61 is 97 px, one too far, and $60 is the first distance that wakes it. Waiting clears the
    // timer, which holds frame 0; waking moves to frame 1, leaves the timer at 4 and sets the hit
    // attributes.
    for (int d : {0x61, 0x60}) {
        SCOPED_TRACE(d);
        BomberRig rig(static_cast<uint16_t>(0x0100 + d), 0x90, 0x0100, 0x80);
        set(obj_anim_timer, 4);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_dir), 1);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_anim_timer), d == 0x61 ? 0 : 4);
        EXPECT_EQ(at(obj_anim_frame), d == 0x61 ? 0 : 1);
        EXPECT_EQ(at(obj_hit_attr), d == 0x61 ? 0x00 : 0xC3);
        EXPECT_EQ(at(obj_y), 0x80);
    }
}

TEST(DiveBomber, TakesOffOnFrameFiveAndClimbsToSeventyThreePixelsFromThePlayer) {
    BomberRig rig(0x0120, 0x90, 0x0100, 0x80);
    set(obj_anim_frame, 4);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_anim), 0x1E) << "take-off frames play";
    set(obj_anim_frame, 5);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_anim), 0x1F);
    EXPECT_EQ(at(obj_anim_frame), 0);
    EXPECT_EQ(at(obj_yspeed), 2);
    EXPECT_EQ(at(obj_yspeed_sub), 0);
    // The take-off call only sets the speed; the first climb step comes on the next call.
    EXPECT_EQ(at(obj_y), 0x80);
    // Starting 16 px above the player: climbs 2 px a frame until 73 px or more apart.
    int frames = 0;
    while (at(obj_flags) == 0x80 && frames < 60) {
        ASSERT_TRUE(rig.step());
        ++frames;
    }
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_y), 0x90 - 0x4A) << "stops at the first even step at 73 or more";
    // The gap starts at 16 px and grows by 2, so it passes 72 and stops at 74 ($4A). That is 58 px
    // in 29 moving calls, plus one call that finds the gap wide enough and changes state without
    // moving.
    EXPECT_EQ(frames, (0x80 - (0x90 - 0x4A)) / 2 + 1);

    // Starting below the player by less than 73 px it climbs toward and past the player.
    BomberRig below(0x0120, 0x80, 0x0100, 0xA0);
    set(obj_anim, 0x1F);
    set(obj_yspeed, 2);
    set(obj_yspeed_sub, 0);
    frames = 0;
    while (at(obj_flags) == 0x80 && frames < 100) {
        ASSERT_TRUE(below.step());
        ++frames;
    }
    EXPECT_EQ(at(obj_flags), 0x81);
    // The gap is measured in both directions: 32 px below the player it shrinks to 0, then grows
    // to 74 above. The climb from $A0 to $36 takes 53 steps, well inside the limit of 100.
    EXPECT_EQ(at(obj_y), 0x80 - 0x4A);
}

TEST(DiveBomber, CrossesUntilThePlayerIsBehindThenDropsThreeChildren) {
    struct Case {
        uint8_t dir;
        int player_dx;  // player x - bomber x
        bool drops;
    } cases[] = {{1, 0, false}, {1, -1, true}, {2, 0, true}, {2, -1, false}, {2, 0x40, true}};
    // An equal x counts as the player being on the right. Moving right with a difference of 0 it
    // flies on and needs -1 to drop; moving left it drops at 0 already and flies on at -1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir * 1000 + c.player_dx);
        BomberRig rig(static_cast<uint16_t>(0x0100 + c.player_dx), 0xC0, 0x0100, 0x30);
        set(obj_flags, 0x81);
        set(obj_dir, c.dir);
        ASSERT_TRUE(rig.step());
        // The drop works on other slots, so X must be back on the bomber's own slot when the
        // routine returns.
        EXPECT_EQ(g_cpu.X, kSlot);
        if (!c.drops) {
            EXPECT_EQ(x_of(), c.dir == 1 ? 0x0103 : 0x00FD) << "one step along obj_dir";
            EXPECT_EQ(at(obj_flags, 31), 0);
            continue;
        }
        EXPECT_EQ(x_of(), 0x0100);
        EXPECT_EQ(at(obj_flags), 0x82);
        EXPECT_EQ(at(obj_work_a), 60);
        // Free slots are taken from the top: child 2 goes to slot 31, child 1 to 30 and child 0 to
        // 29.
        for (int i = 2; i >= 0; --i) {
            int s = 29 + i;
            SCOPED_TRACE(s);
            EXPECT_EQ(at(obj_flags, s), 0x80);
            EXPECT_EQ(at(obj_type, s), 0x0F);
            EXPECT_EQ(at(obj_anim, s), 0x73);
            EXPECT_EQ(at(obj_hit_attr, s), 0x8B);
            EXPECT_EQ(at(obj_xspeed_sub, s), 0x10 + i);
            EXPECT_EQ(at(obj_xspeed, s), 0x20 + i);
            EXPECT_EQ(at(obj_yspeed_sub, s), 0x30 + i);
            EXPECT_EQ(at(obj_yspeed, s), 0x40 + i);
            const uint8_t dirs[3] = {0x05, 0x06, 0x09};
            EXPECT_EQ(at(obj_dir, s), dirs[i]);
            EXPECT_EQ(x_of(s), 0x0100);
            EXPECT_EQ(at(obj_y, s), 0x30);
        }
    }
}

TEST(DiveBomber, TheDropGoesOnWithFewOrNoFreeSlots) {
    for (int free : {1, 0}) {
        SCOPED_TRACE(free);
        BomberRig rig(0x00F0, 0xC0, 0x0100, 0x30);
        // With one slot free, 16 to 30 are occupied and only 31 is open; with none free, 31 is
        // filled too. The bomber's own slot is left alone.
        for (int s = 16; s < 32 - free; ++s)
            if (s != kSlot) {
                set(obj_flags, 0x80, s);
                set(obj_type, 0x66, s);
            }
        set(obj_flags, 0x81);
        set(obj_dir, 1);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_flags), 0x82);
        EXPECT_EQ(at(obj_work_a), 60);
        EXPECT_EQ(g_cpu.X, kSlot);
        if (free) {
            // The children are made from 2 down to 0, so the single free slot receives child 2,
            // whose x fraction is $12.
            EXPECT_EQ(at(obj_xspeed_sub, 31), 0x12);
        }
        EXPECT_EQ(at(obj_type, 30), 0x66);
    }
}

TEST(DiveBomber, HoversSinksToThePlayersHeightAndFliesOff) {
    BomberRig rig(0x0140, 0x70, 0x0100, 0x30);
    set(obj_flags, 0x82);
    set(obj_work_a, 60);
    set(obj_dir, 2);
    set(obj_yspeed, 2);
    set(obj_yspeed_sub, 0);
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_y), 0x30) << "hovers for 60 frames";
    EXPECT_EQ(at(obj_dir), 1) << "facing the player";
    int frames = 0;
    while (at(obj_flags) == 0x82 && frames < 60) {
        ASSERT_TRUE(rig.pass());
        ++frames;
    }
    EXPECT_EQ(at(obj_flags), 0x83);
    // From $30 to $6E is 62 px, or 31 steps of 2. The state changes with 2 px left, so the exact
    // height $70 is never reached.
    EXPECT_EQ(at(obj_y), 0x6E) << "sinks 2 px a frame until within 4 px";
    uint8_t y = at(obj_y);
    ASSERT_TRUE(rig.frames(10));
    // Ten frames at 3 px give 30 px to the right, with the height now fixed.
    EXPECT_EQ(x_of(), 0x0100 + 30);
    EXPECT_EQ(at(obj_y), y);
    EXPECT_EQ(at(obj_flags), 0x83);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
