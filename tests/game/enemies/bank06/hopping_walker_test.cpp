// The hopping walker of bank 6 (bank 28 at $8000, bank 6 at $A000): the wait it takes when
// entered through the state dispatch, the walk with its wall and the vertical step in the
// same call, the landings with their random hop height (the stir takes the landing's carry)
// and the third landing's next state, the proximity trigger by the engine's carry, the turn
// with sprite mirror and the two type-$C6 shots.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/objects/probe_level.h"
#include "tests/support/behaviour_rig.h"
#include "tests/support/stage_data.h"

namespace {

using behaviour_rig::Rig;

// Lies inside the 16 to 31 range the shot spawner searches, so the spawner test has to treat this
// slot as occupied.
constexpr int kSlot = 19;
constexpr uint8_t kType = 0xC4;
// The level data is put in this bank and the rig stores the same number in `stage`; the two have
// to agree or the probes would read other data.
constexpr int kStageBank = 3;
constexpr uint8_t kSolid = 0x10;

// Three parallel tables share one index, the low two bits of the stirred random byte: $32 gives
// entry 2, so $30, $06 and $C3. The values differ throughout, so a read from the wrong table or
// entry shows up.
constexpr uint8_t kHopYSub[4] = {0x10, 0x20, 0x30, 0x40};
constexpr uint8_t kHopY[4] = {0x04, 0x05, 0x06, 0x07};
constexpr uint8_t kHopWorkC[4] = {0xA1, 0xB2, 0xC3, 0xD4};
// Shot i: y fraction, y whole at 2i; x fraction, x whole at 4 + 2i.
constexpr uint8_t kShotSpeeds[8] = {0x80, 0xFE, 0x40, 0xFD, 0x11, 0x01, 0x22, 0x02};

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// A floor on row $90 of screen 0 from x $00 to $FF and a wall block at x $A0-$AF, rows
// $70-$8F. Probe sets: floor row $22 (one point 16 below), ceiling $23 (16 above), walls
// column $24 (8 right) and $25 (8 left). States: 0 walk and hop, 1 proximity trigger.
CartridgeBuilder walker_cart() {
    // Sixteen floor blocks from x $00 to $F0 put ground under every x on the screen; the two wall
    // blocks stand directly on it.
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, kSolid);
    l.at(0, 0xA0, 0x70, kSolid).at(0, 0xA0, 0x80, kSolid);
    CartridgeBuilder c = behaviour_rig::cart({{kType, 0xA698}});
    probe_level::Sets sets;
    // Sized so that $23 is the last valid index. The fill overwrites the whole vector, so the two
    // real probe sets must be assigned after it; the columns below follow the same order.
    sets.rows.assign(0x24, {0, 0x00, 0x00});
    sets.rows[0x22] = {0, 0x10, 0x00};
    sets.rows[0x23] = {0, 0xF0, 0x00};
    sets.columns.assign(0x26, {0, 0x00, 0x00});
    sets.columns[0x24] = {0, 0x08, 0x00};
    sets.columns[0x25] = {0, 0xF8, 0x00};
    l.put(c, kStageBank);
    sets.put(c);
    put_stage_bank_table(c, {});
    // Five low bytes, then five high bytes, indexed by state: state 0 gives $A6D9 and state 1
    // gives $A80C. States 2 to 4 repeat the walk's address.
    c.put(6, 0xA6AB, {0xD9, 0x0C, 0xD9, 0xD9, 0xD9, 0xA6, 0xA8, 0xA6, 0xA6, 0xA6});
    // The routine's tables lie back to back, four bytes each: y fraction at $A868, y whole at
    // $A86C, obj_work_c at $A870. The order of the inserts is therefore the memory layout, and it
    // ends just before the spawner's entry at $A874.
    std::vector<uint8_t> hops(kHopYSub, kHopYSub + 4);
    hops.insert(hops.end(), kHopY, kHopY + 4);
    hops.insert(hops.end(), kHopWorkC, kHopWorkC + 4);
    c.put(6, 0xA868, hops);
    c.put(6, 0xA8D8, std::vector<uint8_t>(kShotSpeeds, kShotSpeeds + 8));
    return c;
}

