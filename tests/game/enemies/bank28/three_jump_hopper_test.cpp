// The hopper of bank 28 with a three-jump cycle, run through the object engine over a
// synthetic level: the jump speeds taken from its two tables by the jump number, the turn
// to the player on every third landing, walls that stop it without turning it, and a
// creator's jump number past the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/bank28/terrain.h"
#include "tests/support/behaviour_rig.h"

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 21;
constexpr uint8_t kType = 0x43;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Floor on row $90 across the screen; a wall at x $C0-$CF on lines $70-$8F.
probe_level::Level level() {
    probe_level::Level l;
    for (int x = 0; x < 0x100; x += 16) l.at(0, x, 0x90, 0x10);
    l.at(0, 0xC0, 0x70, 0x10).at(0, 0xC0, 0x80, 0x10);
    return l;
}

CartridgeBuilder cart() {
    CartridgeBuilder c = bank28_terrain::cart(level(), {{kType, 0x8AFB}});
    c.put(28, 0x8B52, {0x00, 0x80, 0x40});  // hop_yspeed_sub_table
    c.put(28, 0x8B55, {0x02, 0x01, 0x03});  // hop_yspeed_table
    c.put(28, 0x8B58, {0xBD});               // the next routine's first byte
    return c;
}

struct HopperRig : Rig {
    HopperRig(uint16_t x, uint16_t player_x) : Rig(cart()) {
        bank28_terrain::select();
        player(player_x, 0x80);
        place(kSlot, kType, x, 0x80);  // standing on the floor
        set(obj_dir, 1);
        set(obj_xspeed, 0);
        set(obj_xspeed_sub, 0x40);
    }
    struct Landing {
        int pass;
        uint8_t yspeed, yspeed_sub, work_a, work_b, dir, sprite_flags;
    };
    // Passes until `count` landings (a change of obj_work_a) were seen, at most `limit`.
    std::vector<Landing> landings(int count, int limit) {
        std::vector<Landing> out;
        for (int n = 1; n <= limit && static_cast<int>(out.size()) < count; ++n) {
            uint8_t before = at(obj_work_a);
            if (!pass()) break;
            if (at(obj_work_a) != before)
                out.push_back({n, at(obj_yspeed), at(obj_yspeed_sub), at(obj_work_a),
                               at(obj_work_b), at(obj_dir), at(obj_sprite_flags)});
        }
        return out;
    }
};

TEST(ThreeJumpHopper, CyclesThroughThreeJumpSpeedsAndTurnsToThePlayerEveryThirdLanding) {
    HopperRig rig(0x0040, 0x0010);  // the player is to the left; the hopper heads right
    std::vector<HopperRig::Landing> l = rig.landings(5, 200);
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0].pass, 1);  // it stood on the floor: the first frame lands
    EXPECT_EQ(at(obj_flags), 0x81);
    const uint8_t whole[] = {0x02, 0x01, 0x03, 0x02, 0x01};
    const uint8_t sub[] = {0x00, 0x80, 0x40, 0x00, 0x80};
    const uint8_t next[] = {1, 2, 0, 1, 2};
    const uint8_t left[] = {2, 1, 3, 2, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l[i].yspeed, whole[i]);
        EXPECT_EQ(l[i].yspeed_sub, sub[i]);
        EXPECT_EQ(l[i].work_a, next[i]);
        EXPECT_EQ(l[i].work_b, left[i]);
        if (i > 0) {
            EXPECT_GT(l[i].pass, l[i - 1].pass + 3);  // in the air in between
        }
    }
    EXPECT_EQ(l[0].dir, 1);
    EXPECT_EQ(l[1].dir, 1);
    EXPECT_EQ(l[2].dir, 2);  // third landing: toward the player
    // the sprite still faces right on the turning frame; the next move turns it
    EXPECT_EQ(l[2].sprite_flags & 0x40, 0x40);
    EXPECT_EQ(l[3].sprite_flags & 0x40, 0x00);
    EXPECT_EQ(rig.misses(), 0u);
}

TEST(ThreeJumpHopper, AWallStopsTheMoveButDoesNotTurnIt) {
    HopperRig rig(0x00B0, 0x00F0);  // heading right into the wall, the player beyond it
    set(obj_xspeed, 1);
    set(obj_xspeed_sub, 0);
    int max_x = 0;
    for (int n = 0; n < 60; ++n) {
        ASSERT_TRUE(rig.pass());
        ASSERT_EQ(at(obj_dir), 1) << "pass " << n;
        max_x = std::max(max_x, static_cast<int>(at(obj_x)));
    }
    EXPECT_GE(max_x, 0xB6);
    EXPECT_LE(max_x, 0xB8);  // held at the wall's face
    EXPECT_EQ(at(obj_x_screen), 0);
}

TEST(ThreeJumpHopper, ACreatorsJumpNumberPastTheTablesReadsTheNextBytesOnceThenWraps) {
    HopperRig rig(0x0040, 0x00F0);
    set(obj_work_a, 3);
    ASSERT_TRUE(rig.pass());
    EXPECT_EQ(at(obj_yspeed_sub), 0x02);  // $8B52 + 3: the whole-part table's first byte
    EXPECT_EQ(at(obj_yspeed), 0xBD);      // $8B55 + 3: the code after the tables
    EXPECT_EQ(at(obj_work_a), 0);
    EXPECT_EQ(at(obj_work_b), 2);
}

TEST(ThreeJumpHopper, DirectEntriesReturnWithTheSlot) {
    HopperRig rig(0x0040, 0x00F0);
    for (uint16_t addr : {0x8AFB, 0x8B0A, 0x8B19, 0x8B1E, 0x8B42, 0x8B51}) {
        SCOPED_TRACE(addr);
        ASSERT_TRUE(rig.call_addr(kSlot, addr));
        EXPECT_EQ(g_cpu.X, kSlot);
    }
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
