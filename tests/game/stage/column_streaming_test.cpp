// Column streaming and the camera's streaming step on synthetic stage data: the record
// lists of even and odd columns byte for byte (tiles, attribute records merged into the
// attribute shadow), the boundary test, the column and screen steps, the re-seed after
// vertical streaming, the split-screen rewrite, and a whole screen painted column by column
// and flushed into the PPU's name table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "tests/game/stage/scroll_rig.h"

namespace {

using namespace scroll_rig;

void set_stream(uint8_t dir, uint8_t column, uint8_t screen) {
    g_ram[stream_dir] = dir;
    g_ram[stream_column] = column;
    g_ram[stream_screen] = screen;
}

TEST(ColumnStreaming, EvenAndOddColumnsQueueTheirTilesAndMergedAttributes) {
    struct Row {
        int screen, column;
    };
    // Columns of every position within a block, in two screens of different layouts.
    const Row rows[] = {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {5, 14}, {5, 29}, {5, 31}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "screen " << r.screen << " column " << r.column);
        Rig rig;
        set_stream(1, static_cast<uint8_t>(r.column - 1), static_cast<uint8_t>(r.screen));
        if (r.column == 0) set_stream(1, 0x1F, static_cast<uint8_t>(r.screen - 1));
        g_ram[tmp_10] = 1;
        g_ram[screen_mode] = 0;
        std::vector<uint8_t> shadow = rig.shadow();
        std::vector<uint8_t> want = column_list(rig.data, r.screen, r.column, shadow);
        ASSERT_EQ(rig.m.call(func_E4F1), 1);

        EXPECT_EQ(rig.buffer(static_cast<int>(want.size())), want);
        EXPECT_EQ(want.size(), r.column & 1 ? 0x42u : 0x22u);  // terminator at $07C1 / $07A1
        EXPECT_EQ(g_ram[ppu_update_buffer + want.size()], 0xEE);  // nothing written behind it
        EXPECT_EQ(g_cpu.C, 0);
        EXPECT_EQ(g_ram[ppu_column_flag], 0xFF);
        EXPECT_EQ(g_ram[stream_column], r.column);
        EXPECT_EQ(g_ram[stream_screen], r.screen);
        EXPECT_EQ(g_ram[stream_dir], 1);
        EXPECT_EQ(g_ram[prg_r7], kStage);
        // An odd column rewrites the 8 shadow bytes of its block column, an even one none.
        for (int bi = 0; bi < 64; ++bi) {
            bool touched = (r.column & 1) && bi % 8 == r.column / 4;
            uint8_t expect = touched ? merged_attribute(rig.data, r.screen, r.column, bi / 8, shadow[bi])
                                     : shadow[static_cast<size_t>(bi)];
            EXPECT_EQ(g_ram[attribute_shadow + bi], expect) << "shadow byte " << bi;
        }
    }
}

TEST(ColumnStreaming, HandComputedOddColumnOfTheDefaultPattern) {
    // Default pattern: screen 1 shows layout 1, whose block b is 8 + b; block B has the
    // metatiles 4B..4B+3, metatile m the tiles m..m+3. Column 5 is tile column 1 of block
    // column 1: rows 0-1 come from metatile 4 x 9 = 36 (top-left quarter), right tiles 37, 39.
    Rig rig;
    set_stream(1, 4, 1);
    g_ram[tmp_10] = 1;
    ASSERT_EQ(rig.m.call(func_E4F1), 1);
    const std::vector<uint8_t> head = {0x20, 0x05, 0x1D, 37, 39, 39, 41};
    EXPECT_EQ(rig.buffer(7), head);
    // Block row 7 of layout 1 is block 8 + 57 = 65: only its top metatile 260 AND $FF = 4.
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x1F], 5);
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x20], 7);
    // First attribute record: block index 1, merged with masks $33 (new) and $CC (old).
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x21], 0x23);
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x22], 0xC1);
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x23], 0x00);
    EXPECT_EQ(g_ram[ppu_update_buffer + 0x41], 0xFF);
}

