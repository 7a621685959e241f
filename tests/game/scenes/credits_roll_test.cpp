// The credits roll and end scene of bank 15 run as task 0 with the NMI committing every
// frame, on a synthetic credits table: the 59 lines come up in their rows, the roll runs
// on for two wraps and stops, then two figures walk in, one writing twelve tile pairs
// before its jump and landing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "tests/game/frontend/screen_rig.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace {

using namespace screen_rig;

constexpr int kBank = 15;
constexpr int kLines = 59;
constexpr uint8_t kBlank = 0x24;
constexpr uint8_t kAnim0 = 0x12, kAnim1 = 0x13;
constexpr uint8_t kStartY0 = 0x70, kStartY1 = 0x78;

// Line i: written at row `rows[i]`, i % 4 + 1 blanks, i % 6 + 1 characters.
std::vector<uint8_t> line_bytes(int i, uint8_t row) {
    std::vector<uint8_t> b = {row, static_cast<uint8_t>(i % 4), static_cast<uint8_t>(i % 6)};
    for (int j = 0; j <= i % 6; ++j) b.push_back(static_cast<uint8_t>(0x80 + ((i + j) & 0x3F)));
    return b;
}
// The 32 tiles line i puts in its row.
std::array<uint8_t, 32> line_row(int i) {
    std::array<uint8_t, 32> t;
    t.fill(kBlank);
    const std::vector<uint8_t> b = line_bytes(i, 0);
    for (int j = 0; j <= b[2]; ++j) t[b[1] + 1 + j] = b[3 + j];
    return t;
}

uint8_t sprite_y(int k) { return static_cast<uint8_t>(0x10 * k + 3); }

CartridgeBuilder credits_cart(const std::vector<uint8_t>& rows) {
    CartridgeBuilder cart = screens_cart();
    for (int k = 0; k < 12; ++k)
        cart.put(kBank, static_cast<uint16_t>(0xA202 + 4 * k),
                 {sprite_y(k), static_cast<uint8_t>(0x60 + k), 0x01, static_cast<uint8_t>(0x14 * k)});
    cart.put(kBank, 0xA232, {kAnim0, kAnim1, kStartY0, kStartY1});
    for (int k = 0; k < 12; ++k) {
        cart.put(kBank, static_cast<uint16_t>(0xA236 + k), {static_cast<uint8_t>(0xC0 + k)});
        cart.put(kBank, static_cast<uint16_t>(0xA242 + k), {static_cast<uint8_t>(0xD0 + k)});
    }
    uint16_t at = 0xA300;
    for (int i = 0; i < kLines; ++i) {
        cart.put(kBank, static_cast<uint16_t>(0xA24E + i), {static_cast<uint8_t>(at)});
        cart.put(kBank, static_cast<uint16_t>(0xA289 + i), {static_cast<uint8_t>(at >> 8)});
        const std::vector<uint8_t> b = line_bytes(i, rows[i]);
        cart.put(kBank, at, b);
        at = static_cast<uint16_t>(at + b.size());
    }
    // The figures' animations: one frame each (bank 26 holds ids below $80).
    for (uint8_t a : {kAnim0, kAnim1, uint8_t{7}}) {
        const uint16_t rec = static_cast<uint16_t>(0x8C00 + 0x10 * a);
        cart.put(26, static_cast<uint16_t>(0x8000 + a), {static_cast<uint8_t>(rec)});
        cart.put(26, static_cast<uint16_t>(0x8080 + a), {static_cast<uint8_t>(rec >> 8)});
        cart.put(26, rec, {0x00, 0x08, 0x01});
    }
    return cart;
}

// What each frame left for the NMI, taken before it commits.
struct RowWrite {
    int frame;
    uint16_t addr;
    std::array<uint8_t, 32> tiles;
};
struct PairWrite {
    int frame;
    uint16_t upper, lower;
    uint8_t upper_tile, lower_tile;
};
struct Frame {
    uint8_t scroll_y, text_index, work_a, work_b, work_c, oam_index;
    uint8_t oam0_y, oam6_y;
    uint8_t flags0, flags1, x0, x1, y0, anim0;
};
std::vector<RowWrite> g_rows;
std::vector<PairWrite> g_pairs;
std::vector<Frame> g_log;

uint16_t word_at(uint16_t a) { return static_cast<uint16_t>(g_ram[a] << 8 | g_ram[a + 1]); }

void credits_frame() {
    const uint16_t buf = ppu_update_buffer;
    if (g_ram[ppu_update_flag] != 0) {
        if (g_ram[buf + 2] == 0x1F) {
            RowWrite w{g_frames + 1, word_at(buf), {}};
            for (int i = 0; i < 32; ++i) w.tiles[i] = g_ram[buf + 3 + i];
            EXPECT_EQ(g_ram[buf + 0x23], 0xFF);
            g_rows.push_back(w);
        } else {
            EXPECT_EQ(g_ram[buf + 8], 0xFF);
            g_pairs.push_back({g_frames + 1, word_at(buf), word_at(buf + 4), g_ram[buf + 3], g_ram[buf + 7]});
        }
    }
    g_log.push_back({g_ram[scroll_y], g_ram[text_index], g_ram[obj_work_a], g_ram[obj_work_b], g_ram[obj_work_c],
                     g_ram[oam_index], g_ram[oam_buffer], g_ram[oam_buffer + 24], g_ram[obj_flags],
                     g_ram[obj_flags + 1], g_ram[obj_x], g_ram[obj_x + 1], g_ram[obj_y], g_ram[obj_anim]});
    frame_step();
}

