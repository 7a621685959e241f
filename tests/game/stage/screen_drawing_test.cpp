// Screen and block writers: their record lists byte for byte, a whole screen painted through
// the NMI's flush, and how the flush performs these lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "tests/game/stage/drawing_fixture.h"
#include "tests/game/stage/scroll_rig.h"

namespace {
using namespace drawing_test;

constexpr uint8_t kLayout = 3;  // screen_ptr $AFC0

void point_at_layout(uint8_t layout) {
    // A layout takes 64 bytes, one block id for each cell of an 8 by 8 grid, so layout 3 starts at
    // $AF00 + $C0 = $AFC0. The pointer is stored low byte first.
    uint16_t p = static_cast<uint16_t>(0xAF00 + 64 * layout);
    g_ram[screen_ptr] = static_cast<uint8_t>(p);
    g_ram[screen_ptr + 1] = static_cast<uint8_t>(p >> 8);
}

// The four (or two) tile-row records of a half row: hi, lo + 32k, $0F, 16 tiles.
std::vector<uint8_t> half_row_records(const StageDataBuilder& data, uint8_t first, uint8_t hi,
                                      uint8_t lo, int rows) {
    // Only the low byte moves from record to record. That holds for the half rows used here, which
    // start at low byte $00, $10, $80 or $90: the largest sum is $90 + $60 = $F0, so no carry into
    // the high byte is needed.
    std::vector<uint8_t> out;
    for (int k = 0; k < rows; ++k) {
        out.push_back(hi);
        out.push_back(static_cast<uint8_t>(lo + 32 * k));
        // The length byte is the tile count minus one, so $0F announces 16 tiles.
        out.push_back(0x0F);
        // A record runs across all four blocks at one tile row, so each block's tiles are spread
        // over the records instead of lying together.
        for (int b = 0; b < 4; ++b)
            for (int col = 0; col < 4; ++col)
                out.push_back(data.block_tile(data.block_at(kLayout, first + b), k, col));
    }
    return out;
}

TEST(ScreenDrawStep, QueuesTheTileRowsOfFourBlocks) {
    StageDataBuilder data = varied_stage();
    struct Case {
        uint8_t done, hi, lo;  // PPU address of the half row in name table $2400
        int rows;
    };
    // The done count is also the index of the next block, eight to a block row. $1C is row 3,
    // column 4: $2400 + 3 * $80 + 4 * 4 = $2590. From $38 on the blocks lie in block row 7, where
    // only tile rows 28 and 29 exist, hence two records.
    for (Case c : {Case{0x00, 0x24, 0x00, 4}, Case{0x1C, 0x25, 0x90, 4}, Case{0x30, 0x27, 0x00, 4},
                   Case{0x38, 0x27, 0x80, 2}, Case{0x3C, 0x27, 0x90, 2}}) {
        SCOPED_TRACE(std::to_string(c.done));
        Rig r(drawing_cart(data));
        point_at_layout(kLayout);
        g_ram[screen_draw_done] = c.done;
        // The value is combined with the high byte of a $2000-based address, so $04 selects name
        // table $2400, $08 selects $2800 and $00 selects $2000.
        g_ram[tmp_10] = 0x04;
        // The filler differs from the terminator, so an $FF found later at offset $4C must have
        // been written by the call.
        for (int i = 0; i < 0x50; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
        ASSERT_TRUE(r.call(func_EF8C));
        std::vector<uint8_t> want = half_row_records(data, c.done, c.hi, c.lo, c.rows);
        want.push_back(0xFF);
        EXPECT_EQ(r.buffer(static_cast<int>(want.size())), want);
        // Four records of 3 + 16 bytes fill $4C bytes, so this is the terminator of a full list.
        // It is written for the two-row cases too, although their list already ends at offset $26.
        EXPECT_EQ(g_ram[ppu_update_buffer + 0x4C], 0xFF);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(g_ram[attribute_shadow + c.done + b], data.block_attribute(data.block_at(kLayout, c.done + b)));
        // The progress count moves on by the four blocks queued, and block_index is left at the
        // same value. The next call resumes from there.
        EXPECT_EQ(g_ram[screen_draw_done], c.done + 4);
        EXPECT_EQ(g_ram[block_index], c.done + 4);
        EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    }
}

TEST(ScreenDrawStep, AfterTheLastBlockQueuesTheAttributeTable) {
    Rig r(drawing_cart(varied_stage()));
    for (int i = 0; i < 64; ++i) g_ram[attribute_shadow + i] = static_cast<uint8_t>(i * 5 + 1);
    // $40 means that all 64 blocks are queued. The next call then sends the attribute bytes
    // gathered in attribute_shadow, not tiles, and the count returns to 0.
    g_ram[screen_draw_done] = 0x40;
    g_ram[tmp_10] = 0x08;
    g_cpu.X = 0x42;
    ASSERT_TRUE(r.call(func_EF8C));
    // $23C0 with the name table bits $08 gives $2BC0. $3F stands for 64 bytes, so the list is 3 +
    // 64 + 1 = $44 bytes long.
    std::vector<uint8_t> want = {0x2B, 0xC0, 0x3F};
    for (int i = 0; i < 64; ++i) want.push_back(static_cast<uint8_t>(i * 5 + 1));
    want.push_back(0xFF);
    EXPECT_EQ(r.buffer(0x44), want);
    EXPECT_EQ(g_ram[screen_draw_done], 0);
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    // X must survive the call, while Y is left at $FF, so a caller can keep an index in X only.
    EXPECT_EQ(g_cpu.X, 0x42);
    EXPECT_EQ(g_cpu.Y, 0xFF);
}

// 16 half rows and the attribute table, each performed by the NMI before the next call.
TEST(ScreenDrawStep, SeventeenCallsPaintTheWholeNameTable) {
    StageDataBuilder data = varied_stage();
    CartridgeBuilder cart = drawing_cart(data);
    cart.vertical_mirroring(true);
    Rig r(cart);
    nes_write(0xA000, 0x00);  // MMC3 mirroring: vertical, $2400 is a page of its own
    // Both name tables are filled, so a tile that was never painted shows up in $2400 and a stray
    // write shows up in $2000.
    for (int a = 0x2000; a < 0x2800; ++a) poke_vram(static_cast<uint16_t>(a), 0xEE);
    point_at_layout(kLayout);
    g_ram[screen_draw_done] = 0;
    for (int call = 1; call <= 17; ++call) {
        g_ram[tmp_10] = 0x04;
        ASSERT_TRUE(r.call(func_EF8C));
        r.flush();
        // The count is 0 both before the first call and after the last. The sixteenth call leaves
        // $40, so a return to 0 marks the screen as complete only once the attribute table has
        // been queued.
        EXPECT_EQ(g_ram[screen_draw_done] == 0, call == 17) << "call " << call;
    }
    for (int ty = 0; ty < 30; ++ty)
        for (int tx = 0; tx < 32; ++tx) {
            // Tile row 29, column 31 belongs to block 8 * 7 + 7 = 63, at row 1 and column 3 inside
            // it. Rows 2 and 3 of the last block row are never looked up.
            uint8_t blk = data.block_at(kLayout, 8 * (ty / 4) + tx / 4);
            ASSERT_EQ(vram(static_cast<uint16_t>(0x2400 + 32 * ty + tx)), data.block_tile(blk, ty % 4, tx % 4))
                << "tile row " << ty << " column " << tx;
        }
    for (int b = 0; b < 64; ++b) {
        uint8_t attr = data.block_attribute(data.block_at(kLayout, b));
        EXPECT_EQ(vram(static_cast<uint16_t>(0x27C0 + b)), attr) << b;
        EXPECT_EQ(g_ram[attribute_shadow + b], attr) << b;
    }
    EXPECT_EQ(vram(0x2000), 0xEE);  // the other name table is left alone
}

TEST(SingleBlockRedraw, QueuesFourTileRowsAndTheAttributeByte) {
    StageDataBuilder data = varied_stage();
    data.layout_block(kLayout, 0x1D, 0x8E).block(0x8E, 0x40, 0x41, 0x42, 0x43);
    // The four metatiles fill the block as top left, top right, bottom left and bottom right.
    // Their palettes 1, 2, 3 and 0 pack from the low bits up: 1 + (2 << 2) + (3 << 4) + 0 = $39,
    // the attribute byte expected below.
    data.metatile(0x40, 0xA0, 0xA1, 0xA2, 0xA3, 0x11).metatile(0x41, 0xB0, 0xB1, 0xB2, 0xB3, 0x22);
    data.metatile(0x42, 0xC0, 0xC1, 0xC2, 0xC3, 0x03).metatile(0x43, 0xD0, 0xD1, 0xD2, 0xD3, 0x00);
    Rig r(drawing_cart(data));
    for (int i = 0; i < 64; ++i) g_ram[attribute_shadow + i] = 0x55;
    g_ram[block_index] = 0x1D;  // block row 3, column 5
    g_ram[tmp_10] = 0x08;
    // On this path Y carries the layout number, and the block id is read from that layout at
    // block_index.
    g_cpu.Y = kLayout;
    ASSERT_TRUE(r.call(func_EEAB));
    // The block starts at $2800 + 3 * $80 + 5 * 4 = $2994 and its attribute byte lies at $2BC0 +
    // $1D = $2BDD. Length $03 means four tiles and $00 means one byte.
    const std::vector<uint8_t> want = {
        0x29, 0x94, 0x03, 0xA0, 0xA1, 0xB0, 0xB1,  //
        0x29, 0xB4, 0x03, 0xA2, 0xA3, 0xB2, 0xB3,  //
        0x29, 0xD4, 0x03, 0xC0, 0xC1, 0xD0, 0xD1,  //
        0x29, 0xF4, 0x03, 0xC2, 0xC3, 0xD2, 0xD3,  //
        0x2B, 0xDD, 0x00, 0x39, 0xFF};
    EXPECT_EQ(r.buffer(static_cast<int>(want.size())), want);
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    EXPECT_EQ(g_cpu.X, 0xFF);
    EXPECT_EQ(g_ram[prg_r7], kStageBank);
    // The game's copy of the attribute table does not learn the new byte.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(g_ram[attribute_shadow + i], 0x55) << i;
}

TEST(SingleBlockRedraw, BlockRowSevenSendsTwoTileRowsAndTheAttributeByte) {
    StageDataBuilder data = varied_stage();
    Rig r(drawing_cart(data));
    g_ram[block_index] = 0x3A;
    g_ram[tmp_10] = 0x00;
    g_cpu.Y = kLayout;
    ASSERT_TRUE(r.call(func_EEAB));
    uint8_t blk = data.block_at(kLayout, 0x3A);
    std::vector<uint8_t> want;
    // Block $3A is row 7, column 2, so it starts at $2388. A third tile row would begin at $23C8,
    // inside the attribute table, and overwrite palette data.
    for (int k = 0; k < 2; ++k) {
        want.insert(want.end(), {0x23, static_cast<uint8_t>(0x88 + 32 * k), 0x03});
        for (int col = 0; col < 4; ++col) want.push_back(data.block_tile(blk, k, col));
    }
    want.insert(want.end(), {0x23, 0xFA, 0x00, data.block_attribute(blk), 0xFF});
    EXPECT_EQ(r.buffer(static_cast<int>(want.size())), want);

    // Performed: tile rows 28 and 29 and the one attribute byte; nothing else of $23C0-$23FF.
    for (int a = 0x2380; a < 0x2400; ++a) poke_vram(static_cast<uint16_t>(a), 0xEE);
    r.flush();
    for (int col = 0; col < 4; ++col) {
        EXPECT_EQ(vram(static_cast<uint16_t>(0x2388 + col)), data.block_tile(blk, 0, col));
        EXPECT_EQ(vram(static_cast<uint16_t>(0x23A8 + col)), data.block_tile(blk, 1, col));
    }
    for (int a = 0x23C0; a < 0x2400; ++a)
        EXPECT_EQ(vram(static_cast<uint16_t>(a)), a == 0x23FA ? data.block_attribute(blk) : 0xEE) << a;
}

TEST(SingleBlockRedraw, BackgroundChangeDrawsABlockIdFromTheBankInPlace) {
    StageDataBuilder data = varied_stage();
    Rig r(drawing_cart(data));
    // The bank has to be in place before the call, because the block is decoded from whatever is
    // mapped.
    r.m.map_prg(0, kStageBank);
    g_ram[prg_r7] = kStageBank;
    g_ram[stage] = 0x13;  // would name another bank; this path maps nothing
    g_ram[bg_change] = 0x80;
    // With bg_change at $80 the block id comes from tmp_11. Y holds an unrelated value to show
    // that no layout lookup takes part.
    g_ram[tmp_11] = 0x9C;
    g_ram[block_index] = 0x09;  // row 1, column 1
    g_ram[tmp_10] = 0x04;
    g_cpu.Y = 0x77;
    ASSERT_TRUE(r.call(func_EEAB));
    std::vector<uint8_t> want;
    for (int k = 0; k < 4; ++k) {
        want.insert(want.end(), {0x24, static_cast<uint8_t>(0x84 + 32 * k), 0x03});
        for (int col = 0; col < 4; ++col) want.push_back(data.block_tile(0x9C, k, col));
    }
    want.insert(want.end(), {0x27, 0xC9, 0x00, data.block_attribute(0x9C), 0xFF});
    EXPECT_EQ(r.buffer(static_cast<int>(want.size())), want);
    EXPECT_EQ(g_ram[prg_r7], kStageBank);
}

// The redraw leaves attribute_shadow stale, so the next odd column streamed through that
// block merges its half of the attribute byte into the old byte, not the redrawn one.
TEST(SingleBlockRedraw, LaterOddColumnMergesIntoTheStaleShadowByte) {
    scroll_rig::Rig rig;
    const int screen = 2, col = 1, row = 2, bi = 8 * row + col / 4;
    // Index 16 of the rig's shadow pattern holds $0A. Column 1 keeps the bits of $CC, here $08,
    // and replaces those of $33, so the search below needs a block whose $CC bits differ from $08.
    const uint8_t old = g_ram[attribute_shadow + bi];
    // A block id whose attribute half that the column keeps differs from the old byte's.
    uint8_t id = 0;
    while ((rig.data.block_attribute(id) & scroll_rig::kOldMask[col]) == (old & scroll_rig::kOldMask[col])) ++id;
    rig.m.map_prg(0, scroll_rig::kStage);
    g_ram[prg_r7] = scroll_rig::kStage;
    g_ram[bg_change] = 0x80;
    g_ram[tmp_11] = id;
    g_ram[block_index] = bi;
    g_ram[tmp_10] = 0x00;
    g_cpu.S = kStackTop;
    ASSERT_TRUE(jsr(0xC000, func_EEAB));
    // Four tile records of 7 bytes take $1C bytes and the attribute record's header 3 more, which
    // puts its value at offset $1F.
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x1F], rig.data.block_attribute(id));
    EXPECT_EQ(g_ram[attribute_shadow + bi], old);

