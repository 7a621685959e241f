// Row streaming of the vertical scroll: the record lists queued at each tile-row boundary,
// byte for byte from the stage data (a decoded row with the pair's other row saved, the
// saved row on the next crossing), the attribute halves, and the frames that queue nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"
#include "tests/support/stage_tables.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

namespace {

constexpr int kStage = 5;
constexpr int kScreen = 6;  // stream_screen: shows layout 6 of the default pattern

StageDataBuilder stage_data() {
    StageDataBuilder d;
    // Palettes that differ between metatiles, so the attribute halves show their origin.
    for (int m = 0; m < 256; ++m) d.metatile_attr(m, static_cast<uint8_t>((m * 5 + m / 3) & 3));
    return d;
}

struct Rig {
    Rig() : data(stage_data()), m(cart(data)) {
        m.map_prg(0, 0);
        g_ram[stage] = kStage;
        g_ram[prg_r7] = 0;
        g_ram[stream_screen] = kScreen;
        for (int i = 0; i < 64; ++i) g_ram[attribute_shadow + i] = static_cast<uint8_t>(0xA5 ^ (i * 29));
        for (int i = 0; i < 0x50; ++i) g_ram[ppu_update_buffer + i] = 0xEE;
        g_ram[ppu_update_flag] = 0;
    }
    static CartridgeBuilder cart(const StageDataBuilder& d) {
        CartridgeBuilder c;
        d.put(c, kStage);
        put_stage_bank_table(c, {});
        put_row_stream_tables(c);
        return c;
    }
    // One call of the row streaming with the scroll moved from `from` to `to`.
    void step(uint8_t dir, uint8_t from, uint8_t to) {
        g_ram[stream_dir] = dir;
        g_ram[prev_scroll_y] = from;
        g_ram[scroll_y] = to;
        ASSERT_TRUE(jsr(0xC800, func_E698));
    }
    std::vector<uint8_t> buffer(int n) const {
        return std::vector<uint8_t>(g_ram + ppu_update_buffer, g_ram + ppu_update_buffer + n);
    }
    // Block b (0-63) of the streamed screen's layout.
    int block(int b) const { return data.block_at(data.layout_of_screen(kScreen), b); }
    // The 32 tiles of screen row `row` (0-29).
    std::vector<uint8_t> row_tiles(int row) const {
        std::vector<uint8_t> out;
        for (int bx = 0; bx < 8; ++bx)
            for (int c = 0; c < 4; ++c) out.push_back(data.block_tile(block((row / 4) * 8 + bx), row % 4, c));
        return out;
    }
    // The attribute bytes of block row k after a decode of tile row r: the decoded block's
    // half for rows 0-1 (bits 0-3) or rows 2-3 (bits 4-7), the other half from `shadow`.
    std::vector<uint8_t> merged_attributes(int k, int r, const std::vector<uint8_t>& shadow) const {
        std::vector<uint8_t> out;
        const uint8_t take = r < 2 ? 0x0F : 0xF0;
        for (int bx = 0; bx < 8; ++bx) {
            const uint8_t fresh = data.block_attribute(block(k * 8 + bx));
            out.push_back(static_cast<uint8_t>((fresh & take) | (shadow[static_cast<size_t>(k * 8 + bx)] & ~take)));
        }
        return out;
    }
    std::vector<uint8_t> shadow() const {
        return std::vector<uint8_t>(g_ram + attribute_shadow, g_ram + attribute_shadow + 64);
    }

    StageDataBuilder data;
    Machine m;
};

std::vector<uint8_t> tile_record(uint16_t addr, const std::vector<uint8_t>& tiles) {
    std::vector<uint8_t> r{static_cast<uint8_t>(addr >> 8), static_cast<uint8_t>(addr), 0x1F};
    r.insert(r.end(), tiles.begin(), tiles.end());
    return r;
}
std::vector<uint8_t> attribute_record(int k, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> r{0x23, static_cast<uint8_t>(0xC0 | (k * 8)), 0x07};
    r.insert(r.end(), bytes.begin(), bytes.end());
    return r;
}
std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Going up from row 0 the ring's last row comes first: row 29 decoded (block row 7 at
// $23A0) alone, row 28 from the saved buffer next, with block row 7's attribute record.
TEST(RowStreaming, UpwardFirstRowsComeFromTheBottomOfTheScreen) {
    Rig r;
    g_ram[stream_column] = 0;
    const std::vector<uint8_t> shadow0 = r.shadow();
    r.step(8, 0, 237);  // the first step of the scroll up wraps the ring
    EXPECT_EQ(g_ram[stream_column], 29);
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    EXPECT_EQ(g_ram[prg_r7], kStage);
    const std::vector<uint8_t> attrs = r.merged_attributes(7, 1, shadow0);
    EXPECT_EQ(r.buffer(36), cat(tile_record(0x23A0, r.row_tiles(29)), {0xFF}));
    // The attribute record is built behind the terminator; the shadow holds the merge.
    EXPECT_EQ(std::vector<uint8_t>(g_ram + 0x07A4, g_ram + 0x07AE), cat({0xF8, 0x07}, attrs));
    std::vector<uint8_t> shadow1 = shadow0;
    for (int bx = 0; bx < 8; ++bx) shadow1[static_cast<size_t>(56 + bx)] = attrs[static_cast<size_t>(bx)];
    EXPECT_EQ(r.shadow(), shadow1);
    EXPECT_EQ(std::vector<uint8_t>(g_ram + row_saved_tiles, g_ram + row_saved_tiles + 32), r.row_tiles(28));

    // 237 -> 234 stays inside the tile row; 234 -> 231 crosses into row 28.
    g_ram[ppu_update_flag] = 0;
    r.step(8, 237, 234);
    EXPECT_EQ(g_ram[ppu_update_flag], 0);
    EXPECT_EQ(g_ram[stream_column], 29);
    r.step(8, 234, 231);
    EXPECT_EQ(g_ram[stream_column], 28);
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    EXPECT_EQ(r.buffer(47), cat(cat(tile_record(0x2380, r.row_tiles(28)), attribute_record(7, attrs)), {0xFF}));
    EXPECT_EQ(r.shadow(), shadow1);
}

// Going down from row 29 the first row is row 0 (block row 0 at $2000) with its attribute
// record, and row 1 follows alone from the saved buffer at $2020.
TEST(RowStreaming, DownwardFirstRowsComeFromTheTopOfTheScreen) {
    Rig r;
    g_ram[stream_column] = 29;
    const std::vector<uint8_t> shadow0 = r.shadow();
    g_ram[ppu_update_flag] = 0;
    r.step(4, 3, 6);  // lines 3-6: no boundary
    EXPECT_EQ(g_ram[ppu_update_flag], 0);
    EXPECT_EQ(g_ram[stream_column], 29);
    EXPECT_EQ(r.buffer(4), (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE}));