// Runs bank 15 from `entry` as the closing scenes leave it (name table $2400 shown).
void run_credits(Rig& rig, uint16_t entry, int frames) {
    g_rows.clear();
    g_pairs.clear();
    g_log.clear();
    g_start_r7 = kBank;
    g_ram[gravity] = 0x40;
    g_ram[scroll_nt] = 1;
    Machine::set_frame_callback(credits_frame);
    rig.run(entry, frames);
}

bool all_blank(const RowWrite& w) {
    return std::all_of(w.tiles.begin(), w.tiles.end(), [](uint8_t t) { return t == kBlank; });
}

// Frames are counted from 1: frame n is the n-th pass of the loop, before the n-th NMI.
int first_frame_with(const std::function<bool(const Frame&)>& pred) {
    for (size_t f = 0; f < g_log.size(); ++f)
        if (pred(g_log[f])) return static_cast<int>(f) + 1;
    return -1;
}

std::vector<uint8_t> rows_0_to_29_twice() {
    std::vector<uint8_t> rows;
    for (int i = 0; i < kLines; ++i) rows.push_back(static_cast<uint8_t>(i % 30));
    return rows;
}

TEST(CreditsRoll, Writes59LinesWrapsTwiceAndStartsTheEndScene) {
    Rig rig(credits_cart(rows_0_to_29_twice()));
    g_ram[text_index] = 0;
    run_credits(rig, 0xA000, 1500);
    EXPECT_FALSE(g_returned);
    EXPECT_LT(g_left_frame, 0);

    // A row every 16 frames while the roll runs: line i at row i % 30 on the i-th, then
    // blank rows.
    std::vector<RowWrite> lines;
    for (const RowWrite& w : g_rows) {
        if (!all_blank(w)) lines.push_back(w);
    }
    ASSERT_EQ(lines.size(), static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].frame, 16 * i + 1);
        EXPECT_EQ(lines[i].addr, 0x2400 + 32 * (i % 30));
        EXPECT_EQ(lines[i].tiles, line_row(i));
    }
    for (size_t r = 0; r < g_rows.size(); ++r) {
        EXPECT_EQ(g_rows[r].frame, static_cast<int>(16 * r + 1));
        EXPECT_EQ(g_rows[r].addr, 0x2400 + 32 * (r % 30));
    }

    // Two wraps after line 58 (written at row 28), the roll stops at scroll_y 0 and the end
    // scene takes slot 0; no row is written after that.
    const int wrap1 = first_frame_with([](const Frame& f) { return f.work_c == 1; });
    const int wrap2 = first_frame_with([](const Frame& f) { return f.work_c == 2; });
    const int end = first_frame_with([](const Frame& f) { return (f.flags0 & 0x80) != 0; });
    ASSERT_GT(wrap1, 0);
    EXPECT_EQ(wrap1, 2 * 480 - 1);  // scroll_y steps on odd frames: 240 lines in 480 frames
    EXPECT_EQ(wrap2, wrap1 + 480);
    EXPECT_EQ(end, wrap2 + 1);
    EXPECT_EQ(g_rows.size(), 90u);  // three passes of rows 0-29; the last at frame 16 * 89 + 1
    EXPECT_EQ(g_rows.back().frame, 16 * 89 + 1);
    for (size_t f = wrap2 - 1; f < g_log.size(); ++f) {
        EXPECT_EQ(g_log[f].scroll_y, 0);
        EXPECT_EQ(g_log[f].text_index, kLines);
        EXPECT_EQ(g_log[f].work_c, 2);
    }

    // The drifting sprites every frame: first six by obj_work_a, the rest by obj_work_b,
    // both 8-bit, the offsets moving 2 and 3 lines per frame; the end scene's set-up
    // restarts obj_work_a from 0.
    for (size_t f = 0; f < g_log.size(); ++f) {
        SCOPED_TRACE(f);
        const Frame& l = g_log[f];
        const int n = static_cast<int>(f) + 1;
        const int a = n < end ? n : n - end + 1;
        ASSERT_EQ(l.work_a, static_cast<uint8_t>(2 * a));
        ASSERT_EQ(l.work_b, static_cast<uint8_t>(3 * n));
        ASSERT_EQ(l.oam0_y, static_cast<uint8_t>(sprite_y(0) + 2 * (a - 1)));
        ASSERT_EQ(l.oam6_y, static_cast<uint8_t>(sprite_y(6) + 3 * (n - 1)));
        // The frame end draws the objects after the twelve sprites (the figures, later).
        if (n < end) {
            ASSERT_EQ(l.oam_index, 0x30);
        } else {
            ASSERT_GT(l.oam_index, 0x30);
        }
    }
    EXPECT_EQ(rig.m.ram(oam_buffer + 4 * 11 + 1), 0x6B);
    EXPECT_EQ(rig.m.ram(oam_buffer + 4 * 11 + 3), 0x14 * 11);
}