    g_ram[bg_change] = 0;
    g_ram[stream_dir] = 1;
    // Streaming to the right steps the column by one before drawing, so starting at col - 1 yields
    // column 1. Only odd columns carry attribute records.
    g_ram[stream_column] = col - 1;
    g_ram[stream_screen] = screen;
    g_ram[tmp_10] = 1;
    g_ram[screen_mode] = 0;
    ASSERT_TRUE(jsr(0xC000, func_E4F1));
    const uint8_t merged = scroll_rig::merged_attribute(rig.data, screen, col, row, old);
    const uint8_t from_redraw = scroll_rig::merged_attribute(rig.data, screen, col, row, rig.data.block_attribute(id));
    // Both candidates share the fresh half and differ only in the kept half. Without this check
    // the expectations below could pass whichever byte had been merged.
    ASSERT_NE(merged, from_redraw);
    // The column record takes 3 + 30 = $21 bytes. Four-byte attribute records follow, one per
    // block row, each with its value in the last byte.
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x21 + 4 * row + 3], merged);  // record of block row 2
    EXPECT_EQ(g_ram[attribute_shadow + bi], merged);
}

TEST(EraseUnderObject, QueuesTwoRowsOfTwoBlankTilesInNameTable2000) {
    struct Case {
        uint8_t x, y, hi, lo;
    };
    // The position is rounded down to a 16-pixel cell. For x $37 and y $5A that is cell 3, 5, so
    // tile column 6 and row 10: $2000 + 10 * 32 + 6 = $2146.
    for (Case c : {Case{0x00, 0x00, 0x20, 0x00}, Case{0x37, 0x5A, 0x21, 0x46},
                   Case{0x8F, 0xC4, 0x23, 0x10}, Case{0xF7, 0xE5, 0x23, 0x9E}}) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Rig r(drawing_cart(StageDataBuilder()));
        g_ram[obj_x + 7] = c.x;
        g_ram[obj_y + 7] = c.y;
        g_ram[ppu_update_flag] = 0;
        g_ram[ppu_column_flag] = 0;
        g_cpu.X = 7;
        g_cpu.Y = 0x3C;
        // Carry starts as the opposite of the expected result, so the clear carry that reports
        // success must come from the call.
        g_cpu.C = 1;
        ASSERT_TRUE(r.call(func_EE57));
        const std::vector<uint8_t> want = {c.hi, c.lo, 0x01, 0x00, 0x00,
                                           c.hi, static_cast<uint8_t>(c.lo | 0x20), 0x01, 0x00, 0x00, 0xFF};
        EXPECT_EQ(r.buffer(11), want);
        EXPECT_EQ(g_cpu.C, 0);
        EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
        EXPECT_EQ(g_cpu.X, 7);
        EXPECT_EQ(g_cpu.Y, 0x3C);
    }
}

