// The frozen player: the animation held, and the 27 picture tiles in oam_buffer stepped
// through $F7, $F8, $F9 every 30 frames.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

void func_D831();
void func_D84C();

namespace {

struct FrozenRig {
    FrozenRig() {
        g_cpu.S = 0xBF;
        g_ram[player_state] = 7;
        g_ram[obj_work_a] = 30;
        for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0xA0 + i);
    }
    bool frame() {
        g_cpu.X = 0;
        return jsr(0xC000, func_D831);
    }
    Machine m;
};

TEST(FrozenPicture, StepsTheTilesEveryThirtyFramesAndHoldsTheAnimation) {
    FrozenRig rig;
    const uint8_t start[3] = {0xF7, 0xF8, 0xF9};
    for (int e = 0; e < 27; ++e) g_ram[oam_buffer + 4 * e + 1] = start[e % 3];
    for (int step = 1; step <= 3; ++step) {
        for (int f = 1; f <= 30; ++f) {
            g_ram[obj_anim_timer] = 0x05;
            ASSERT_TRUE(rig.frame());
            EXPECT_EQ(g_ram[obj_anim_timer], 0x00);
            bool stepped = f == 30;
            EXPECT_EQ(g_ram[obj_work_a], stepped ? 30 : 30 - f);
            for (int e = 0; e < 27; ++e) {
                int k = (e + step - (stepped ? 0 : 1)) % 3;
                ASSERT_EQ(g_ram[oam_buffer + 4 * e + 1], start[k]) << "step " << step << " frame " << f << " entry " << e;
            }
        }
    }
    // Only byte 1 of entries 0-26 changes: the other bytes and entry 27 on are left alone.
    for (int i = 0; i < 256; ++i) {
        if (i < 108 && (i & 3) == 1) continue;
        ASSERT_EQ(g_ram[oam_buffer + i], static_cast<uint8_t>(0xA0 + i)) << "byte " << i;
    }
}

TEST(FrozenPicture, OtherTilesCountUpUntilTheyWrapAtFA) {
    struct Case { uint8_t tile, next; };
    const Case cases[] = {{0x00, 0x01}, {0xF6, 0xF7}, {0xF9, 0xF7}, {0xFA, 0xFB}, {0xFF, 0x00}};
    FrozenRig rig;
    for (int e = 0; e < 27; ++e) g_ram[oam_buffer + 4 * e + 1] = cases[e % 5].tile;
    g_ram[obj_work_a] = 1;
    ASSERT_TRUE(rig.frame());
    for (int e = 0; e < 27; ++e) EXPECT_EQ(g_ram[oam_buffer + 4 * e + 1], cases[e % 5].next) << "entry " << e;
}

// A counter of 0 counts down through 255 frames before the first step.
TEST(FrozenPicture, ZeroCounterWaitsTwoHundredFiftySixFrames) {
    FrozenRig rig;
    g_ram[obj_work_a] = 0;
    g_ram[oam_buffer + 1] = 0xF7;
    for (int f = 1; f < 256; ++f) ASSERT_TRUE(rig.frame());
    EXPECT_EQ(g_ram[oam_buffer + 1], 0xF7);
    ASSERT_TRUE(rig.frame());
    EXPECT_EQ(g_ram[oam_buffer + 1], 0xF8);
}

// The entry at the wrap stores $F7 at offset Y + 1 and goes on with the entries below.
TEST(FrozenPicture, EntryAtTheWrapStoresF7) {
    FrozenRig rig;
    g_ram[oam_buffer + 0x09] = 0x10;
    g_ram[oam_buffer + 0x05] = 0xF8;
    g_ram[oam_buffer + 0x01] = 0xF9;
    g_cpu.Y = 0x08;
    ASSERT_TRUE(jsr(0xC000, func_D84C));
    EXPECT_EQ(g_ram[oam_buffer + 0x09], 0xF7);
    EXPECT_EQ(g_ram[oam_buffer + 0x05], 0xF9);
    EXPECT_EQ(g_ram[oam_buffer + 0x01], 0xF7);
    EXPECT_EQ(g_cpu.Y, 0xFC);
}

}  // namespace
