// PPU services: the update-buffer flush, rendering switches, VRAM fill, OAM preparation and
// clearing the objects, on a synthetic cartridge.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/game/kernel/kernel_test_support.h"
#include "tests/support/harness.h"

namespace {

using namespace kernel_test;

// ---- update buffer flush -------------------------------------------------------------------

TEST(KernelFlush, WritesRecordsUntilTheEndMark) {
    struct Case {
        const char* what;
        std::vector<uint8_t> list;
        bool column;
        std::vector<std::pair<uint16_t, uint8_t>> want;
    };
    // The count byte $1D is 29, one less than the 30 data bytes. They run down column 0 of
    // nametable 0, from $60 at $2000 to $7D at $23A0.
    std::vector<uint8_t> column_list = {0x20, 0x00, 0x1D};
    std::vector<std::pair<uint16_t, uint8_t>> column_want;
    for (int i = 0; i < 30; ++i) {
        column_list.push_back(static_cast<uint8_t>(0x60 + i));
        column_want.push_back({static_cast<uint16_t>(0x2000 + 32 * i), static_cast<uint8_t>(0x60 + i)});
    }
    column_list.push_back(0xFF);
    // The expected pairs also prove what must stay alone. After the leading $FF of the empty list
    // come bytes that look like a record for $2000, which must keep its $EE; the count 0 of the
    // one-byte list must stop before $2106.
    const Case cases[] = {
        {"empty list", {0xFF, 0x20, 0x00, 0x00, 0x77}, false, {{0x2000, 0xEE}}},
        {"one byte", {0x21, 0x05, 0x00, 0x44, 0xFF}, false, {{0x2105, 0x44}, {0x2106, 0xEE}}},
        {"two records", {0x22, 0x00, 0x01, 0x01, 0x02, 0x23, 0xC0, 0x00, 0x03, 0xFF}, false,
         {{0x2200, 0x01}, {0x2201, 0x02}, {0x23C0, 0x03}}},
        {"column", column_list, true, column_want},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m;
        for (auto& w : c.want) poke_vram(w.first, 0xEE);
        poke_vram(0x2106, 0xEE);
        for (size_t i = 0; i < c.list.size(); ++i) g_ram[ppu_update_buffer + i] = c.list[i];
        g_ram[ppu_update_flag] = 1;
        // The list carries no direction, so the flush writes with whatever step PPUCTRL bit 2
        // selects: 32 when set, 1 when clear. The $2002 read then resets the address latch, so the
        // next $2006 write is taken as the high byte.
        nes_write(0x2000, c.column ? 0x04 : 0x00);
        nes_read(0x2002);
        g_cpu.S = 0xFD;
        m.call(func_C4F8);
        EXPECT_EQ(m.ram(ppu_update_flag), 0);
        for (auto& w : c.want) EXPECT_EQ(vram(w.first), w.second) << std::hex << w.first;
        EXPECT_EQ(g_cpu.A, 0xFF);
        // Y counts down past 0, so a count of 1 writes two bytes and leaves $FF. An empty list
        // loads no count, and Y is not checked for it.
        if (c.list[0] != 0xFF) {
            EXPECT_EQ(g_cpu.Y, 0xFF);  // the last count ran out
        }
        EXPECT_EQ(g_ram[ppu_update_buffer + g_cpu.X], 0xFF);  // X at the end mark
    }
}

// ---- rendering switches, fill, OAM preparation, clear objects ---------------------------

TEST(KernelRendering, OffAndOnCountFrameBusyAndKeepXY) {
    // frame_busy works as a nesting count, going 1, 2, 1 here, so a caller that was already busy
    // stays busy after the pair. X and Y are set once and checked after both calls.
    Machine m;
    g_cpu.S = 0xFD;
    g_ram[frame_busy] = 1;
    g_ram[ppumask_shadow] = 0x18;
    g_cpu.X = 0x12;
    g_cpu.Y = 0x34;
    m.call(func_C531);
    EXPECT_EQ(m.ram(frame_busy), 2);
    // The shadow must be cleared along with the register, because the NMI writes PPUMASK from the
    // shadow on every frame and would switch rendering on again.
    EXPECT_EQ(m.ram(ppumask_shadow), 0);
    EXPECT_EQ(g_ppumask, 0);
    EXPECT_EQ(g_cpu.A, 0);
    m.call(func_C53B);
    EXPECT_EQ(m.ram(frame_busy), 1);
    EXPECT_EQ(m.ram(ppumask_shadow), 0x18);
    EXPECT_EQ(g_ppumask, 0x18);
    EXPECT_EQ(g_cpu.A, 0x18);
    EXPECT_EQ(g_cpu.X, 0x12);
    EXPECT_EQ(g_cpu.Y, 0x34);
}

TEST(KernelRendering, FillNameTableWritesTilesThenAttributes) {
    Machine m;
    poke_vram(0x2400, 0x99);
    poke_vram(0x27BF, 0x99);
    poke_vram(0x27C0, 0x99);
    g_cpu.S = 0xFD;
    // A is the high byte of the target, X the tile and Y the attribute byte. The fill covers 960
    // tiles at $2400-$27BF and 64 attribute bytes at $27C0-$27FF; the $99 markers sit on both
    // sides of that border.
    g_cpu.A = 0x24;
    g_cpu.X = 0x00;
    g_cpu.Y = 0x55;
    m.call(func_C59D);
    for (int a = 0x2400; a < 0x27C0; ++a) ASSERT_EQ(vram(static_cast<uint16_t>(a)), 0) << std::hex << a;
    for (int a = 0x27C0; a < 0x2800; ++a) ASSERT_EQ(vram(static_cast<uint16_t>(a)), 0x55) << std::hex << a;
    EXPECT_EQ(g_cpu.X, 0x00);
    EXPECT_EQ(g_cpu.Y, 0x55);
    EXPECT_EQ(m.ram(tmp_00), 0x24);
    EXPECT_EQ(m.ram(tmp_01), 0x00);
    EXPECT_EQ(m.ram(tmp_02), 0x55);
}

TEST(KernelRendering, FillPatternMemoryPages) {
    CartridgeBuilder cart;
    cart.chr_banks_8k(0);  // CHR RAM
    Machine m(cart);
    std::fill(std::begin(g_chr_ram), std::end(g_chr_ram), 0x11);
    g_cpu.S = 0xFD;
    g_cpu.A = 0x00;
    g_cpu.X = 0xAB;
    // For a target below $20 Y is a count of 256-byte pages: 16 * 256 = $1000 bytes, so $1000
    // itself must keep its $11.
    g_cpu.Y = 16;
    m.call(func_C59D);
    for (int a = 0; a < 0x1000; ++a) ASSERT_EQ(g_chr_ram[a], 0xAB) << a;
    EXPECT_EQ(g_chr_ram[0x1000], 0x11);  // no attribute pass below $20
    EXPECT_EQ(g_cpu.X, 0xAB);
    EXPECT_EQ(g_cpu.Y, 16);
}

// OAM preparation cases on a cartridge with drift and parallax tables in the fixed bank.
CartridgeBuilder oam_cart() {
    CartridgeBuilder cart;
    std::vector<uint8_t> drift, parallax;
    // Twelve overlay sprites of four bytes, $80-$AF, then two parallax sets of eight sprites,
    // $10-$4F. Each table byte is unique within its table, so a wrong source offset shows in the
    // copied value.
    for (int i = 0; i < 48; ++i) drift.push_back(static_cast<uint8_t>(0x80 + i));
    for (int i = 0; i < 64; ++i) parallax.push_back(static_cast<uint8_t>(0x10 + i));
    cart.put(30, 0xC6D8, drift);
    cart.put(30, 0xC708, parallax);
    return cart;
}

void fill_oam(uint8_t v) {
    for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = v;
}

TEST(KernelOam, HidesUnclaimedSprites) {
    struct Case {
        const char* what;
        uint8_t oam_idx, state, split, z72;
        int first_hidden;  // offset from which all y bytes are $F8
        bool sprite0_hidden;
        uint8_t oam_idx_after;
    };
    // Hiding starts at oam_index, except that player state 7 moves it to $6C and so keeps 27
    // sprites. Sprite 0 is hidden as well when the index is 4, but stays when the pass starts at
    // $0C or $6C.
    const Case cases[] = {
        {"plain", 4, 0, 0, 0, 4, true, 4},
        {"player state 7", 4, 7, 0, 0, 0x6C, false, 0x6C},
        {"menu open with drift on", 4, 0, 1, 0xFC, 4, true, 4},
        {"caller claimed three", 0x0C, 0, 0, 0, 0x0C, false, 0x0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m(oam_cart());
        fill_oam(0x22);
        g_ram[oam_index] = c.oam_idx;
        g_ram[player_state] = c.state;
        g_ram[menu_split] = c.split;
        g_ram[zp_72] = c.z72;
        g_cpu.S = 0xFD;
        m.call(func_C5E9);
        EXPECT_EQ(m.ram(oam_index), c.oam_idx_after);
        EXPECT_EQ(m.ram(oam_buffer), c.sprite0_hidden ? 0xF8 : 0x22);
        for (int i = 4; i < 256; i += 4)
            EXPECT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + i)), i >= c.first_hidden ? 0xF8 : 0x22) << i;
        EXPECT_EQ(m.ram(oam_buffer + 3), 0x22);  // x bytes untouched
        EXPECT_EQ(m.ram(zp_72), c.z72);
    }
}

