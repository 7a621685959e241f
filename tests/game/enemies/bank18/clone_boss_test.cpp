// Clone-making boss of bank 18, called at its run addresses with bank 18 at $A000 ($BC94 in
// state 0, the state code $BCC2 after it, as a pointer-table entry reaches them), and its
// clones run by the object engine: the meter wait, the appearance, the walking legs with
// aimed shots, the vanish, and the return at a random height with two new clones.
#include <gtest/gtest.h>

#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

// Drives a boss in slot 31 by calling its bank 18 code directly, one call a frame, on a cartridge
// whose table rows hold values that tell them apart. BossRig leaves the boss in state 0 with the
// meter at the value that starts the fight, and step() picks the entry from the state before the
// call. Since step() runs the boss alone, the tests set animation frames and clear other slots by
// hand. The last test hands a clone to the object engine instead.
constexpr int kBoss = 31;
constexpr uint8_t kBossType = 0xF4;
constexpr uint8_t kCloneType = 0xF5;
constexpr uint8_t kFireDelay = 0x30;

constexpr behaviour_rig::SlotReader<kBoss> at;
constexpr behaviour_rig::SlotWriter<kBoss> set;
// The low four bits of obj_flags are the state. Bit 7 marks a slot in use and bit 6 the boss, so
// $C2 is a boss in state 2.
uint8_t state(int slot = kBoss) { return at(obj_flags, slot) & 0x0F; }

// Rows differ in y, and neighbours also in direction: index 3 gives $38 and $02, index 8 gives $60
// and $01.
uint8_t clone_y(int i) { return static_cast<uint8_t>(0x20 + 8 * i); }
uint8_t clone_dir(int i) { return i & 1 ? 0x02 : 0x01; }

// Registers the clone type at the state code, because a clone is made in state 1 and needs no
// state 0 entry. The boss is reached through step().
CartridgeBuilder boss_cart() {
    CartridgeBuilder c = behaviour_rig::cart({{kCloneType, 0xBCC2}});
    c.put(18, 0xBDDE, {kFireDelay, kFireDelay, kFireDelay, kFireDelay});  // clone_fire_delay_table
    std::vector<uint8_t> ys, dirs;
    for (int i = 0; i < 16; ++i) {
        ys.push_back(clone_y(i));
        dirs.push_back(clone_dir(i));
    }
    c.put(18, 0xBE4C, ys);    // clone_y_table
    c.put(18, 0xBE5C, dirs);  // clone_dir_table
    c.put(18, 0xBEA0, {0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x90, 0xA0});  // reposition_y_table
    c.put(18, 0xBEA8, {0x01, 0x02, 0x01, 0x02, 0x02, 0x01, 0x02, 0x01});  // reposition_dir_table
    // An entry names the first of two clone rows: entry 4 is $08, so the clones come from rows 8
    // and 9.
    c.put(18, 0xBEB0, {0x00, 0x02, 0x04, 0x06, 0x08, 0x0A, 0x0C, 0x0E});  // clone index
    c.put(18, 0xBF15, {0xF0, 0x10});  // the aimed shot's x offsets
    return c;
}

struct BossRig : Rig {
    BossRig() : Rig(boss_cart()) {
        m.map_prg(28, 18);
        g_ram[prg_r7] = 18;
        player(0x0020, 0x90);
        place(kBoss, kBossType, 0x0140, 0x90);
        set(obj_sprite_flags, 0x84);
        set(obj_spawn_id, 0x2C);
        set(obj_xspeed, 0x01);
        g_ram[boss_energy] = 0x9C;
    }
    // One frame of the boss: the entry in state 0, the state code after it.
    bool step() {
        // The entry runs on into the state code in the same call once the meter is full, so that
        // frame needs no second call.
        uint16_t addr = state() == 0 ? 0xBC94 : 0xBCC2;
        return call_addr(kBoss, addr) && g_cpu.X == kBoss;
    }
    bool call_at(uint16_t addr, int slot = kBoss) { return call_addr(slot, addr) && g_cpu.X == slot; }
    // Bit 7 is tested too, so a freed slot that still holds its old type does not count.
    int count(uint8_t type) const {
        int n = 0;
        for (int s = 16; s < 32; ++s) n += (at(obj_flags, s) & 0x80) && at(obj_type, s) == type;
        return n;
    }
};

