// The jumping dropper of bank 4 through the object engine (bank 28 at $8000, bank 4 at
// $A000): set-up with the first random jump, the wait on frame 1 with the proximity test
// before the 180-frame count and the B button, the high jump dropping type $A8 children every
// n falling frames with a 7-frame hang after each, the hop at the player with its single
// drop toward the player, the landing that reverses it, and the facing-bit quirk.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

// Slot 21 lies inside the range 16 to 31 that children() scans and drops are taken from, so a loop
// that fills the range has to step over it.
constexpr int kSlot = 21;
constexpr uint8_t kType = 0xA3, kChild = 0xA8, kFiller = 0xAE;
constexpr uint16_t kReturn = 0xA2FC;  // a lone RTS
// The low two bits of the random sum index this table and the next two together. Index 1 gives a
// rise of 4 + $80/256 = 4.5 px per frame and a drop on the third falling frame. No value repeats
// within a table, so a wrong index shows up.
constexpr uint8_t kJumpSub[4] = {0x00, 0x80, 0x40, 0x20};
constexpr uint8_t kJumpWhole[4] = {3, 4, 5, 6};
constexpr uint8_t kInterval[4] = {2, 3, 0, 5};
constexpr uint8_t kB = 0x40;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor on row $90 of screen 0 (the dropper stands at y $80). Row set $1E floor, $1F
// ceiling.
CartridgeBuilder dropper_cart() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    // Children and fillers run only a lone RTS, so they stay where they were put. That is why the
    // tests can compare the number of children with the number of drops and read a child's x after
    // the pass.
    CartridgeBuilder c = probe_set_terrain::cart(l, {{0x1F}, {}, {}},
                                                 {{kType, 0xA009}, {kChild, kReturn}, {kFiller, kReturn}});
    c.put(4, 0xA83E, std::vector<uint8_t>(kJumpSub, kJumpSub + 4));
    c.put(4, 0xA842, std::vector<uint8_t>(kJumpWhole, kJumpWhole + 4));
    c.put(4, 0xA846, std::vector<uint8_t>(kInterval, kInterval + 4));
    c.put(4, 0xA13A, {0xF0, 0x10});  // the child's offset: left, right
    return c;
}

// The default player x $10 is $70 px from the dropper at $80, outside the hop's range, so a test
// that says nothing about the player does not start a hop by accident.
struct DropperRig : Rig {
    explicit DropperRig(uint16_t player_x = 0x0010) : Rig(dropper_cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 4);
        g_ram[prg_r7] = 4;
        g_ram[joy1_pressed] = 0;
        player(player_x, 0x80);
        place(kSlot, kType, 0x0080, 0x80);
    }
    bool frame(bool b = false) {
        // Written on both paths, so a press lasts one pass. Rig's own pass() and frames() bypass
        // this and see whatever the last call left.
        g_ram[joy1_pressed] = b ? kB : 0;
        return pass();
    }
    // A direct entry with the carry a test chooses, X = the dropper.
    bool enter(uint16_t addr, uint8_t carry) {
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        g_cpu.Y = kType;
        g_cpu.A = 0;
        // The routine adds the incoming carry to the random sum. Through a whole engine pass the
        // carry would depend on earlier code, so a test that needs a given sum enters directly.
        g_cpu.C = carry;
        g_ram[gravity] = 0x55;
        // A routine that returns with the stack pointer moved counts as a failure, even if the
        // call itself succeeded.
        return jsr_addr(0x8074, addr) && g_cpu.S == behaviour_rig::kStackTop;
    }
    int children() const {
        int n = 0;
        // Bit 7 of obj_flags marks a slot in use. The type alone is not enough, since a released
        // slot can keep its old type.
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == kChild;
        return n;
    }
};