TEST(KernelOam, LoadsAndDriftsTheOverlaySprites) {
    Machine m(oam_cart());
    fill_oam(0x22);
    g_ram[oam_index] = 4;
    g_ram[zp_71] = 1;
    g_ram[zp_72] = 0xFC;
    g_cpu.S = 0xFD;
    m.call(func_C5E9);  // load, even with drift already on
    EXPECT_EQ(m.ram(zp_71), 0);
    EXPECT_EQ(m.ram(zp_72), 0xFC);
    EXPECT_EQ(m.ram(oam_index), 0x30);
    // The load copies all 48 bytes from offset 0, over sprite 0 too, and moves oam_index to $30 so
    // that hiding starts behind the overlay.
    for (int i = 0; i < 48; ++i) ASSERT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + i)), 0x80 + i) << i;
    EXPECT_EQ(m.ram(oam_buffer + 48), 0xF8);

    g_ram[frame_counter] = 1;  // odd: only sprites 0-5 move
    g_ram[oam_index] = 4;
    m.call(func_C5E9);
    EXPECT_EQ(m.ram(oam_buffer), 0xF8);  // sprite 0 hidden again at offset 4
    EXPECT_EQ(m.ram(oam_buffer + 4), 0x84);
    for (int s = 0; s < 12; ++s) {
        int x = 0x80 + 4 * s + 3;
        EXPECT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + 4 * s + 3)), s < 6 ? x - 1 : x) << s;
    }
    g_ram[frame_counter] = 2;  // even: all twelve
    m.call(func_C5E9);
    for (int s = 0; s < 12; ++s) {
        int x = 0x80 + 4 * s + 3;
        // Sprites 0-5 have moved on both frames and the rest only on the even one: sprite 0 goes
        // from x $83 to $81, sprite 6 from $9B to $9A.
        EXPECT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + 4 * s + 3)), s < 6 ? x - 2 : x - 1) << s;
    }
    EXPECT_EQ(m.ram(oam_index), 0x30);
}