// A new clone is hidden, in state 1 and without the boss flag. Its x is fixed, while y and
// direction come from the table row.
void expect_clone(int slot, int index) {
    SCOPED_TRACE(testing::Message() << "clone in slot " << slot << " from index " << index);
    EXPECT_EQ(at(obj_flags, slot), 0x81);
    EXPECT_EQ(at(obj_type, slot), kCloneType);
    EXPECT_EQ(at(obj_spawn_id, slot), 0xF5);
    EXPECT_EQ(at(obj_sprite_flags, slot), 0x94);
    EXPECT_EQ(at(obj_y, slot), clone_y(index));
    EXPECT_EQ(at(obj_dir, slot), clone_dir(index));
    EXPECT_EQ(at(obj_x, slot), 0x80);
}

// $9D rules out a threshold: it would start the fight if the code asked for at least $9C.
TEST(B18CloneBoss, NothingButTheMusicUntilTheMeterIsExactlyFull) {
    for (uint8_t energy : {0x80, 0x9B, 0x9D}) {
        SCOPED_TRACE(int(energy));
        BossRig rig;
        g_ram[boss_energy] = energy;
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(g_ram[music_id], 0x0D);
        EXPECT_EQ(at(obj_flags), 0x80);
        EXPECT_EQ(at(obj_work_a), 0x00);
        EXPECT_EQ(rig.count(kCloneType), 0);
    }
}

TEST(B18CloneBoss, FullMeterStartsTheFightWithTwoClonesAndGoesOnIntoTheStateCode) {
    BossRig rig;
    set(obj_sprite_flags, 0x80);  // already visible: appearing waits for frame 4 at once
    set(obj_anim_frame, 0x04);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(g_ram[music_id], 0x0D);
    expect_clone(30, 0);
    expect_clone(29, 1);
    EXPECT_EQ(at(obj_flags), 0xC2) << "boss flag, state 1 and at once state 2";
    EXPECT_EQ(at(obj_anim), 0x04);
    // Both counters are loaded but not yet counted down: 60 frames to the first shot, 54 to the
    // first turn.
    EXPECT_EQ(at(obj_work_a), 0x3C);
    EXPECT_EQ(at(obj_work_b), 0x36);
    EXPECT_EQ(at(obj_dir), 0x01);
}