TEST(EraseUnderObject, RefusesWhileAListIsPending) {
    struct Case {
        uint8_t update, column;
    };
    // Either flag alone is enough to refuse, and any nonzero value counts, not just $FF.
    for (Case c : {Case{0xFF, 0x00}, Case{0x00, 0x01}, Case{0x01, 0xFF}}) {
        SCOPED_TRACE(std::to_string(c.update) + "," + std::to_string(c.column));
        Rig r(drawing_cart(StageDataBuilder()));
        for (int i = 0; i < 11; ++i) g_ram[ppu_update_buffer + i] = static_cast<uint8_t>(0x30 + i);
        g_ram[ppu_update_flag] = c.update;
        g_ram[ppu_column_flag] = c.column;
        g_ram[obj_x] = 0x40;
        g_ram[obj_y] = 0x40;
        g_cpu.X = 0;
        g_cpu.C = 0;
        ASSERT_TRUE(r.call(func_EE57));
        EXPECT_EQ(g_cpu.C, 1);
        // The pending list must stay intact because the next flush still has to perform it. Carry
        // set tells the caller that nothing was queued.
        for (int i = 0; i < 11; ++i) EXPECT_EQ(g_ram[ppu_update_buffer + i], 0x30 + i) << i;
        EXPECT_EQ(g_ram[ppu_update_flag], c.update);
        EXPECT_EQ(g_ram[ppu_column_flag], c.column);
    }
}