TEST(B04JumpingDropper, TheFirstFrameSetsUpAndWaitsOnFrameOne) {
    struct Case {
        uint8_t e4, e5, carry, sum;
    };
    // The sum is e4 + e5 + carry, kept to 8 bits: $FF + $01 + 1 = $101 is stored as $01 and picks
    // index 1, while $10 + $21 + 1 = $32 picks index 2.
    const Case cases[] = {{0x10, 0x21, 0, 0x31}, {0x10, 0x21, 1, 0x32}, {0xFF, 0x01, 1, 0x01}, {0x02, 0x00, 1, 0x03}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sum " << int(c.sum));
        DropperRig rig;
        g_ram[rng_state] = c.e4;
        g_ram[rng_state + 1] = c.e5;
        set(obj_anim_timer, 0x84);
        ASSERT_TRUE(rig.enter(0xA6E5, c.carry));
        EXPECT_EQ(g_ram[rng_state + 1], c.sum);
        const int r = c.sum & 3;
        EXPECT_EQ(at(obj_yspeed_sub), kJumpSub[r]);
        EXPECT_EQ(at(obj_yspeed), kJumpWhole[r]);
        EXPECT_EQ(at(obj_work_b), kInterval[r]);
        // The interval goes into both work bytes. During a hop obj_work_c has a second meaning:
        // non-zero allows the single drop.
        EXPECT_EQ(at(obj_work_c), kInterval[r]);
        EXPECT_EQ(at(obj_work_d), 7);
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(at(obj_work_a), 0xB3) << "the wait's count ran on the same frame";
        EXPECT_EQ(at(obj_anim_frame), 1);
        EXPECT_EQ(at(obj_anim_timer), 0);
        EXPECT_EQ(at(obj_y), 0x80) << "waiting, it does not move";
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B04JumpingDropper, APlayerWithin28PixelsStartsAHopBeforeTheCountOrB) {
    struct Case {
        uint16_t player_x;
        bool b;
        uint8_t work_a, want_flags;
    };
    // The dropper is at x $80, so the 28 in the test's name is hexadecimal: $A7 and $59 are $27
    // (39 px) away and hop, $A8 and $58 are $28 (40 px) away and do not. The third case has the
    // count at its last frame and B pressed as well, and the hop still wins.
    const Case cases[] = {
        {0x00A7, false, 9, 0x83}, {0x0059, false, 9, 0x83}, {0x00A7, true, 1, 0x83},
        {0x00A8, false, 9, 0x81}, {0x0058, false, 9, 0x81},
        {0x00A8, false, 1, 0x82},  // the count runs out
        {0x00A8, true, 9, 0x82},   // B
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player x " << c.player_x << " B " << c.b << " count "
                                        << int(c.work_a));
        DropperRig rig(c.player_x);
        set(obj_flags, 0x81);
        set(obj_work_a, c.work_a);
        ASSERT_TRUE(rig.frame(c.b));
        EXPECT_EQ(at(obj_flags), c.want_flags);
        if (c.want_flags == 0x83) {
            EXPECT_EQ(at(obj_yspeed), 0x08);
            EXPECT_EQ(at(obj_yspeed_sub), 0x2A);
            EXPECT_EQ(at(obj_work_a), c.work_a) << "the count does not run";
        } else if (c.want_flags == 0x82) {
            // The count ticks before B is looked at, so a press at 9 leaves 8. Only running out
            // reloads $B4 (180).
            EXPECT_EQ(at(obj_work_a), c.b ? c.work_a - 1 : 0xB4) << "B does not reload the count";
        }
        EXPECT_EQ(at(obj_anim_frame), 1);
    }
}

TEST(B04JumpingDropper, AfterABPressTheNextWaitEndsWhenTheRemainingCountRunsOut) {
    DropperRig rig;
    set(obj_flags, 0x81);
    set(obj_work_a, 10);
    ASSERT_TRUE(rig.frame(true));
    ASSERT_EQ(at(obj_flags), 0x82);
    int frames = 0;
    while (at(obj_flags) != 0x81 && frames < 200) {
        ASSERT_TRUE(rig.frame());
        ++frames;
    }
    ASSERT_EQ(at(obj_flags), 0x81) << "landed";
    // The press frame took the count from 10 to 9, and neither the jump nor the landing pass
    // touched it.
    EXPECT_EQ(at(obj_work_a), 9);
    // Eight passes take the count from 9 to 1, still waiting; the ninth reaches 0 and jumps. No
    // button is seen here because the last frame() left the pressed byte at 0.
    ASSERT_TRUE(rig.frames(8));
    EXPECT_EQ(at(obj_flags), 0x81);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(at(obj_flags), 0x82);
    EXPECT_EQ(at(obj_work_a), 0xB4);
}