TEST(B18CloneBoss, AppearsWalksShootsVanishesAndReturnsWithTwoClones) {
    BossRig rig;
    // This call is already frame 1 of the 60 hidden ones, so the loop below starts at 2.
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_flags), 0xC1);
    expect_clone(30, 0);
    expect_clone(29, 1);

    // Appearing: hidden for 60 frames, then waits for animation frame 4.
    for (int f = 2; f <= 60; ++f) {
        ASSERT_TRUE(rig.step());
        ASSERT_EQ(at(obj_sprite_flags) & 0x04, f < 60 ? 0x04 : 0x00) << "frame " << f;
    }
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(state(), 1);
    set(obj_anim_frame, 0x04);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(at(obj_anim), 0x04);
    EXPECT_EQ(at(obj_work_a), 0x3C);

    // Walking: legs of $36 and $6C frames, a shot after 60 frames and then every table wait,
    // the vanish 55 frames into the third leg.
    const uint8_t x0 = at(obj_x);
    std::vector<int> turns, shots;
    int frame = 0;
    while (state() == 2 && frame < 400) {
        // Direction and shot count are taken before the call, so a change can be pinned to this
        // frame.
        uint8_t dir = at(obj_dir);
        int made = rig.count(0x8F);
        ASSERT_TRUE(rig.step());
        ++frame;
        if (at(obj_dir) != dir) turns.push_back(frame);
        // Without frame 3 set here, the boss would stay in animation 5 and the check for animation
        // 4 would fail on the next frame.
        if (rig.count(0x8F) != made) {
            shots.push_back(frame);
            EXPECT_EQ(at(obj_anim), 0x05);
            EXPECT_EQ(at(obj_work_a), kFireDelay);
            set(obj_anim_frame, 0x03);  // the shooting animation reaches frame 3
        } else if (state() == 2) {
            EXPECT_EQ(at(obj_anim), 0x04) << "frame " << frame;
        }
        // On frame 54 the facing bit is still $40 although obj_dir has just become 2. The last
        // frame is left out because state 3 has begun.
        if (state() == 2) {
            EXPECT_EQ(at(obj_sprite_flags) & 0x40, dir & 1 ? 0x40 : 0x00)
                << "facing set before the move, the turn after it (frame " << frame << ")";
        }
    }
    // The first leg ends at $36 = 54 and the second $6C = 108 later. Shots after the first come
    // $30 = 48 frames apart.
    EXPECT_EQ(turns, (std::vector<int>{54, 162}));
    EXPECT_EQ(shots, (std::vector<int>{60, 108, 156, 204}));
    EXPECT_EQ(frame, 217);
    // Right 54, left 108, right 55 is a net move of 1, from $40 to $41. The low byte stays between
    // 10 and 118, so it does not wrap.
    EXPECT_EQ(at(obj_x), x0 + 54 - 108 + 55);

    // Vanishing: 30 frames of animation 1, animation $13 to frame 4, then hidden 60 frames.
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(at(obj_hit_attr), 0xA1);
    EXPECT_EQ(at(obj_anim), 0x01);
    EXPECT_EQ(at(obj_work_d), 0x1E);
    for (int f = 1; f <= 30; ++f) {
        ASSERT_TRUE(rig.step());
        ASSERT_EQ(at(obj_anim), f < 30 ? 0x01 : 0x13) << f;
    }
    EXPECT_EQ(at(obj_work_d), 0x3C);
    ASSERT_TRUE(rig.step());
    EXPECT_EQ(at(obj_work_d), 0x3C) << "waits for animation frame 4";
    // With these slots free the new clones land in 30 and 29 again; otherwise the checks below
    // would look at the old ones.
    for (int s = 16; s < 31; ++s) set(obj_flags, 0, s);  // clones and shots gone
    g_ram[rng_state] = 0x10;
    g_ram[rng_state + 1] = 0x23;
    set(obj_anim_frame, 0x04);
    ASSERT_TRUE(rig.step());
    // rng: $10 + $23 + 1 = $34, row 4.
    EXPECT_EQ(g_ram[rng_state], 0x34);
    EXPECT_EQ(at(obj_y), 0x70);
    EXPECT_EQ(at(obj_dir), 0x02);
    EXPECT_EQ(at(obj_hit_attr), 0xC1);
    EXPECT_EQ(at(obj_sprite_flags) & 0x04, 0x04);
    // The hidden count of $3C starts in this same call, which leaves 59 for the loop below.
    EXPECT_EQ(at(obj_work_d), 0x3B);
    expect_clone(30, 8);
    expect_clone(29, 9);
    for (int f = 1; f <= 59; ++f) {
        ASSERT_TRUE(rig.step());
        ASSERT_EQ(state(), f < 59 ? 3 : 1) << f;
    }
    EXPECT_EQ(at(obj_flags), 0xC1);
    EXPECT_EQ(at(obj_x), 0x80);
    EXPECT_EQ(at(obj_y), 0x70);
    EXPECT_EQ(at(obj_sprite_flags), 0x94);
    EXPECT_EQ(at(obj_anim), 0x13);
    EXPECT_EQ(at(obj_work_a), 0x06);
    // The leg counters are back at their starting values, so the next walk begins with a short leg
    // again.
    EXPECT_EQ(at(obj_work_b), 0x36);
    EXPECT_EQ(at(obj_work_c), 0x00);
    EXPECT_EQ(at(obj_work_d), 0x00);
    // Shown again after six hidden frames.
    for (int f = 1; f <= 6; ++f) {
        ASSERT_TRUE(rig.step());
        ASSERT_EQ(at(obj_sprite_flags) & 0x04, f < 6 ? 0x04 : 0x00) << f;
    }
    EXPECT_EQ(rig.misses(), 0u);
}

