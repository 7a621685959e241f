// Level-data decode: screen pointer, block pointer, block decode and the blank-metatile rule.
#include <gtest/gtest.h>

#include <string>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "tests/game/stage/drawing_fixture.h"

namespace {
using namespace drawing_test;

// Reads a 6502 pointer, low byte first. The shift binds tighter than the OR, so $40 at zp and $AF
// at zp + 1 give $AF40.
uint16_t word_at(uint16_t zp) { return static_cast<uint16_t>(g_ram[zp] | g_ram[zp + 1] << 8); }

TEST(BlockDecode, ScreenPointerAddressesTheLayout) {
    StageDataBuilder data;
    data.screen(0x11, 7).screen(0x2F, 0x1F);
    Rig r(drawing_cart(data));
    // The routines here are entered below the level that maps a bank, so the test maps the stage
    // bank itself before the screen_map reads.
    r.m.map_prg(0, kStageBank);
    struct Case {
        uint8_t layout;
        uint16_t want;
    };
    // A layout is 64 bytes, so the pointer is $AF00 + 64 * layout: $06 gives $AF00 + $180 = $B080.
    // $FF checks the arithmetic at its extreme, $AF00 + $3FC0.
    for (Case c : {Case{0x00, 0xAF00}, Case{0x01, 0xAF40}, Case{0x06, 0xB080}, Case{0x1F, 0xB6C0},
                   Case{0xFF, 0xEEC0}}) {
        SCOPED_TRACE(std::to_string(c.layout));
        g_cpu.A = c.layout;
        g_cpu.X = 0x5A;
        g_cpu.Y = 0xA5;
        ASSERT_TRUE(r.call(func_E8B4));
        EXPECT_EQ(word_at(screen_ptr), c.want);
        // What stays in tmp_00 is the high byte of 64 * layout: for $1F that is $07, and $AF + $07
        // makes the $B6 of $B6C0.
        EXPECT_EQ(g_ram[tmp_00], c.layout >> 2);
        EXPECT_EQ(g_cpu.X, 0x5A);
        EXPECT_EQ(g_cpu.Y, 0xA5);
    }
    // By stage screen: screen_map byte Y.
    for (uint8_t y : {uint8_t{0x11}, uint8_t{0x2F}, uint8_t{0x03}}) {
        g_cpu.Y = y;
        ASSERT_TRUE(r.call(func_E8B1));
        EXPECT_EQ(word_at(screen_ptr), 0xAF00 + 64 * data.layout_of_screen(y));
        EXPECT_EQ(g_cpu.Y, y);
    }
}

TEST(BlockDecode, BlockPointerMapsTheStageBankAndFindsTheBlock) {
    StageDataBuilder data;
    // The same layout position holds $C1 here and $17 in bank $13, so the resulting pointer tells
    // which bank was read.
    data.layout_block(4, 0x2D, 0xC1);
    CartridgeBuilder cart = drawing_cart(data);
    StageDataBuilder screens_bank;  // the front end's screen bank 19
    screens_bank.layout_block(4, 0x2D, 0x17);
    screens_bank.put(cart, 0x13);
    Rig r(cart);
    struct Case {
        const char* what;
        uint8_t prg_r7_before, want_r7, want_block;
    };
    // A block takes four bytes from $B700 on: $C1 gives $B700 + $304 = $BA04, and $17 gives $B75C.
    for (Case c : {Case{"stage bank mapped", 0, kStageBank, 0xC1},
                   Case{"screen bank stays", 0x13, 0x13, 0x17}}) {
        SCOPED_TRACE(c.what);
        // The mapped window and its RAM copy prg_r7 have to agree, because the second case expects
        // the bank already in place to be kept.
        r.m.map_prg(0, c.prg_r7_before);
        g_ram[prg_r7] = c.prg_r7_before;
        g_ram[screen_ptr] = 0x00;
        g_ram[screen_ptr + 1] = 0xB0;  // layout 4
        g_ram[block_index] = 0x2D;
        g_cpu.X = 0x33;
        ASSERT_TRUE(r.call(func_E882));
        EXPECT_EQ(g_ram[prg_r7], c.want_r7);
        EXPECT_EQ(word_at(tmp_00), 0xB700 + 4 * c.want_block);
        EXPECT_EQ(g_cpu.Y, 0x2D);
        EXPECT_EQ(g_cpu.X, 0x33);
    }
    // From a block id, with tmp_01 cleared by the caller: no bank change, X and Y kept.
    g_ram[prg_r7] = 0x07;
    g_ram[tmp_01] = 0;
    g_cpu.A = 0xFF;
    g_cpu.X = 1;
    g_cpu.Y = 2;
    ASSERT_TRUE(r.call(func_E88D));
    // $FF * 4 = $3FC overflows a byte by two bits, so this id checks that the carries reach the
    // high byte: $B700 + $3FC.
    EXPECT_EQ(word_at(tmp_00), 0xBAFC);
    EXPECT_EQ(g_ram[prg_r7], 0x07);
    EXPECT_EQ(g_cpu.X, 1);
    EXPECT_EQ(g_cpu.Y, 2);
}

TEST(BlockDecode, DecodesSixteenTilesAndTheAttributeByte) {
    StageDataBuilder data = varied_stage();
    data.layout_block(2, 0, 0x10).layout_block(2, 0x1B, 0x8E).layout_block(2, 0x3F, 0xFF);
    // One block by hand: palettes 1, 2, 3, 0 (top-left .. bottom-right) give %00111001.
    data.block(0x8E, 0x40, 0x41, 0x42, 0x43);
    // The low two bits of the last argument are the palette: $11, $22, $73 and $F0 give 1, 2, 3
    // and 0. The high nibble is the type and must not leak into the attribute byte.
    data.metatile(0x40, 0xA0, 0xA1, 0xA2, 0xA3, 0x11).metatile(0x41, 0xB0, 0xB1, 0xB2, 0xB3, 0x22);
    data.metatile(0x42, 0xC0, 0xC1, 0xC2, 0xC3, 0x73).metatile(0x43, 0xD0, 0xD1, 0xD2, 0xD3, 0xF0);
    Rig r(drawing_cart(data));
    g_ram[screen_ptr] = 0x80;
    g_ram[screen_ptr + 1] = 0xAF;  // layout 2
    // The order matters: the checks after the loop read what the last decode left in the buffer
    // and in tmp_10.
    for (uint8_t bi : {uint8_t{0}, uint8_t{0x3F}, uint8_t{0x1B}}) {  // $1B (block $8E) last
        SCOPED_TRACE(std::to_string(bi));
        g_ram[block_index] = bi;
        // Set again on each pass, since the previous decode replaced it with an attribute byte.
        g_ram[tmp_10] = 0x0C;  // name-table bits in, attribute byte out
        ASSERT_TRUE(r.call(func_E7F1));
        uint8_t blk = data.block_at(2, bi);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(g_ram[tile_block_buffer + 4 * row + col], data.block_tile(blk, row, col))
                    << "row " << row << " col " << col;
        EXPECT_EQ(g_ram[tmp_10], data.block_attribute(blk));
    }
    // Written out by hand, so it also checks the builder's own block_tile. Each metatile fills a 2
    // x 2 quarter: $A0 $A1 lie in row 0, $A2 $A3 in row 1.
    const uint8_t want[16] = {0xA0, 0xA1, 0xB0, 0xB1, 0xA2, 0xA3, 0xB2, 0xB3,
                              0xC0, 0xC1, 0xD0, 0xD1, 0xC2, 0xC3, 0xD2, 0xD3};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_ram[tile_block_buffer + i], want[i]) << i;
    EXPECT_EQ(g_ram[tmp_10], 0x39);
}

