// Stage and room graphics set-up and the stage data bank switch, on synthetic cartridges.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/shadow_stack.h"
#include "tests/support/harness.h"
#include "tests/support/sprite_sets.h"

namespace {

using namespace sprite_set_fixture;

constexpr int kFixedC000 = 30;  // 8 KB bank seen at $C000 in PRG mode 0

// ---- stage and room graphics, stage data bank ------------------------------------------

constexpr int kStage = 5;  // also the 8 KB bank with the stage's graphics tables

// Stage 5's tables in bank 5, default sprite palette and stage bank table in the fixed
// bank, sprite sets in bank 1.
CartridgeBuilder stage_cart() {
    CartridgeBuilder cart = sprite_set_cart();
    cart.put(kStage, 0xAA80, {0x44, 0x46});
    // room 3: sprite set 5, palette record 2; room 0: set 1, record 0
    cart.put(kStage, 0xAA60, {0x01, 0x00});
    cart.put(kStage, 0xAA66, {0x05, 0x02});
    std::vector<uint8_t> records(20 * 3);
    for (int i = 0; i < 60; ++i) records[i] = static_cast<uint8_t>(0x20 + i);
    records[2 * 20 + 16] = 0x85;  // cycle entries of record 2
    records[2 * 20 + 17] = 0x05;
    records[2 * 20 + 18] = 0xFF;
    records[2 * 20 + 19] = 0x83;
    cart.put(kStage, 0xAA82, records);
    cart.put(kFixedC000, 0xC898, {0x3D, 0x11, 0x12, 0x13, 0x3D, 0x15, 0x16, 0x17});
    std::vector<uint8_t> banks(23);
    for (int i = 0; i < 23; ++i) banks[i] = static_cast<uint8_t>(0x40 + i);
    banks[4] = 9;
    cart.put(kFixedC000, 0xC8B9, banks);
    return cart;
}

void call_stage_graphics() {
    ENTER_ROUTINE();
    if (!jsr(0x9100, func_C816)) return;
}
void call_room_graphics() {
    ENTER_ROUTINE();
    if (!jsr(0x9100, func_C83D)) return;
}
void call_stage_bank() {
    ENTER_ROUTINE();
    if (!jsr(0x9100, func_C8A0)) return;
}

bool bank_switch_linked() { return runtime_find_routine("func_FF6B") != nullptr; }

void expect_room3_graphics() {
    // Record 2 lies at $AA82 + 40 = $AAAA: colours $AAAA-$AAB9, cycle bytes $AABA-$AABD.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(g_ram[palette_buffer + i], 0x20 + 40 + i) << i;
        EXPECT_EQ(g_ram[palette_base + i], 0x20 + 40 + i) << i;
    }
    const uint8_t on[4] = {0x80, 0x00, 0x80, 0x80};
    const uint8_t id[4] = {0x05, 0x05, 0x7F, 0x03};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_ram[palette_cycle_on + i], on[i]) << i;
        EXPECT_EQ(g_ram[palette_cycle_id + i], id[i]) << i;
        EXPECT_EQ(g_ram[palette_cycle_step + i], 0) << i;
        EXPECT_EQ(g_ram[palette_cycle_timer + i], 0) << i;
    }
    // Backdrop of the sprite half is the background's.
    EXPECT_EQ(g_ram[palette_buffer + 0x10], g_ram[palette_buffer]);
    EXPECT_EQ(g_ram[palette_base + 0x10], g_ram[palette_buffer]);
    // Sprite set 5 loaded with bank 1 mapped.
    EXPECT_EQ(g_ram[chr_bank_shadow + 4], chr_at(0xA20A));
    EXPECT_EQ(g_ram[chr_bank_shadow + 5], chr_at(0xA20B));
    EXPECT_EQ(g_ram[palette_buffer + 0x18], colour_at(0xA030 + 40));
    EXPECT_EQ(g_ram[palette_base + 0x1F], colour_at(0xA030 + 47));
    EXPECT_EQ(g_ram[palette_upload_flag], 0xFF);
    EXPECT_EQ(g_ram[chr_update_flag], 0xFF);
    EXPECT_EQ(g_ram[prg_r7], 1);
    EXPECT_EQ(nes_read(0xA200), chr_at(0xA200));  // bank 1 is what the $A000 window shows
    EXPECT_EQ(g_cpu.A, 0xFF);
}