// Animation 1 at frame 3 switches as well, so the rule covers more than the shooting animation.
// Animation 4 keeps its frame 3, so the walk is not restarted.
TEST(B18CloneBoss, OnlyFrameThreeOfAnotherAnimationSwitchesBackToWalking) {
    struct Case {
        uint8_t anim, frame, anim_after;
    } cases[] = {{0x04, 0x03, 0x04}, {0x05, 0x00, 0x05}, {0x05, 0x02, 0x05},
                 {0x05, 0x04, 0x05}, {0x05, 0x03, 0x04}, {0x01, 0x03, 0x04}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.anim) << "/" << int(c.frame));
        BossRig rig;
        set(obj_flags, 0xC2);
        set(obj_sprite_flags, 0x80);
        set(obj_dir, 0x02);
        set(obj_work_a, 0x10);
        set(obj_work_b, 0x20);
        set(obj_anim, c.anim);
        set(obj_anim_frame, c.frame);
        ASSERT_TRUE(rig.step());
        EXPECT_EQ(at(obj_anim), c.anim_after);
        EXPECT_EQ(at(obj_anim_frame), c.anim_after == c.anim ? c.frame : 0);
        EXPECT_EQ(at(obj_x), 0x3F) << "walked left";
        EXPECT_EQ(at(obj_sprite_flags), 0x80);
    }
}

TEST(B18CloneBoss, TheWalkEntryGoesOnAfterTheMove) {
    BossRig rig;
    set(obj_flags, 0xC2);
    set(obj_work_a, 0x10);
    set(obj_work_b, 0x01);
    set(obj_dir, 0x01);
    set(obj_anim, 0x04);
    ASSERT_TRUE(rig.call_at(0xBD1B));
    EXPECT_EQ(at(obj_x), 0x40) << "no move from $BD1B";
    EXPECT_EQ(at(obj_dir), 0x02);
    // obj_work_b runs out from 1, so the leg ends: the direction flips, $6C is loaded and
    // obj_work_c counts the turn. The shot wait goes on counting in the same call.
    EXPECT_EQ(at(obj_work_b), 0x6C);
    EXPECT_EQ(at(obj_work_c), 0x01);
    EXPECT_EQ(at(obj_work_a), 0x0F);
}

TEST(B18CloneBoss, ACloneIsRemovedAtTheRepositionAndTheRestOfTheFrameRunsOnItsSlot) {
    BossRig rig;
    const int clone = 25;
    rig.place(clone, kCloneType, 0x0160, 0x50);
    set(obj_flags, 0x83, clone);
    set(obj_spawn_id, 0xF5, clone);
    set(obj_anim, 0x13, clone);
    set(obj_anim_frame, 0x04, clone);
    set(obj_work_d, 0x3C, clone);
    g_ram[rng_state] = 0x10;
    ASSERT_TRUE(rig.call_at(0xBD82, clone));
    // Freeing the slot does not end the routine: the hidden bit and the count are still written to
    // it. No new clones are made, so clones do not multiply.
    EXPECT_EQ(at(obj_flags, clone), 0x00);
    EXPECT_EQ(at(obj_sprite_flags, clone) & 0x04, 0x04);
    EXPECT_EQ(at(obj_work_d, clone), 0x3B);
    EXPECT_EQ(at(obj_y, clone), 0x50);
    EXPECT_EQ(g_ram[rng_state], 0x10) << "no random row for a clone";
    EXPECT_EQ(rig.count(kCloneType), 0);
}

TEST(B18CloneBoss, ClonesRunTheStateCodeThroughTheObjectEngine) {
    BossRig rig;
    set(obj_flags, 0x00);  // only the clone runs
    rig.place(5, 0xE8, 0x0200, 0x40);
    // tmp_01 is the table row. Slot 31 was cleared above and is the one the clone takes, so at,
    // set and state without a slot read the clone from here on.
    g_ram[tmp_01] = 3;
    g_ram[tmp_02] = 1;
    ASSERT_TRUE(rig.call_at(0xBDE2, 5));
    expect_clone(31, 3);
    set(obj_flags, 0x00, 5);
    ASSERT_TRUE(rig.frames(59));
    EXPECT_EQ(at(obj_sprite_flags) & 0x04, 0x04);
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(at(obj_sprite_flags) & 0x04, 0x00) << "shown after 60 frames";
    set(obj_anim_frame, 0x04);
    ASSERT_TRUE(rig.frames(1));
    EXPECT_EQ(state(), 2);
    ASSERT_TRUE(rig.frames(2));
    EXPECT_EQ(at(obj_x), 0x7E) << "walks left from x $80";
    EXPECT_EQ(at(obj_x_screen), 0x02);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