TEST(ColumnStreaming, StepsBetweenColumnsAndScreens) {
    struct Row {
        uint8_t dir_before, dir, column, screen;
        uint8_t column_after, screen_after;
    };
    const Row rows[] = {
        {1, 1, 5, 3, 6, 3},        // right inside a screen
        {2, 2, 5, 3, 4, 3},        // left inside a screen
        {1, 1, 31, 3, 0, 4},       // right from column 31: column 0 of the next screen
        {2, 2, 0, 3, 31, 2},       // left from column 0: column 31 of the previous screen
        {1, 2, 12, 3, 12, 2},      // turned left: same column, the screen to the left
        {2, 1, 12, 3, 12, 4},      // turned right: same column, the screen to the right
        {1, 1, 31, 0xFF, 0, 0},    // the stage start's paint enters screen 0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "dir " << int(r.dir_before) << "->" << int(r.dir)
                                        << " column " << int(r.column));
        Rig rig;
        set_stream(r.dir_before, r.column, r.screen);
        g_ram[tmp_10] = r.dir;
        ASSERT_EQ(rig.m.call(func_E4F1), 1);
        EXPECT_EQ(g_ram[stream_column], r.column_after);
        EXPECT_EQ(g_ram[stream_screen], r.screen_after);
        EXPECT_EQ(g_ram[stream_dir], r.dir);
        EXPECT_EQ(rig.buffer(3), (std::vector<uint8_t>{0x20, r.column_after, 0x1D}));
        std::vector<uint8_t> tiles = column_tiles(rig.data, r.screen_after, r.column_after);
        EXPECT_EQ(std::vector<uint8_t>(g_ram + ppu_update_buffer + 3, g_ram + ppu_update_buffer + 33), tiles);
    }
}

TEST(ColumnStreaming, BoundaryTestQueuesOneColumnOrTouchesNothing) {
    struct Row {
        uint8_t a, pixels;
        bool queued;
    };
    const Row rows[] = {
        {0x05, 0x00, false},  // no scroll
        {0x05, 0x02, false},  // stays inside the tile column
        {0x05, 0x03, true},   // reaches the boundary exactly
        {0x00, 0x08, true},   // a whole column
        {0x03, 0x14, true},   // several boundaries: still one column
        {0x07, 0xF9, false},  // the 8-bit sum wraps to 0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "A $" << std::hex << int(r.a) << " pixels $" << int(r.pixels));
        Rig rig;
        set_stream(1, 9, 2);
        g_ram[tmp_10] = 1;
        g_ram[tmp_03] = r.pixels;
        g_ram[ppu_column_flag] = 0;
        std::vector<uint8_t> buffer_before = rig.buffer(0x80), shadow_before = rig.shadow();
        g_cpu.A = r.a;
        ASSERT_EQ(rig.m.call(func_E4E5), 1);
        EXPECT_EQ(g_cpu.C, r.queued ? 0 : 1);
        EXPECT_EQ(g_ram[stream_column], r.queued ? 10 : 9);
        EXPECT_EQ(g_ram[ppu_column_flag], r.queued ? 0xFF : 0x00);
        if (r.queued) {
            EXPECT_EQ(rig.buffer(0x22), column_list(rig.data, 2, 10, shadow_before));
        } else {
            EXPECT_EQ(rig.buffer(0x80), buffer_before);
            EXPECT_EQ(rig.shadow(), shadow_before);
            EXPECT_EQ(g_ram[stream_screen], 2);
            EXPECT_EQ(g_ram[prg_r7], 0);  // not even the stage bank was mapped
        }
    }
}

TEST(ColumnStreaming, SplitScreenModeBuildsTheListButRaisesNoFlag) {
    Rig rig;
    set_stream(1, 6, 2);
    g_ram[tmp_10] = 1;
    g_ram[screen_mode] = 2;
    g_ram[ppu_column_flag] = 0;
    std::vector<uint8_t> want = column_list(rig.data, 2, 7, rig.shadow());
    ASSERT_EQ(rig.m.call(func_E4F1), 1);
    EXPECT_EQ(rig.buffer(static_cast<int>(want.size())), want);
    EXPECT_EQ(g_ram[ppu_column_flag], 0x00);
    EXPECT_EQ(g_cpu.C, 0);
}