// One high jump from the floor at 3 px per frame up: which passes dropped (animation 4
// shown anew), which kept y in the air, the first pass that left a falling speed, the
// landing pass.
struct JumpLog {
    std::vector<int> drops;
    std::vector<int> hanging;
    int first_fall = 0;
    int landed = 0;
};

JumpLog high_jump(DropperRig& rig, uint8_t interval) {
    set(obj_flags, 0x82);
    set(obj_yspeed, 3);
    set(obj_yspeed_sub, 0);
    set(obj_work_b, interval);
    set(obj_work_c, interval);
    set(obj_anim, 0x1D);
    JumpLog log;
    // The bound keeps a jump that never lands from looping forever; landed then stays 0, which a
    // caller can check.
    for (int f = 1; f <= 200 && !log.landed; ++f) {
        uint8_t y = at(obj_y);
        uint8_t anim = at(obj_anim);
        EXPECT_TRUE(rig.frame()) << "frame " << f;
        if (at(obj_flags) == 0x81) {
            // The landing pass is kept out of hanging, since y may also stand still there.
            log.landed = f;
        } else if (at(obj_y) == y) {
            // Any unchanged y is logged, so slow passes near the top can appear beside the real
            // hangs. Tests therefore look for the passes they expect instead of comparing the
            // whole list.
            log.hanging.push_back(f);
        }
        // The speed is signed with up as positive, so $80 and above means falling.
        if (at(obj_yspeed) >= 0x80 && !log.first_fall) log.first_fall = f;
        // A drop is recognised by the change to animation 4, not by a new child, so it is logged
        // even when no slot is free. This is why the jump starts in animation $1D.
        if (at(obj_anim) == 4 && anim != 4) log.drops.push_back(f);
    }
    return log;
}

TEST(B04JumpingDropper, TheHighJumpDropsEveryNFallingFramesAndHangsSevenFramesEachTime) {
    DropperRig rig;
    g_ram[rng_state] = 0x00;
    g_ram[rng_state + 1] = 0x00;  // + carry 1 at the landing: the next jump's index 1
    JumpLog log = high_jump(rig, 3);
    ASSERT_GT(log.landed, 0);
    ASSERT_GE(log.drops.size(), 2u);
    EXPECT_EQ(log.drops[0], log.first_fall + 2) << "the third falling frame drops";
    // Gravity takes $55 from the speed per pass: $0300 - 9 * $55 = $0003 still rises, and the
    // tenth pass turns it negative. With interval 3, passes 10, 11 and 12 fall and the drop comes
    // on 12.
    EXPECT_EQ(log.first_fall, 10);
    // After a drop 6 frames hold y, the 7th falls again and starts the next count.
    for (size_t i = 0; i + 1 < log.drops.size(); ++i) {
        for (int h = 1; h <= 6; ++h)
            EXPECT_NE(std::find(log.hanging.begin(), log.hanging.end(), log.drops[i] + h), log.hanging.end())
                << "drop " << i << " hang " << h;
        // After the drop on pass 12, passes 13 to 18 hold y, 19 to 21 fall, and 21 drops again.
        EXPECT_EQ(log.drops[i + 1], log.drops[i] + 6 + 3);
    }
    EXPECT_EQ(rig.children(), static_cast<int>(log.drops.size()));
    // Free slots are taken from the top, so the first child is in 31.
    EXPECT_EQ(at(obj_type, 31), kChild);
    EXPECT_EQ(at(obj_hit_attr, 31), 0x80);
    // Landed: the next jump prepared from the tables, animation $1D.
    EXPECT_EQ(at(obj_anim), 0x1D);
    EXPECT_EQ(g_ram[rng_state + 1], 0x01);
    EXPECT_EQ(at(obj_yspeed), kJumpWhole[1]);
    EXPECT_EQ(at(obj_yspeed_sub), kJumpSub[1]);
    EXPECT_EQ(at(obj_work_c), kInterval[1]);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04JumpingDropper, WithNoFreeSlotADropStillHangsAndShowsAnimationFour) {
    DropperRig rig;
    // Filling the other 15 slots leaves nowhere to put a child.
    for (int s = 16; s < 32; ++s)
        if (s != kSlot) rig.place(s, kFiller, 0x0010, 0x20);
    JumpLog log = high_jump(rig, 2);
    ASSERT_GE(log.drops.size(), 1u);
    EXPECT_EQ(log.drops[0], log.first_fall + 1);
    EXPECT_GE(log.hanging.size(), 6u);
    EXPECT_EQ(rig.children(), 0);
}