TEST(CreditsRoll, ALineWhoseRowNeverComesKeepsTheRollBlanking) {
    std::vector<uint8_t> rows = rows_0_to_29_twice();
    rows[0] = 30;
    Rig rig(credits_cart(rows));
    run_credits(rig, 0xA000, 1100);
    ASSERT_EQ(g_rows.size(), 1100u / 16 + 1);
    for (const RowWrite& w : g_rows) EXPECT_TRUE(all_blank(w));
    EXPECT_EQ(g_log.back().text_index, 0);
    EXPECT_EQ(g_log.back().work_c, 0);
    EXPECT_EQ(g_log.back().flags0 & 0x80, 0);
}

// Entered at the top of the frame loop with the roll already run out.
TEST(CreditsRoll, EndSceneWalksWritesTwelveTilePairsJumpsAndLands) {
    Rig rig(credits_cart(rows_0_to_29_twice()));
    g_ram[text_index] = kLines;
    g_ram[obj_work_c] = 2;
    g_ram[scroll_y] = 0;
    g_ram[frame_counter] = 1;  // as after the last scroll step: the row writer waits a frame
    run_credits(rig, 0xA01B, 420);

    ASSERT_FALSE(g_log.empty());
    const Frame& first = g_log[0];
    EXPECT_EQ(first.flags0, 0x80);
    EXPECT_EQ(first.flags1, 0x80);
    EXPECT_EQ(first.x0, 0xF7);
    EXPECT_EQ(first.x1, 0xF7);
    EXPECT_EQ(first.y0, kStartY0);
    EXPECT_EQ(first.anim0, kAnim0);
    EXPECT_EQ(rig.m.ram(obj_y + 1), kStartY1);
    EXPECT_EQ(rig.m.ram(obj_anim + 1), kAnim1);
    EXPECT_EQ(rig.m.ram(obj_sprite_flags), 0x80);
    EXPECT_TRUE(g_rows.empty());

    // Figure 1 is gone when its x reaches 0, 248 frames in.
    EXPECT_EQ(first_frame_with([](const Frame& f) { return f.flags1 == 0; }), 248);
    EXPECT_EQ(g_log[247].x1, 0);
    // Figure 0 jumps at x $20, 216 frames in, and lands at y $7D, moving right while airborne.
    const int jump = first_frame_with([](const Frame& f) { return f.anim0 == 7; });
    EXPECT_EQ(jump, 216);
    uint8_t top = 0xFF;
    for (size_t f = jump - 1; f < g_log.size(); ++f) top = std::min(top, g_log[f].y0);
    EXPECT_LT(top, kStartY0);
    EXPECT_EQ(g_log[jump - 1].x0, 0x21);  // the jump's first step runs in its own frame
    // Each frame after: a step (x + 1) while y is at most $7C, else y held at $7D.
    for (size_t f = jump; f < g_log.size(); ++f) {
        SCOPED_TRACE(f);
        const bool airborne = g_log[f - 1].y0 <= 0x7C;
        EXPECT_EQ(g_log[f].x0, static_cast<uint8_t>(g_log[f - 1].x0 + (airborne ? 1 : 0)));
        if (!airborne) {
            EXPECT_EQ(g_log[f].y0, 0x7D);
        }
    }
    EXPECT_EQ(g_log.back().y0, 0x7D);
    EXPECT_GT(g_log.back().x0, 0x21);

    // Twelve pairs, right to left at x $B0 ... $58, rows 14 and 16, columns 21 down to 10.
    ASSERT_EQ(g_pairs.size(), 12u);
    auto vram = [](uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; };
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g_pairs[k].frame, 0xF8 - 0xB0 + 8 * k);
        EXPECT_EQ(g_pairs[k].upper, 0x25D5 - k);
        EXPECT_EQ(g_pairs[k].lower, 0x2615 - k);
        EXPECT_EQ(g_pairs[k].upper_tile, 0xC0 + k);
        EXPECT_EQ(g_pairs[k].lower_tile, 0xD0 + k);
        EXPECT_EQ(vram(static_cast<uint16_t>(0x25D5 - k)), 0xC0 + k);
        EXPECT_EQ(vram(static_cast<uint16_t>(0x2615 - k)), 0xD0 + k);
    }
    // At x $50 the pair still moves on, with nothing written.
    EXPECT_EQ(rig.m.ram(ppu_update_buffer + 1), 0xC9);
    EXPECT_EQ(rig.m.ram(ppu_update_buffer + 5), 0x09);
    EXPECT_EQ(rig.m.ram(obj_work_d), 12);
    for (const Frame& f : g_log) {
        EXPECT_EQ(f.scroll_y, 0);
        EXPECT_EQ(f.text_index, kLines);
    }
}

}  // namespace