// ---- the camera's streaming step ---------------------------------------------------------

TEST(StreamingStep, MeasuresTheScrollInTheDirectionOfTravel) {
    struct Row {
        uint8_t dir, prev, scroll;
        bool queued;
        uint8_t column_after;
    };
    const Row rows[] = {
        {1, 0x04, 0x04, false, 9},   // a scroll of 0 pixels queues no column
        {1, 0x04, 0x07, false, 9},   // right inside one column
        {1, 0x04, 0x09, true, 10},   // right across a boundary
        {1, 0xFC, 0x03, true, 10},   // right across a screen edge (difference 7)
        {2, 0x11, 0x10, false, 9},   // left one pixel, prev EOR $FF = $EE: 6 + 1 < 8
        {2, 0x10, 0x0F, true, 8},    // left one pixel across the boundary: 7 + 1
        {2, 0x02, 0xFB, true, 8},    // left across a screen edge (difference -7)
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << "dir " << int(r.dir) << " prev $" << int(r.prev)
                                        << " scroll $" << int(r.scroll));
        Rig rig;
        set_stream(r.dir, 9, 2);
        g_ram[tmp_10] = r.dir;
        g_ram[prev_scroll_x] = r.prev;
        g_ram[scroll_x] = r.scroll;
        g_ram[ppu_column_flag] = 0;
        std::vector<uint8_t> buffer_before = rig.buffer(0x80);
        ASSERT_EQ(rig.m.call(func_E467), 1);
        EXPECT_EQ(g_cpu.C, r.queued ? 0 : 1);
        EXPECT_EQ(g_ram[stream_column], r.column_after);
        EXPECT_EQ(g_ram[ppu_column_flag], r.queued ? 0xFF : 0x00);
        if (!r.queued) {
            EXPECT_EQ(rig.buffer(0x80), buffer_before);
        }
        // Without a column the measured distance stays in tmp_03 (a column reuses it).
        int d = static_cast<int8_t>(static_cast<uint8_t>(r.scroll - r.prev));
        if (!r.queued && d != 0) {
            EXPECT_EQ(g_ram[tmp_03], d < 0 ? -d : d);
        }
    }
}

TEST(StreamingStep, ReseedsTheColumnAfterVerticalStreaming) {
    struct Row {
        uint8_t vertical_dir, dir, scroll;
        uint8_t column_after, screen_after;
    };
    // Right: prev_scroll_x := $05, stream_column := $1F, then one step right to column 0 of
    // the next screen. Left: prev_scroll_x := 0, stream_column := 1, then one step left.
    const Row rows[] = {{4, 1, 0x08, 0x00, 3}, {8, 1, 0x08, 0x00, 3}, {4, 2, 0xFF, 0x00, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "stream_dir " << int(r.vertical_dir) << " dir " << int(r.dir));
        Rig rig;
        set_stream(r.vertical_dir, 17, 2);
        g_ram[tmp_10] = r.dir;
        g_ram[prev_scroll_x] = 0x00;
        g_ram[scroll_x] = r.scroll;
        ASSERT_EQ(rig.m.call(func_E467), 1);
        EXPECT_EQ(g_ram[stream_dir], r.dir);
        EXPECT_EQ(g_ram[prev_scroll_x], kResumeScroll[r.dir & 1]);
        EXPECT_EQ(g_ram[stream_column], r.column_after);
        EXPECT_EQ(g_ram[stream_screen], r.screen_after);
        EXPECT_EQ(g_cpu.C, 0);
    }
}

