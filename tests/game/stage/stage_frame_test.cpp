// Services of one stage-loop pass that share the PPU update buffer: the camera's column and
// a stage hook's records written in the same frame. The buffer holds one list, so the hook's
// list replaces the column's, and with both request flags raised the NMI performs the hook's
// list twice, the second time down the columns; the streamed column never reaches the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "game/stage/internal.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "tests/game/stage/drawing_fixture.h"
#include "tests/support/stage_tables.h"

namespace {

constexpr int kStage = 5;    // the tile animation runs in stage 5 on screens 5 and $0E
constexpr int kHookBank = 9;

CartridgeBuilder frame_cart() {
    CartridgeBuilder cart;
    StageDataBuilder data;
    data.room(0, 0x20 | 0x0F);
    data.put(cart, kStage);
    put_stage_bank_table(cart, {});
    put_fixed_stage_tables(cart);
    // The tile animation's tables (bank 9 at $8000): record r at $2100 + $40 r (low byte plus
    // whatever tmp_00 holds), metatiles $A0-$AB for every step, groups 0-3 at buffer offsets
    // 0, 2, 4, 6 of the records, step bases 0.
    cart.put(kHookBank, tile_anim_addr_hi, {0x21, 0x21, 0x21, 0x21, 0x22, 0x22});
    cart.put(kHookBank, tile_anim_addr_lo, {0x00, 0x40, 0x80, 0xC0, 0x00, 0x40});
    std::vector<uint8_t> metatiles;
    for (int i = 0; i < 12; ++i) metatiles.push_back(static_cast<uint8_t>(0xA0 + i));
    cart.put(kHookBank, tile_anim_metatiles, metatiles);
    cart.put(kHookBank, tile_anim_step_base, {0, 0, 0, 0});
    cart.put(kHookBank, tile_anim_group_base, {0, 3, 6, 9});
    cart.put(kHookBank, tile_anim_buffer_offset, {0, 2, 4, 6});
    return cart;
}

// VRAM byte through the mirroring in force.
uint8_t vram(uint16_t a) { return drawing_test::vram(a); }

TEST(StageFrame, HookListReplacesTheCameraColumnAndIsSentTwiceInOneFrame) {
    drawing_test::Rig rig(frame_cart());
    nes_write(0xA000, 1);  // horizontal mirroring, as in a room that scrolls sideways
    g_ram[stage] = kStage;
    g_ram[camera_screen] = 5;
    g_ram[room_flags] = 0x20;
    g_ram[room_last_offset] = 0x0F;
    g_ram[room_screen] = 5;
    g_ram[screen_mode] = 0;
    // The player 3 px right of where it was, at screen x $84: the view moves 4 px and
    // crosses a column boundary (scroll_x 6 -> 10).
    g_ram[scroll_x] = 0x06;
    g_ram[prev_scroll_x] = 0x06;
    g_ram[obj_x] = 0x8A;
    g_ram[prev_player_x] = 0x87;
    g_ram[stream_dir] = 1;
    g_ram[stream_column] = 0x00;
    g_ram[stream_screen] = 5;
    g_ram[tile_anim_timer] = 0x08;  // AND 7 = 0: the records are written this frame
    g_ram[stage_hook_state] = 0;
    for (uint16_t a = 0x2000; a < 0x2400; ++a) drawing_test::poke_vram(a, 0x55);

    ASSERT_TRUE(rig.call(func_E16A));
    ASSERT_EQ(g_ram[ppu_column_flag], 0xFF) << "the camera queued a column";
    const uint8_t column = g_ram[stream_column];
    const uint8_t first_tile = g_ram[ppu_update_buffer + 3];

    // The hook runs later in the same pass, from bank 9 with the stage's data at $A000.
    g_ram[prg_r6] = kHookBank;
    g_ram[prg_r7] = kStage;
    rig.m.map_prg(kHookBank, kStage);
    g_ram[tmp_00] = 0;
    ASSERT_TRUE(jsr_addr(0xCB2A, 0x8009));
    ASSERT_EQ(g_ram[ppu_update_flag], 0xFF);
    EXPECT_EQ(g_ram[ppu_update_buffer], 0x21) << "the hook's list is now in the buffer";

    rig.flush();
    // The hook's first record (8 tiles at $2100) written across...
    const uint8_t t0 = g_ram[ppu_update_buffer + 3];
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vram(static_cast<uint16_t>(0x2100 + i)), g_ram[ppu_update_buffer + 3 + i]);
    // ...and again down the column at $2100 (the second pass with increment 32), which the
    // later records overwrite only where they cross it.
    EXPECT_EQ(vram(0x2100), t0);
    ASSERT_NE(g_ram[ppu_update_buffer + 4], 0x55);
    EXPECT_EQ(vram(0x2120), g_ram[ppu_update_buffer + 4]);
    // The camera's column never arrived: name-table column `column` keeps its old tiles.
    EXPECT_EQ(vram(static_cast<uint16_t>(0x2000 + column)), 0x55);
    EXPECT_NE(first_tile, 0x55);
    EXPECT_EQ(g_ram[ppu_update_flag], 0);
    EXPECT_EQ(g_ram[ppu_column_flag], 0);
}

}  // namespace
