// The facing-direction mover of bank 5: obj_dir bit 1 alone picks left, every other value
// moves right; the facing bit of the sprite flags is rewritten to the way taken; a wall in
// the probe set of that side blocks it (carry set); the $A45D entry always moves right.
#include <gtest/gtest.h>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/enemies/probe_set_terrain.h"
#include "tests/support/behaviour_rig.h"

void func_A451_b2();
void func_A45D_b2();

namespace {

using behaviour_rig::Rig;

constexpr int kSlot = 22;
constexpr uint8_t kType = 0xB2;

constexpr behaviour_rig::SlotReader<kSlot> at;
constexpr behaviour_rig::SlotWriter<kSlot> set;

// Walls on lines $60-$9F: x $A0-$AF (right of the object) and $50-$5F (left of it).
// Column set $20 probes x+8 (right), $21 x-8 (left); a stray set would find no wall.
CartridgeBuilder cart() {
    probe_level::Level l;
    for (int y = 0x60; y < 0xA0; y += 0x10) l.at(0, 0xA0, y, 0x10).at(0, 0x50, y, 0x10);
    return probe_set_terrain::cart(l, {{}, {0x21}, {}}, {{kType, 0xA451}});
}

struct MoverRig : Rig {
    MoverRig(uint8_t x, uint8_t dir, uint8_t sprite_flags) : Rig(cart()) {
        probe_set_terrain::select();
        m.map_prg(28, 5);
        g_ram[prg_r7] = 5;
        player(0x0080, 0x80);
        place(kSlot, kType, x, 0x80);
        set(obj_dir, dir);
        set(obj_sprite_flags, sprite_flags);
        set(obj_xspeed, 0x02);
        set(obj_xspeed_sub, 0x80);
    }
};

TEST(B05FacingMover, OnlyBitOneOfTheDirectionMeansLeft) {
    struct Case {
        uint8_t dir;
        bool left;
    } cases[] = {{0x00, false}, {0x01, false}, {0x02, true}, {0x03, true},
                 {0x04, false}, {0x08, false}, {0x06, true}, {0x09, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir));
        // The sprite starts facing the other way, so the rewrite shows.
        MoverRig rig(0x80, c.dir, c.left ? 0xC0 : 0x80);
        ASSERT_TRUE(rig.call(kSlot, func_A451_b2));
        EXPECT_EQ(at(obj_x), c.left ? 0x7D : 0x82);
        EXPECT_EQ(at(obj_x_sub), 0x80);
        EXPECT_EQ(at(obj_x_screen), 0x00);
        EXPECT_EQ(at(obj_sprite_flags), c.left ? 0x80 : 0xC0);
        EXPECT_EQ(at(obj_dir), c.dir);  // the direction itself is not changed
        EXPECT_EQ(g_cpu.C, 0) << "moved freely";
        EXPECT_EQ(g_cpu.X, kSlot);
        EXPECT_EQ(rig.misses(), 0u);
    }
}

TEST(B05FacingMover, AWallOnTheSideTakenBlocksIt) {
    struct Case {
        uint8_t x, dir;
        uint8_t held_x;  // where the probe point is held at the wall's edge
    } cases[] = {{0x96, 0x01, 0x98}, {0x69, 0x02, 0x68}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "obj_dir " << int(c.dir));
        MoverRig rig(c.x, c.dir, 0x80);
        ASSERT_TRUE(rig.call(kSlot, func_A451_b2));
        EXPECT_EQ(g_cpu.C, 1) << "blocked";
        EXPECT_EQ(at(obj_x), c.held_x);
        EXPECT_NE(g_ram[tmp_10] & 0x10, 0) << "a solid tile was met";
        EXPECT_EQ(g_cpu.X, kSlot);
    }
}

TEST(B05FacingMover, TheRightHalfMovesRightWhateverTheDirection) {
    MoverRig rig(0x80, 0x02, 0x80);
    ASSERT_TRUE(rig.call(kSlot, func_A45D_b2));
    EXPECT_EQ(at(obj_x), 0x82);
    EXPECT_EQ(at(obj_sprite_flags), 0xC0);
    EXPECT_EQ(g_cpu.C, 0);
}

TEST(B05FacingMover, RunsAsTheObjectEnginesBehaviourInBankFive) {
    MoverRig rig(0x80, 0x02, 0x80);
    ASSERT_TRUE(rig.frames(3));
    EXPECT_EQ(at(obj_x), 0x78);
    EXPECT_EQ(at(obj_x_sub), 0x80);
    EXPECT_EQ(g_ram[prg_r7], 5);
    EXPECT_EQ(rig.misses(), 0u);
}

}  // namespace