TEST(StageGraphics, StageSetUpLoadsBanksPalettesCyclesAndSpriteSet) {
    if (!bank_switch_linked()) GTEST_SKIP() << "bank switch routine not linked";
    Machine m(stage_cart());
    m.map_prg(0, 0);
    for (int i = 0; i < 0x40; ++i) g_ram[palette_buffer + i] = 0xEE;
    for (int i = 0; i < 16; ++i) g_ram[palette_cycle_on + i] = 0xEE;
    m.set_ram(chr_bank_shadow, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
    g_ram[stage] = kStage;
    g_ram[room_index] = 3;
    g_cpu.S = 0xFD;
    ASSERT_EQ(m.call(call_stage_graphics), 1);
    EXPECT_EQ(g_cpu.S, 0xFD);
    EXPECT_EQ(g_ram[chr_bank_shadow + 0], 0x44);
    EXPECT_EQ(g_ram[chr_bank_shadow + 1], 0x46);
    EXPECT_EQ(g_ram[chr_bank_shadow + 2], 0x00);
    EXPECT_EQ(g_ram[chr_bank_shadow + 3], 0x01);
    // Default sprite palettes 0 and 1, then the backdrop entry from palette 0.
    const uint8_t sprite01[8] = {0x20 + 40, 0x11, 0x12, 0x13, 0x3D, 0x15, 0x16, 0x17};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_ram[palette_buffer + 0x10 + i], sprite01[i]) << i;
        EXPECT_EQ(g_ram[palette_base + 0x10 + i], sprite01[i]) << i;
    }
    expect_room3_graphics();
}

TEST(StageGraphics, RoomSetUpLeavesStageBanksAndDefaultSpritePalettes) {
    if (!bank_switch_linked()) GTEST_SKIP() << "bank switch routine not linked";
    Machine m(stage_cart());
    m.map_prg(0, kStage);
    for (int i = 0; i < 0x40; ++i) g_ram[palette_buffer + i] = 0xEE;
    for (int i = 0; i < 16; ++i) g_ram[palette_cycle_on + i] = 0xEE;
    m.set_ram(chr_bank_shadow, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
    g_ram[prg_r7] = kStage;
    g_ram[room_index] = 3;
    g_cpu.S = 0xFD;
    ASSERT_EQ(m.call(call_room_graphics), 1);
    EXPECT_EQ(g_cpu.S, 0xFD);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_ram[chr_bank_shadow + i], 0xA0 + i) << i;
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(g_ram[palette_buffer + 0x10 + i], 0xEE) << i;
        EXPECT_EQ(g_ram[palette_base + 0x10 + i], 0xEE) << i;
    }
    expect_room3_graphics();
}

TEST(StageGraphics, StageDataBankIsMappedUnlessScreenDataIsThere) {
    if (!bank_switch_linked()) GTEST_SKIP() << "bank switch routine not linked";
    struct Case {
        uint8_t stage, r7_before, r7_after;
    };
    const Case cases[] = {
        {4, 0x00, 9},        // the bank stored at $C8BD
        {0, 0x02, 0x40},
        {4, 0x13, 0x13},     // front end's screen data stays mapped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage * 256 + c.r7_before);
        CartridgeBuilder cart = stage_cart();
        cart.put(9, 0xA000, {0x99});
        cart.put(0x13, 0xA000, {0x13});
        cart.put(2, 0xA000, {0x02});
        Machine m(cart);
        m.map_prg(0, c.r7_before);
        g_ram[prg_r7] = c.r7_before;
        g_ram[stage] = c.stage;
        g_cpu.S = 0xFD;
        g_cpu.X = 0x5C;
        g_cpu.Y = 0xC5;
        const uint32_t cycles_before = runtime_cycle_total();
        ASSERT_EQ(m.call(call_stage_bank), 1);
        EXPECT_EQ(g_cpu.S, 0xFD);
        // JSR 6; TXA PHA TYA PHA LDA CMP BEQ 17; PLA TAY PLA TAX 12; RTS 6
        if (c.r7_before == 0x13) { EXPECT_EQ(runtime_cycle_total() - cycles_before, 41u); }
        EXPECT_EQ(g_cpu.X, 0x5C);
        EXPECT_EQ(g_cpu.Y, 0xC5);
        EXPECT_EQ(g_cpu.A, 0x5C);
        EXPECT_EQ(g_ram[prg_r7], c.r7_after);
        if (c.r7_after == 9) { EXPECT_EQ(nes_read(0xA000), 0x99); }
        if (c.r7_after == 0x13) { EXPECT_EQ(nes_read(0xA000), 0x13); }
    }
}

}  // namespace