// Block $21 at block_index 13 (odd column): its top-right metatile $51 is a removable block
// (type $70); its bit is mask $20 ($EB82[4 + 1]) of byte 6, or of byte 38 for an odd screen.
TEST(BlockDecode, RemovedBlocksDrawAsTileZeroOnlyInStagesTwoAndNine) {
    StageDataBuilder data;
    // Each block has four removal bits, so two blocks share a byte: 13 >> 1 = 6. A screen's 64
    // blocks take 32 bytes, which puts the odd screen's byte at 6 + 32 = 38.
    data.layout_block(0, 13, 0x21).block(0x21, 0x50, 0x51, 0x52, 0x53);
    data.metatile(0x50, 0x11, 0x12, 0x13, 0x14, 0x11);
    data.metatile(0x51, 0x21, 0x22, 0x23, 0x24, 0x72);
    data.metatile(0x52, 0x31, 0x32, 0x33, 0x34, 0x13);
    data.metatile(0x53, 0x41, 0x42, 0x43, 0x44, 0x10);
    struct Case {
        const char* what;
        uint8_t stage, type, screen;
        int byte;
        uint8_t mask;
        bool blank;
    };
    // Each false row breaks one condition of the rule: the screen's half of the bits, the bit
    // itself ($DF is all but $20), the stage or the type.
    const Case cases[] = {
        {"stage 2, bit set", 2, 0x70, 0, 6, 0x20, true},
        {"stage 9, odd screen", 9, 0x70, 1, 38, 0x20, true},
        {"stage 9, bit of the other screen", 9, 0x70, 1, 6, 0x20, false},
        {"stage 2, other bits only", 2, 0x70, 0, 6, 0xDF, false},
        {"stage 3 keeps type $70", 3, 0x70, 0, 6, 0x20, false},
        {"stage 2, other type", 2, 0x60, 0, 6, 0x20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Palette 2 is kept whatever the type, so the attribute byte is $39 in every case. The
        // cartridge is built after this change, once per case.
        data.metatile_attr(0x51, static_cast<uint8_t>(c.type | 0x02));
        Rig r(drawing_cart(data));
        g_ram[stage] = c.stage;
        g_ram[stream_screen] = c.screen;
        g_ram[screen_ptr] = 0x00;
        // Points straight at layout 0 for both screens, so stream_screen affects the choice of
        // removal byte but not the block drawn.
        g_ram[screen_ptr + 1] = 0xAF;
        g_ram[block_index] = 13;
        for (int i = 0; i < 64; ++i) g_ram[removed_block_bits + i] = 0;
        g_ram[removed_block_bits + c.byte] = c.mask;
        ASSERT_TRUE(r.call(func_E7F1));
        // The top-right quarter covers columns 2 and 3 of rows 0 and 1, hence offsets 2, 3, 6 and
        // 7.
        const uint8_t tr[4] = {g_ram[tile_block_buffer + 2], g_ram[tile_block_buffer + 3],
                               g_ram[tile_block_buffer + 6], g_ram[tile_block_buffer + 7]};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tr[i], c.blank ? 0 : 0x21 + i) << i;
        // The other quarters and the palette bits are drawn as always.
        EXPECT_EQ(g_ram[tile_block_buffer + 0], 0x11);
        EXPECT_EQ(g_ram[tile_block_buffer + 15], 0x44);
        EXPECT_EQ(g_ram[tmp_10], 0x39);  // palettes 1, 2, 3, 0
    }
}