// Puts the walker at x $80, y $80, exactly 16 above the floor, so its floor probe touches row $90.
// The default player stands to its left; tests that need a right turn pass a larger x.
struct WalkerRig : Rig {
    explicit WalkerRig(uint16_t player_x = 0x0010) : Rig(walker_cart()) {
        g_ram[stage] = kStageBank;
        g_ram[removed_block_bits] = 0;
        m.map_prg(28, 6);
        // RAM copy of the bank mapped at $A000. It has to match map_prg, because the engine goes
        // by the bank number it finds here.
        g_ram[prg_r7] = 6;
        player(player_x, 0x20);
        place(kSlot, kType, 0x0080, 0x80);
    }
    // A direct entry at run address `addr` with the flags a test chooses.
    bool enter(uint16_t addr, uint8_t z = 0, uint8_t c = 0, uint8_t y = kType) {
        // The stack pointer starts at a known value and is compared again after the call, so an
        // entry that returns with bytes left on the stack fails even if its results look right.
        g_cpu.S = behaviour_rig::kStackTop;
        g_cpu.X = kSlot;
        g_cpu.A = 0xA6;
        g_cpu.Y = y;
        g_cpu.Z = z;
        g_cpu.C = c;
        g_ram[gravity] = 0x55;
        return jsr_addr(0x8074, addr) && g_cpu.S == behaviour_rig::kStackTop;
    }
};