TEST(B04JumpingDropper, TheHopDropsOneChildTowardThePlayerAndLandsTurnedRound) {
    DropperRig rig(0x0010);  // the player is on the left
    set(obj_flags, 0x83);
    set(obj_yspeed, 0x08);
    set(obj_yspeed_sub, 0x2A);
    set(obj_dir, 1);
    set(obj_xspeed, 1);
    set(obj_work_c, 2);
    set(obj_work_d, 0);
    set(obj_sprite_flags, 0xC0);
    int frames = 0, drop = 0;
    while (at(obj_flags) == 0x83 && frames < 100) {
        ASSERT_TRUE(rig.frame());
        ++frames;
        // One pixel per pass, the drop pass included: unlike the high jump, the hop does not hang.
        EXPECT_EQ(at(obj_x), 0x80 + frames) << "frame " << frames;
        if (!drop && rig.children() == 1) {
            drop = frames;
            EXPECT_EQ(at(obj_dir, 31), 2) << "toward the player";
            // The table offset $F0 is -$10 in 8 bits. The sum here is done in int, so $100 is
            // taken off to get x - $10.
            EXPECT_EQ(at(obj_x, 31), at(obj_x) + 0xF0 - 0x100);
            EXPECT_EQ(at(obj_dir), 1) << "kept";
            EXPECT_EQ(at(obj_anim), 4);
            // Clearing the flag at the drop is what keeps the remaining falling frames from
            // dropping again.
            EXPECT_EQ(at(obj_work_c), 0);
            EXPECT_EQ(at(obj_sprite_flags) & 0x40, 0) << "the facing bit from obj_dir bit 0";
            EXPECT_GE(at(obj_yspeed), 0x80) << "falling";
        }
    }
    ASSERT_GT(drop, 0);
    EXPECT_EQ(rig.children(), 1) << "one drop per hop";
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(at(obj_dir), 2) << "reversed on landing";
    EXPECT_EQ(at(obj_anim), 0x1D);
    EXPECT_EQ(at(obj_work_d), 7);
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B04JumpingDropper, AHopWhoseDropFlagIsZeroDropsNothing) {
    DropperRig rig(0x0010);
    set(obj_flags, 0x83);
    set(obj_yspeed, 0x08);
    set(obj_yspeed_sub, 0x2A);
    set(obj_dir, 2);
    set(obj_xspeed, 1);
    set(obj_work_c, 0);
    int frames = 0;
    while (at(obj_flags) == 0x83 && frames < 100) {
        ASSERT_TRUE(rig.frame());
        ++frames;
    }
    EXPECT_EQ(at(obj_flags), 0x81);
    EXPECT_EQ(rig.children(), 0);
    EXPECT_EQ(at(obj_dir), 1);
}

TEST(B04JumpingDropper, TheLandingFacingBitIsSetWhenClearingItWouldLeaveNoFlags) {
    struct Case {
        uint8_t dir, flags_before, flags_after;
    };
    // Direction 1 clears bit $40 and direction 2 sets it: $C0 becomes $80, $80 becomes $C0. With
    // direction 1 and $40, clearing would give 0, and the bit ends up set instead.
    const Case cases[] = {{1, 0xC0, 0x80}, {1, 0x40, 0x40}, {2, 0x80, 0xC0}, {2, 0x00, 0x40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir) << " flags " << int(c.flags_before));
        DropperRig rig;
        set(obj_flags, 0x83);
        set(obj_dir, c.dir);
        set(obj_sprite_flags, c.flags_before);
        ASSERT_TRUE(rig.enter(0xA79B, 0));  // standing on the floor: lands
        EXPECT_EQ(at(obj_sprite_flags), c.flags_after);
        // XOR with 3 swaps directions 1 and 2. The facing bit above follows the direction held
        // before this swap.
        EXPECT_EQ(at(obj_dir), c.dir ^ 3);
        EXPECT_EQ(at(obj_flags), 0x81);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

}  // namespace