TEST(BlockDecode, BlankCheckKeepsXAndY) {
    StageDataBuilder data;
    data.metatile(0x51, 0x21, 0x22, 0x23, 0x24, 0x70);
    Rig r(drawing_cart(data));
    r.m.map_prg(0, kStageBank);
    g_ram[stage] = 2;
    g_ram[stream_screen] = 0;
    g_ram[block_index] = 0;
    // Quarter number within the block, 0 to 3 from top-left to bottom-right; 3 selects mask $08.
    g_ram[tmp_02] = 3;
    g_ram[removed_block_bits] = 0x08;  // $EB82[3]: bottom-right of an even block
    // A filler that is neither 0 nor a tile of metatile $51 shows both a missed clear and a stray
    // write.
    for (int i = 0; i < 16; ++i) g_ram[tile_block_buffer + i] = 0xEE;
    // $0A is the buffer offset of the bottom-right quarter's first tile (row 2, column 2), and Y
    // carries the metatile id.
    g_cpu.X = 0x0A;
    g_cpu.Y = 0x51;
    ASSERT_TRUE(r.call(func_E834));
    EXPECT_EQ(g_cpu.X, 0x0A);
    EXPECT_EQ(g_cpu.Y, 0x51);
    for (int i = 0; i < 16; ++i) {
        // Bottom-right quarter: 4 * row + column for rows 2 and 3, columns 2 and 3.
        bool cleared = i == 10 || i == 11 || i == 14 || i == 15;
        EXPECT_EQ(g_ram[tile_block_buffer + i], cleared ? 0 : 0xEE) << i;
    }
}

}  // namespace