    r.step(4, 6, 9);
    EXPECT_EQ(g_ram[stream_column], 0);
    EXPECT_EQ(g_ram[ppu_update_flag], 0xFF);
    const std::vector<uint8_t> attrs = r.merged_attributes(0, 0, shadow0);
    EXPECT_EQ(r.buffer(47), cat(cat(tile_record(0x2000, r.row_tiles(0)), attribute_record(0, attrs)), {0xFF}));
    EXPECT_EQ(std::vector<uint8_t>(g_ram + row_saved_tiles, g_ram + row_saved_tiles + 32), r.row_tiles(1));

    r.step(4, 14, 17);
    EXPECT_EQ(g_ram[stream_column], 1);
    EXPECT_EQ(r.buffer(36), cat(tile_record(0x2020, r.row_tiles(1)), {0xFF}));
}

// The decode of the second pair of a block row takes the upper half of the attribute byte
// from the decoded block (tile rows 2-3) and keeps the lower half.
TEST(RowStreaming, AttributeHalvesFollowTheTileRowsStreamed) {
    struct Case {
        uint8_t dir, column_before, from, to;
        int row, k;
        uint16_t addr;
        bool with_attributes;
    };
    const Case cases[] = {
        {8, 4, 98, 95, 3, 0, 0x2060, false},     // up into row 3: a decode, rows 3 and 2
        {4, 11, 94, 97, 12, 3, 0x2180, true},    // down into row 12: rows 12 and 13
        {4, 1, 30, 33, 2, 0, 0x2040, true},     // down into row 2: the upper half
        {8, 22, 40, 37, 21, 5, 0x22A0, false},  // up into row 21: the lower half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        Rig r;
        g_ram[stream_column] = c.column_before;
        const std::vector<uint8_t> shadow0 = r.shadow();
        r.step(c.dir, c.from, c.to);
        ASSERT_EQ(g_ram[stream_column], c.row);
        const std::vector<uint8_t> attrs = r.merged_attributes(c.k, c.row % 4, shadow0);
        std::vector<uint8_t> want = tile_record(c.addr, r.row_tiles(c.row));
        if (c.with_attributes) want = cat(want, attribute_record(c.k, attrs));
        EXPECT_EQ(r.buffer(static_cast<int>(want.size()) + 1), cat(want, {0xFF}));
        std::vector<uint8_t> shadow1 = shadow0;
        for (int bx = 0; bx < 8; ++bx) shadow1[static_cast<size_t>(c.k * 8 + bx)] = attrs[static_cast<size_t>(bx)];
        EXPECT_EQ(r.shadow(), shadow1);
        const int partner = c.dir == 8 ? c.row - 1 : c.row + 1;
        EXPECT_EQ(std::vector<uint8_t>(g_ram + row_saved_tiles, g_ram + row_saved_tiles + 32), r.row_tiles(partner));
    }
}

// Scroll steps that stay inside a tile row in the direction of travel queue nothing and
// leave the row, the buffer and the flag alone; so does no movement at all.
TEST(RowStreaming, NoBoundaryNoList) {
    struct Case {
        uint8_t dir, from, to;
    };
    const Case cases[] = {
        {4, 0, 3}, {4, 4, 7}, {4, 40, 40}, {8, 7, 4}, {8, 3, 0}, {8, 40, 40}, {8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dir) + ": " + std::to_string(c.from) + " -> " + std::to_string(c.to));
        Rig r;
        g_ram[stream_column] = 10;
        const std::vector<uint8_t> before = r.buffer(0x50);
        r.step(c.dir, c.from, c.to);
        EXPECT_EQ(g_ram[stream_column], 10);
        EXPECT_EQ(g_ram[ppu_update_flag], 0);
        EXPECT_EQ(r.buffer(0x50), before);
    }
}

}  // namespace
