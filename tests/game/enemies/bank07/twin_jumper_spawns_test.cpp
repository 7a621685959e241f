// The twin jumpers' spawns of bank 7: the second twin linked to the first (flags $C0 over
// the child set-up's $80), the fast shot placed by the 16-bit offset table by obj_dir AND 2,
// the volley that fills slots 16-18 only as far as they are free in a row, and nothing at
// all when slots 16-31 are full.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/behaviour_rig.h"

// Calls three spawn routines on a parent twin in slot 25 and reads the outcome straight from the
// slot arrays in RAM. Each case builds a fresh SpawnRig, marks some slots as taken, makes one call
// and checks the new objects. The twin and the single shot take the highest free slot, counting
// down from 31, while the volley counts up from 16. In all tests X must hold the parent's slot
// again after the call.
void func_A880_b3();
void func_A8D3_b3();
void func_A92A_b3();

namespace {

using behaviour_rig::Rig;

// The parent itself takes one of slots 16-31, but lies outside the volley's 16-18. The filler's
// type differs from the types the tests look for.
constexpr int kTwin = 25;
constexpr uint8_t kTwinType = 0xD6, kFiller = 0x01;

constexpr behaviour_rig::SlotReader<> at;
constexpr behaviour_rig::SlotWriter<> set;
uint16_t x_of(int slot) { return static_cast<uint16_t>(at(obj_x_screen, slot) << 8 | at(obj_x, slot)); }

CartridgeBuilder cart() {
    CartridgeBuilder c = behaviour_rig::cart();
    // Two little-endian words, $0010 and $FFF0. The index obj_dir AND 2 is already a byte offset:
    // direction 1 gives 0 and reads $0010, direction 2 gives 2 and reads $FFF0.
    c.put(7, 0xA96E, {0x10, 0x00, 0xF0, 0xFF});  // +16 moving right, -16 moving left
    return c;
}

struct SpawnRig : Rig {
    SpawnRig(uint16_t x, uint8_t dir) : Rig(cart()) {
        m.map_prg(28, 7);
        g_ram[prg_r7] = 7;
        player(0x0010, 0x20);
        place(kTwin, kTwinType, x, 0x74);
        set(obj_y_screen, 0x01, kTwin);
        set(obj_dir, dir, kTwin);
        set(obj_sprite_flags, 0xC0, kTwin);
    }
    // Leave kTwin out of the list, or the filler would overwrite the parent under test.
    void occupy(const std::vector<int>& slots) {
        for (int s : slots) place(s, kFiller, 0x0030, 0x30);
    }
};

TEST(B07TwinJumperSpawns, TheSecondTwinIsLinkedToTheFirstAndMarkedBoss) {
    struct Case {
        std::vector<int> used;
        int child;
    } cases[] = {{{}, 31}, {{31, 30}, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "child slot " << c.child);
        SpawnRig rig(0x01F8, 0x02);
        rig.occupy(c.used);
        set(obj_work_a, 0x55, c.child);  // stale bytes of a freed object
        set(obj_flags, 0x00, c.child);
        ASSERT_TRUE(rig.call(kTwin, func_A880_b3));
        EXPECT_EQ(g_cpu.X, kTwin);
        EXPECT_EQ(g_ram[tmp_00], kTwin);
        // The link runs both ways: each twin's obj_work_b holds the other's slot number.
        EXPECT_EQ(at(obj_work_b, kTwin), c.child);
        EXPECT_EQ(at(obj_work_b, c.child), kTwin);
        // The stale $55 has to go: a second twin with obj_work_a set starts without waiting for
        // the first.
        EXPECT_EQ(at(obj_work_a, c.child), 0x00);
        EXPECT_EQ(at(obj_flags, c.child), 0xC0) << "boss bit over the child set-up's $80, state 0";
        EXPECT_EQ(at(obj_type, c.child), 0xD7);
        EXPECT_EQ(at(obj_anim, c.child), 0x33);
        EXPECT_EQ(at(obj_anim_frame, c.child), 0x01);
        EXPECT_EQ(at(obj_hp, c.child), 0x1C);
        EXPECT_EQ(at(obj_hit_attr, c.child), 0x8A);
        EXPECT_EQ(x_of(c.child), 0x01F8) << "no offset";
        EXPECT_EQ(at(obj_y, c.child), 0x74);
        EXPECT_EQ(at(obj_y_screen, c.child), 0x01);
        EXPECT_EQ(at(obj_dir, c.child), 0x02);
        // The parent's $C0 with bit $10 added.
        EXPECT_EQ(at(obj_sprite_flags, c.child), 0xD0);
    }
}

TEST(B07TwinJumperSpawns, TheShotIsPlacedByTheOffsetOfItsDirection) {
    // The sums cross the screen byte on purpose: $01F8 + $10 = $0208 carries, $0108 - $10 = $00F8
    // borrows. Directions 3 and 0 show that only bit 1 counts: 3 AND 2 = 2 moves left, 0 AND 2 = 0
    // moves right.
    struct Case {
        uint16_t x;
        uint8_t dir;
        uint16_t shot_x;
    } cases[] = {{0x01F8, 0x01, 0x0208}, {0x0108, 0x02, 0x00F8}, {0x0080, 0x03, 0x0070}, {0x0080, 0x00, 0x0090}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dir " << int(c.dir));
        SpawnRig rig(c.x, c.dir);
        ASSERT_TRUE(rig.call(kTwin, func_A8D3_b3));
        EXPECT_EQ(g_cpu.X, kTwin);
        EXPECT_EQ(at(obj_flags, 31), 0x80);
        EXPECT_EQ(at(obj_type, 31), 0x40);
        EXPECT_EQ(at(obj_xspeed, 31), 0x04);
        EXPECT_EQ(at(obj_xspeed_sub, 31), 0x00);
        EXPECT_EQ(at(obj_anim, 31), 0x50);
        EXPECT_EQ(at(obj_hit_attr, 31), 0x8B);
        EXPECT_EQ(x_of(31), c.shot_x);
        EXPECT_EQ(at(obj_y, 31), 0x74) << "only x is offset";
        EXPECT_EQ(at(obj_y_screen, 31), 0x01);
        EXPECT_EQ(at(obj_dir, 31), c.dir);
        EXPECT_EQ(x_of(kTwin), c.x);
    }
}

TEST(B07TwinJumperSpawns, WithSlots16To31FullTheTwinAndTheShotChangeNothing) {
    const RoutineFn spawns[] = {func_A880_b3, func_A8D3_b3};
    for (RoutineFn fn : spawns) {
        SpawnRig rig(0x0080, 0x01);
        for (int s = 16; s < 32; ++s)
            if (s != kTwin) rig.occupy({s});
        g_ram[engine_slot] = kTwin;  // as the call sets them
        g_ram[gravity] = 0x55;
        std::array<uint8_t, 0x800> before;
        // Taken after all the set-up, so that any difference found below comes from the call.
        std::memcpy(before.data(), g_ram, before.size());
        ASSERT_TRUE(rig.call(kTwin, fn));
        EXPECT_EQ(g_cpu.X, kTwin);
        EXPECT_EQ(g_ram[tmp_00], kTwin);
        // Byte 0 is left out of the comparison, and tmp_00 has its own check above.
        for (int a = 0x0001; a < 0x0800; ++a) {
            if (a >= 0x0100 && a < 0x0200) continue;  // the stack page
            ASSERT_EQ(g_ram[a], before[a]) << "RAM $" << std::hex << a;
        }
    }
}

TEST(B07TwinJumperSpawns, TheVolleyFillsSlots16To18AsFarAsTheyAreFreeInARow) {
    // A used slot ends the volley instead of being skipped: with 17 taken, 18 stays empty although
    // it is free. With 16 taken nothing is made, and slots 19 and 20 have no influence.
    struct Case {
        std::vector<int> used;
        std::vector<int> made;
    } cases[] = {
        {{}, {16, 17, 18}},
        {{17}, {16}},
        {{16}, {}},
        {{18}, {16, 17}},
        {{19, 20}, {16, 17, 18}},
    };
    for (const Case& c : cases) {
        SpawnRig rig(0x00FA, 0x01);
        rig.occupy(c.used);
        ASSERT_TRUE(rig.call(kTwin, func_A92A_b3));
        EXPECT_EQ(g_cpu.X, kTwin);
        std::vector<int> made;
        // Looks past slot 18 as well, so a shot put in a higher slot would show up in the list.
        for (int s = 16; s < 32; ++s)
            if (at(obj_type, s) == 0xB9) made.push_back(s);
        EXPECT_EQ(made, c.made);
        for (int s : made) {
            SCOPED_TRACE(testing::Message() << "slot " << s);
            EXPECT_EQ(at(obj_flags, s), 0x80);
            EXPECT_EQ(at(obj_anim, s), 0x4A);
            EXPECT_EQ(at(obj_hit_attr, s), 0x8B);
            EXPECT_EQ(at(obj_xspeed, s), 0x03);
            EXPECT_EQ(at(obj_xspeed_sub, s), 0x00);
            EXPECT_EQ(at(obj_yspeed, s), 0x03);
            EXPECT_EQ(at(obj_yspeed_sub, s), 0x00);
            EXPECT_EQ(at(obj_work_a, s), 0xB4);
            EXPECT_EQ(at(obj_work_b, s), 0x96);
            // $00FA + $0010 = $010A; clearing the low two bits gives $0108, with the carry in the
            // screen byte.
            EXPECT_EQ(x_of(s), 0x0108) << "$FA + $10 across the screen, rounded down to 4";
            EXPECT_EQ(at(obj_y, s), 0x74);
            EXPECT_EQ(at(obj_dir, s), 0x01);
        }
    }
}

}  // namespace