// How the NMI performs these lists: an empty list, one-byte records under the column
// increment, and both flags at once.
TEST(DrawingListFlush, EmptyListWritesNothing) {
    Rig r(drawing_cart(StageDataBuilder()));
    for (int a = 0x2000; a < 0x2400; ++a) poke_vram(static_cast<uint16_t>(a), 0xEE);
    g_ram[ppu_update_buffer] = 0xFF;
    // Read as a record, these bytes would put $12 at $2000, which the check for untouched filler
    // would catch.
    g_ram[ppu_update_buffer + 1] = 0x20;  // what lies behind the terminator is never read
    g_ram[ppu_update_buffer + 2] = 0x00;
    g_ram[ppu_update_buffer + 3] = 0x00;
    g_ram[ppu_update_buffer + 4] = 0x12;
    g_ram[ppu_update_flag] = 0xFF;
    r.flush();
    for (int a = 0x2000; a < 0x2400; ++a) ASSERT_EQ(vram(static_cast<uint16_t>(a)), 0xEE) << a;
    EXPECT_EQ(g_ram[ppu_update_flag], 0);
}

TEST(DrawingListFlush, ColumnIncrementWritesTheAttributeRecordAsOneByte) {
    StageDataBuilder data = varied_stage();
    Rig r(drawing_cart(data));
    g_ram[block_index] = 0x00;
    g_ram[tmp_10] = 0x00;
    g_cpu.Y = kLayout;
    ASSERT_TRUE(r.call(func_EEAB));
    // The redraw raised the across flag. Clearing it leaves the column pass as the only one to
    // run.
    g_ram[ppu_update_flag] = 0;
    g_ram[ppu_column_flag] = 0xFF;
    for (int a = 0x2000; a < 0x2400; ++a) poke_vram(static_cast<uint16_t>(a), 0xEE);
    r.flush();
    uint8_t blk = data.block_at(kLayout, 0);
    EXPECT_EQ(vram(0x23C0), data.block_attribute(blk));
    // $23E0 is 32 bytes past the attribute byte, where a second byte of that record would land
    // under this increment.
    EXPECT_EQ(vram(0x23E0), 0xEE);
    // The last tile-row record, down from $2060: its four tiles on rows 3-6 of column 0.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(vram(static_cast<uint16_t>(0x2060 + 32 * j)), data.block_tile(blk, 3, j)) << j;
    EXPECT_EQ(vram(0x2001), 0xEE);
    EXPECT_EQ(g_ram[ppu_column_flag], 0);
}