TEST(KernelOam, ParallaxSetMovesAtAQuarterOfTheCamera) {
    for (int parity = 0; parity < 2; ++parity) {
        Machine m(oam_cart());
        fill_oam(0x22);
        g_ram[oam_index] = 4;
        g_ram[screen_mode] = 2;
        g_ram[camera_screen] = 1;
        g_ram[scroll_x] = 0x40;
        g_ram[frame_counter] = static_cast<uint8_t>(parity);
        g_cpu.S = 0xFD;
        m.call(func_C5E9);
        // Camera screen 1 and scroll $40 make $0140, and a quarter of that is $50, which is
        // subtracted from each x.
        EXPECT_EQ(m.ram(tmp_00), 0x50);
        EXPECT_EQ(m.ram(oam_index), 0x20);
        for (int j = 0; j < 8; ++j) {
            // The low bit of frame_counter picks one of the two 32-byte sets, and the sprites are
            // stored in reverse, table entry 0 in sprite 7. The x subtraction wraps at 8 bits: $13
            // - $50 gives $C3.
            int src = 0x10 + parity * 32 + 4 * j;
            uint16_t dst = static_cast<uint16_t>(oam_buffer + 4 * (7 - j));
            EXPECT_EQ(m.ram(dst), src);
            EXPECT_EQ(m.ram(dst + 1), src + 1);
            EXPECT_EQ(m.ram(dst + 2), src + 2);
            EXPECT_EQ(m.ram(dst + 3), static_cast<uint8_t>(src + 3 - 0x50)) << j;
        }
        EXPECT_EQ(m.ram(oam_buffer + 0x20), 0xF8);
    }
}

// A slot is cleared by its flags (0) and its spawn id ($FF) alone, so obj_x keeps its old value in
// slots 1-31. Slot 0 must survive, and the overlay's load and drift bytes are reset together with
// the objects.
TEST(KernelOam, ClearObjectsKeepsThePlayerSlot) {
    Machine m;
    for (int i = 0; i < 32; ++i) {
        g_ram[obj_flags + i] = 0x80;
        g_ram[obj_spawn_id + i] = 0x07;
        g_ram[obj_x + i] = 0x33;
    }
    g_ram[zp_71] = 1;
    g_ram[zp_72] = 0xFC;
    g_cpu.S = 0xFD;
    g_cpu.Y = 0x4D;
    m.call(func_C628);
    EXPECT_EQ(m.ram(obj_flags), 0x80);
    EXPECT_EQ(m.ram(obj_spawn_id), 0x07);
    for (int i = 1; i < 32; ++i) {
        EXPECT_EQ(m.ram(static_cast<uint16_t>(obj_flags + i)), 0) << i;
        EXPECT_EQ(m.ram(static_cast<uint16_t>(obj_spawn_id + i)), 0xFF) << i;
        EXPECT_EQ(m.ram(static_cast<uint16_t>(obj_x + i)), 0x33) << i;
    }
    EXPECT_EQ(m.ram(zp_71), 0);
    EXPECT_EQ(m.ram(zp_72), 0);
    EXPECT_EQ(g_cpu.A, 0);
    EXPECT_EQ(g_cpu.X, 0);
    EXPECT_EQ(g_cpu.Y, 0x4D);
}

}  // namespace