TEST(B06HoppingWalker, ThroughTheStateDispatchItWaitsOnFrameOne) {
    WalkerRig rig;
    set(obj_work_b, 0x03);
    set(obj_anim_frame, 0x04);
    set(obj_anim_timer, 0x85);
    set(obj_yspeed, 0x02);
    // A full engine pass goes through the dispatch, which loads the handler's high byte $A6 into A
    // and so leaves Z clear. That flag selects the wait; the next test enters the same address
    // with Z set and gets the walk.
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_anim_frame), 0x01);
    EXPECT_EQ(at(obj_anim_timer), 0x00);
    EXPECT_EQ(at(obj_work_b), 0x02);
    // The y speed of 2 set above would have moved it to $7E, so an unchanged y shows that the
    // vertical step was skipped.
    EXPECT_EQ(at(obj_x), 0x80);  // no walk, no vertical step
    EXPECT_EQ(at(obj_y), 0x80);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(B06HoppingWalker, TheWalkStopsAtAWallAndTheVerticalStepStillRuns) {
    struct Case {
        const char* what;
        uint8_t x, dir;
        uint8_t x_after;
    } cases[] = {
        {"right, free", 0x80, 0x01, 0x84},
        {"left, free", 0x80, 0x02, 0x7C},
        // x $99 puts the probe 8 px right one pixel into the wall at $A0: pushed back to $98.
        {"right, into the wall", 0x95, 0x01, 0x98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkerRig rig;
        set(obj_x, c.x);
        set(obj_dir, c.dir);
        set(obj_xspeed, 0x04);
        set(obj_yspeed, 0x02);  // rising: in the air after the step
        set(obj_yspeed_sub, 0x00);
        set(obj_anim, 0x11);
        set(obj_anim_frame, 0x03);
        set(obj_anim_timer, 0x86);
        // Z = 1 takes the branch past the wait, which the state dispatch does not reach with its
        // nonzero A.
        ASSERT_TRUE(rig.enter(0xA6D9, 1));
        EXPECT_EQ(at(obj_x), c.x_after);
        // A positive y speed moves up: $80 - 2 = $7E. The wall case expects the same value, so
        // being stopped sideways must not end the call early.
        EXPECT_EQ(at(obj_y), 0x7E);
        EXPECT_EQ(at(obj_anim), 0x40);  // the hop pose, held on frame 0
        EXPECT_EQ(at(obj_anim_frame), 0x00);
        EXPECT_EQ(at(obj_anim_timer), 0x00);
        // No landing happened, so the wait counter stays 0; a landing would load it with 4.
        EXPECT_EQ(at(obj_work_b), 0x00);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

// Starts behind the walk, at the vertical step. A y speed of $FF drops the walker one pixel to
// $81, its probe enters the floor and it is set back to $80, which counts as a landing.
TEST(B06HoppingWalker, EachLandingSetsARandomHopWithTheLandingsCarryAndTheThirdAdvances) {
    struct Case {
        const char* what;
        uint8_t rng0, rng1, landings;
        uint16_t player_x;
        uint8_t dir_before;
        uint8_t index, dir_after, flags_after;
        bool mirrored;
    } cases[] = {
        // $10 + $21 + 1 (the landing's carry) = $32: entry 2.
        {"first landing", 0x10, 0x21, 0, 0x00F0, 0x01, 2, 0x01, 0x80, false},
        {"second landing, turns left", 0x00, 0x00, 1, 0x0010, 0x01, 1, 0x02, 0x80, true},
        {"third landing", 0xFE, 0x01, 2, 0x00F0, 0x02, 0, 0x01, 0x81, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkerRig rig(c.player_x);
        set(obj_dir, c.dir_before);
        set(obj_sprite_flags, 0x80);
        set(obj_xspeed, 0x00);
        set(obj_yspeed, 0xFF);  // falling onto the floor at $90
        set(obj_work_a, c.landings);
        g_ram[rng_state] = c.rng0;
        g_ram[rng_state + 1] = c.rng1;
        // The carry goes in clear, yet the expected sum includes 1, so that 1 can only come from
        // the landing itself.
        ASSERT_TRUE(rig.enter(0xA6EF));
        EXPECT_EQ(at(obj_y), 0x80);  // on the floor
        EXPECT_EQ(at(obj_anim), 0x40);
        EXPECT_EQ(at(obj_work_b), 0x04);
        // The cast keeps the sum to eight bits: the third case gives $FE + $01 + 1 = $100, stored
        // as $00, hence entry 0.
        EXPECT_EQ(g_ram[rng_state + 1], static_cast<uint8_t>(c.rng0 + c.rng1 + 1));
        EXPECT_EQ(at(obj_yspeed_sub), kHopYSub[c.index]);
        EXPECT_EQ(at(obj_yspeed), kHopY[c.index]);
        EXPECT_EQ(at(obj_work_c), kHopWorkC[c.index]);
        EXPECT_EQ(at(obj_dir), c.dir_after);
        EXPECT_EQ(at(obj_sprite_flags), c.mirrored ? 0xC0 : 0x80);
        // obj_work_a counts landings and is not cleared by the third one: it goes from 2 to 3
        // while the flags move from state 0 to state 1.
        EXPECT_EQ(at(obj_work_a), c.landings + 1);
        EXPECT_EQ(at(obj_flags), c.flags_after);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06HoppingWalker, TheRandomHopStirTakesTheIncomingCarry) {
    // Sums past 255 wrap before the index is taken: $FF + $00 + 1 gives $00 and entry 0, $81 + $82
    // gives $03 and entry 3. The first two cases differ only in the carry.
    struct Case {
        uint8_t rng0, rng1, carry, index;
    } cases[] = {{0x01, 0x01, 0, 2}, {0x01, 0x01, 1, 3}, {0xFF, 0x00, 1, 0}, {0x81, 0x82, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.rng0) << " + " << int(c.rng1) << " + " << int(c.carry));
        WalkerRig rig;
        g_ram[rng_state] = c.rng0;
        g_ram[rng_state + 1] = c.rng1;
        ASSERT_TRUE(rig.enter(0xA84C, 0, c.carry));
        // Only the second random byte is rewritten; the first is an input and must survive.
        EXPECT_EQ(g_ram[rng_state], c.rng0);
        EXPECT_EQ(g_ram[rng_state + 1], static_cast<uint8_t>(c.rng0 + c.rng1 + c.carry));
        EXPECT_EQ(at(obj_yspeed_sub), kHopYSub[c.index]);
        EXPECT_EQ(at(obj_yspeed), kHopY[c.index]);
        EXPECT_EQ(at(obj_work_c), kHopWorkC[c.index]);
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B06HoppingWalker, TheSpeedSetUpFacesThePlayer) {
    for (uint16_t player_x : {0x0010, 0x00F0}) {
        WalkerRig rig(player_x);
        set(obj_xspeed_sub, 0x55);
        ASSERT_TRUE(rig.enter(0xA786));
        EXPECT_EQ(at(obj_xspeed), 0x04);
        EXPECT_EQ(at(obj_xspeed_sub), 0x00);
        // The two player positions lie on either side of the walker's x $80, so each direction is
        // taken once.
        EXPECT_EQ(at(obj_dir), player_x > 0x80 ? 0x01 : 0x02);
    }
}

// With the carry set, the object changes type at once, even with the player $70 away. With it
// clear, the routine only compares distance, and less than 8 pixels sets the latch in obj_work_b.
TEST(B06HoppingWalker, TheProximityTriggerFollowsTheEnginesCarry) {
    struct Case {
        const char* what;
        int r7_before;  // the bank the engine finds mapped: 6 or lower sets the carry
        uint16_t player_x;
        uint8_t work_b;
        bool boss;
        uint8_t work_b_after;
    } cases[] = {
        {"bank already mapped", 6, 0x00F0, 0x00, true, 0x00},
        {"bank 5 before", 5, 0x00F0, 0x00, true, 0x00},
        {"bank 7 before, player 7 px away", 7, 0x0087, 0x00, false, 0x01},
        {"bank 7 before, player 8 px to the left", 7, 0x0078, 0x00, false, 0x00},
        {"bank 7 before, latch already set", 7, 0x0080, 0x01, false, 0x01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkerRig rig(c.player_x);
        // Overrides the rig's bank 6 in both the RAM copy and the real mapping, so the engine sees
        // a consistent state before it switches banks.
        g_ram[prg_r7] = static_cast<uint8_t>(c.r7_before);
        rig.m.map_prg(28, c.r7_before);
        set(obj_flags, 0x81);
        set(obj_dir, 0x02);
        set(obj_sprite_flags, 0x80);
        set(obj_work_b, c.work_b);
        set(obj_anim, 0x11);
        // Needs the engine pass: the carry under test is left over from the engine's own bank
        // handling, which a direct entry would bypass.
        ASSERT_TRUE(rig.pass());
        if (c.boss) {
            EXPECT_EQ(at(obj_flags), 0xC0);
            EXPECT_EQ(at(obj_type), 0xC3);
            EXPECT_EQ(at(obj_hit_attr), 0xCA);
            EXPECT_EQ(at(obj_anim), 0x3D);
            EXPECT_EQ(at(obj_dir), 0x01);  // turned to the player on the right
            EXPECT_EQ(at(obj_sprite_flags), 0xC0);
        } else {
            // While the latch is set or tested nothing else may change, so state, type, animation
            // and direction are checked against their starting values.
            EXPECT_EQ(at(obj_flags), 0x81);
            EXPECT_EQ(at(obj_type), kType);
            EXPECT_EQ(at(obj_anim), 0x11);
            EXPECT_EQ(at(obj_dir), 0x02);
        }
        EXPECT_EQ(at(obj_work_b), c.work_b_after);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B06HoppingWalker, TheTurnMirrorsTheSpriteOnlyWhenTheDirectionChanges) {
    struct Case {
        const char* what;
        uint16_t player_x;
        uint8_t dir, dir_after;
        bool mirrored;
    } cases[] = {
        {"player right, facing right", 0x00F0, 0x01, 0x01, false},
        {"player right, facing left", 0x00F0, 0x02, 0x01, true},
        {"player level (straight above), facing right", 0x0080, 0x01, 0x02, true},
        {"player level, facing left", 0x0080, 0x02, 0x02, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkerRig rig(c.player_x);
        set(obj_dir, c.dir);
        set(obj_sprite_flags, 0x81);
        // Y gets an arbitrary value because the turn must hand it back unchanged.
        ASSERT_TRUE(rig.enter(0xA836, 0, 0, 0x5A));
        EXPECT_EQ(at(obj_dir), c.dir_after);
        // Only bit $40 flips, so $81 becomes $C1 and the other sprite bits stay. A player at the
        // same x counts as left, which is why facing right turns there.
        EXPECT_EQ(at(obj_sprite_flags), c.mirrored ? 0xC1 : 0x81);
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_cpu.Y, 0x5A);
    }
}

// Checks the shot in slot `s` against speed set `i`. The caller must have the walker at x $80, y
// $10 and direction 2, since those expected values are fixed here.
void expect_shot(int s, int i) {
    SCOPED_TRACE(testing::Message() << "shot " << i << " in slot " << s);
    EXPECT_EQ(at(obj_flags, s), 0x80);
    EXPECT_EQ(at(obj_type, s), 0xC6);
    EXPECT_EQ(at(obj_hit_attr, s), 0x80);
    EXPECT_EQ(at(obj_anim, s), 0x42);
    EXPECT_EQ(at(obj_dir, s), 0x02);
    EXPECT_EQ(at(obj_x, s), 0x80);
    EXPECT_EQ(at(obj_x_screen, s), 0x00);
    EXPECT_EQ(at(obj_y, s), 0xF8);  // $10 - $18, no borrow into the screen byte
    EXPECT_EQ(at(obj_y_screen, s), 0x00);
    EXPECT_EQ(at(obj_hp, s), 0x00);
    // For shot 1 the indexes are 2, 3, 6 and 7: y speed $FD.40 and x speed $02.22.
    EXPECT_EQ(at(obj_yspeed_sub, s), kShotSpeeds[2 * i]);
    EXPECT_EQ(at(obj_yspeed, s), kShotSpeeds[2 * i + 1]);
    EXPECT_EQ(at(obj_xspeed_sub, s), kShotSpeeds[4 + 2 * i]);
    EXPECT_EQ(at(obj_xspeed, s), kShotSpeeds[5 + 2 * i]);
}

TEST(B06HoppingWalker, TheTwinShotSpawnerUsesTheTwoHighestFreeSlots) {
    struct Case {
        const char* what;
        std::vector<int> free_slots;
        std::vector<int> shots;
        uint8_t count_after;
    } cases[] = {
        {"two free", {29, 17}, {29, 17}, 2},
        {"one free", {23}, {23}, 1},
        {"none free", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WalkerRig rig;
        set(obj_dir, 0x02);
        set(obj_y, 0x10);
        // Marks the slots from 16 to 31 busy except the listed ones. The walker's own slot is
        // skipped because it is already in use.
        for (int s = 16; s < 32; ++s) {
            bool keep = s == kSlot;
            for (int f : c.free_slots) keep |= s == f;
            if (!keep) set(obj_flags, 0x80, s);
            set(obj_type, 0x00, s);
        }
        set(obj_type, kType);
        // The spawner adds to this count without clearing it, so it must start at 0. The count
        // also picks the speed set of the next shot.
        g_ram[tmp_01] = 0;
        ASSERT_TRUE(rig.enter(0xA874));
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(g_ram[tmp_01], c.count_after);
        std::vector<int> made;
        // Scans downward, the order in which the spawner takes slots, so a position in `made` is
        // also the shot number: with 29 and 17 free, slot 29 holds shot 0 and slot 17 shot 1.
        for (int s = 31; s >= 16; --s)
            if (at(obj_type, s) == 0xC6) made.push_back(s);
        ASSERT_EQ(made, c.shots);
        for (size_t k = 0; k < made.size(); ++k) expect_shot(made[k], static_cast<int>(k));
    }
}

TEST(B06HoppingWalker, TheSpawnersSecondEntryWorksOnTheSlotInTmp00) {
    WalkerRig rig;
    set(obj_dir, 0x02);
    set(obj_y, 0x10);
    set(obj_dir, 0x02, 25);  // the first entry's store, made by the caller
    g_ram[tmp_00] = 25;
    // A count of 1 makes this the second shot: it takes speed set 1, the count reaches 2 and no
    // further shot follows.
    g_ram[tmp_01] = 1;
    const uint8_t y_type = at(obj_type, 3);
    ASSERT_TRUE(rig.enter(0xA881, 0, 0, 3));  // Y = 3 is not the child
    expect_shot(25, 1);
    EXPECT_EQ(at(obj_type, 3), y_type);
    EXPECT_EQ(g_ram[tmp_01], 2);
    EXPECT_EQ(g_cpu.X, kSlot);
}

}  // namespace