TEST(DrawingListFlush, BothFlagsWriteTheListAcrossThenDown) {
    StageDataBuilder data = varied_stage();
    Rig r(drawing_cart(data));
    g_ram[block_index] = 0x00;
    g_ram[tmp_10] = 0x00;
    g_cpu.Y = kLayout;
    ASSERT_TRUE(r.call(func_EEAB));
    // The redraw has already set ppu_update_flag, so the flush now finds both flags raised and
    // goes through the same list twice.
    g_ram[ppu_column_flag] = 0x01;
    for (int a = 0x2000; a < 0x2400; ++a) poke_vram(static_cast<uint16_t>(a), 0xEE);
    r.flush();
    uint8_t blk = data.block_at(kLayout, 0);
    auto t = [&](int row, int col) { return data.block_tile(blk, row, col); };
    // Across: row 0 stays where only the first pass wrote it.
    EXPECT_EQ(vram(0x2001), t(0, 1));
    EXPECT_EQ(vram(0x2003), t(0, 3));
    EXPECT_EQ(vram(0x2023), t(1, 3));
    // Down, second: each record's first tile heads its column, the last record runs on.
    EXPECT_EQ(vram(0x2000), t(0, 0));
    // Each record runs four rows down column 0 and the next starts one row lower, overwriting its
    // tail: $2020 first receives t(0, 1) and then t(1, 0). Only the last record keeps all four
    // tiles, from $2060 to $20C0.
    EXPECT_EQ(vram(0x2020), t(1, 0));
    EXPECT_EQ(vram(0x2040), t(2, 0));
    EXPECT_EQ(vram(0x2060), t(3, 0));
    EXPECT_EQ(vram(0x2080), t(3, 1));
    EXPECT_EQ(vram(0x20C0), t(3, 3));
    // A one-byte record lands on the same address under either increment, so the second pass
    // leaves the attribute unchanged.
    EXPECT_EQ(vram(0x23C0), data.block_attribute(blk));
    EXPECT_EQ(g_ram[ppu_update_flag], 0);
    EXPECT_EQ(g_ram[ppu_column_flag], 0);
}

}  // namespace