TEST(StreamingStep, SplitScreenKeepsOnlyTheRowsBelowTheSplit) {
    for (int column : {10, 11}) {
        SCOPED_TRACE(testing::Message() << "column " << column);
        Rig rig;
        set_stream(1, static_cast<uint8_t>(column - 1), 2);
        g_ram[tmp_10] = 1;
        g_ram[prev_scroll_x] = 0x07;
        g_ram[scroll_x] = 0x08;
        g_ram[screen_mode] = 2;
        g_ram[ppu_column_flag] = 0;
        std::vector<uint8_t> full = column_list(rig.data, 2, column, rig.shadow());
        ASSERT_EQ(rig.m.call(func_E467), 1);

        std::vector<uint8_t> want = {0x22, static_cast<uint8_t>(0x80 | column), 0x09};
        want.insert(want.end(), full.begin() + 3 + 20, full.begin() + 3 + 30);  // rows 20-29
        if (column & 1) {
            want.insert(want.end(), full.begin() + 0x21 + 20, full.end());  // block rows 5-7 + $FF
        } else {
            want.push_back(0xFF);
        }
        EXPECT_EQ(rig.buffer(static_cast<int>(want.size())), want);
        EXPECT_EQ(g_ram[ppu_column_flag], 0xFF);  // raised by the step itself
        EXPECT_EQ(g_cpu.C, 1);                    // carry set though a column was queued
        EXPECT_EQ(g_ram[stream_column], column);
    }
}

TEST(StreamingStep, SplitScreenWithoutScrollQueuesNothing) {
    Rig rig;
    set_stream(1, 9, 2);
    g_ram[tmp_10] = 1;
    g_ram[prev_scroll_x] = g_ram[scroll_x] = 0x40;
    g_ram[screen_mode] = 2;
    g_ram[ppu_column_flag] = 0;
    std::vector<uint8_t> before = rig.buffer(0x80);
    ASSERT_EQ(rig.m.call(func_E467), 1);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(rig.buffer(0x80), before);
    EXPECT_EQ(g_ram[ppu_column_flag], 0);
    EXPECT_EQ(g_ram[stream_column], 9);
}

// ---- a whole screen ----------------------------------------------------------------------

TEST(ColumnStreaming, ThirtyThreeColumnsPaintTheScreenIntoTheNameTable) {
    Rig rig;
    nes_write(0xA000, 1);  // horizontal mirroring, as in a room
    constexpr int kScreen = 6;
    set_stream(1, 0x1F, kScreen - 1);
    g_ram[screen_mode] = 0;
    for (int i = 0; i < 33; ++i) {
        g_ram[tmp_10] = 1;
        ASSERT_EQ(rig.m.call(func_E4F1), 1);
        ASSERT_EQ(g_cpu.C, 0);
        rig.flush_column_list();
    }
    // Columns 1-31 show the screen; column 0 was painted again from the next screen.
    const StageDataBuilder& d = rig.data;
    for (int col = 0; col < 32; ++col) {
        std::vector<uint8_t> want = column_tiles(d, col == 0 ? kScreen + 1 : kScreen, col);
        for (int row = 0; row < 30; ++row) {
            uint16_t a = static_cast<uint16_t>(0x2000 + 32 * row + col);
            ASSERT_EQ(g_ppu_nt[ppu_nt_offset(a, 3)], want[static_cast<size_t>(row)])
                << "tile row " << row << " column " << col;
        }
    }
    // Both halves of every block were merged in: the attribute table is the screen's.
    int layout = d.layout_of_screen(kScreen);
    for (int bi = 0; bi < 64; ++bi) {
        uint8_t want = d.block_attribute(d.block_at(layout, bi));
        EXPECT_EQ(g_ppu_nt[ppu_nt_offset(static_cast<uint16_t>(0x23C0 + bi), 3)], want) << "block " << bi;
        EXPECT_EQ(g_ram[attribute_shadow + bi], want) << "shadow " << bi;
    }
    EXPECT_EQ(g_ram[stream_column], 0);
    EXPECT_EQ(g_ram[stream_screen], kScreen + 1);
}

}  // namespace
