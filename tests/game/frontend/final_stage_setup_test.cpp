// The final-stage set-up of 8 KB bank 24, run as task 0 on the real kernel: what it leaves
// for the stage engine's start of a life, frame by frame, and what each of its two entries
// does to the 6502 stack.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "game/ram.h"
#include "nes/mapper.h"
#include "runtime/kit.h"
#include "tests/game/frontend/entry_task_rig.h"
#include "tests/support/frontend_final_stage_tables.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"
#include "tests/support/stage_tables.h"

namespace {

using namespace entry_rig;
using namespace frontend_tables;

// What the start of a life finds.
struct AtStart {
    bool reached = false;
    std::array<uint8_t, 0x800> ram{};
    uint8_t s = 0;
    int frame = 0;
    int mirroring = -1;
    MapperState mapper{};
};
AtStart g_at;

void start_of_life() {
    g_at.reached = true;
    for (int i = 0; i < 0x800; ++i) g_at.ram[i] = g_ram[i];
    g_at.s = g_cpu.S;
    g_at.frame = g_frames;
    g_at.mirroring = mapper_get_mirroring();
    mapper_get_state(&g_at.mapper);
    scheduler_request_stop();  // the task ends here
}

uint8_t palette_colour(int i) { return static_cast<uint8_t>(0x01 + i * 3 % 0x3C); }

CartridgeBuilder final_stage_cart() {
    CartridgeBuilder cart;
    put_fixed_stage_tables(cart);
    put_stage_bank_table(cart, {});   // every stage's data in the bank of its number
    StageDataBuilder().put(cart, 3);  // stage 3's level data, streamed from room $0D on
    std::vector<uint8_t> colours;
    for (int i = 0; i < 32; ++i) colours.push_back(palette_colour(i));
    put_final_stage_palettes(cart, colours);
    return cart;
}

// Runs the set-up from one of its entries with every byte it writes set to something else.
void run_set_up(Machine& m, RoutineFn entry, bool by_jsr) {
    reset_rig(200);
    kernel_ready();
    for (uint16_t a = obj_flags; a < obj_flags + 0x300; ++a) g_ram[a] = 0x77;
    for (uint16_t a : {screen_mode, spawn_index_right, spawn_index_left, stream_screen, room_flags,
                       game_mode, stream_dir, scroll_dir, room_index, stage, stream_column,
                       room_last_offset, room_screen, menu_nt_hi, camera_screen, zp_59, weapon,
                       menu_cursor, menu_page})
        g_ram[a] = 0x44;
    for (int i = 0; i < 4; ++i) g_ram[palette_cycle_on + i] = 0x81;
    for (int i = 0; i < 32; ++i) g_ram[palette_base + i] = 0x30;
    g_ram[obj_anim_timer + 31] = 0x85;
    g_ram[progress_flags] = 0x12;
    nes_write(0xA000, 0x00);
    g_at = AtStart{};
    ScopedRoutine stand_in(kStartOfLife, kFixedBank, start_of_life, "start_of_life");
    run_task(m, entry, by_jsr);
}

TEST(FinalStageSetUp, LeavesTheFinalStageReadyForTheStartOfALife) {
    Machine m(final_stage_cart());
    run_set_up(m, registered("func_9006_b12"), false);
    ASSERT_FALSE(g_runaway);
    ASSERT_TRUE(g_at.reached);
    const auto& r = g_at.ram;

    // Stage, room and streaming.
    EXPECT_EQ(r[stage], 3);
    EXPECT_EQ(r[prg_r7], 3);
    EXPECT_EQ(g_at.mapper.mmc3_regs[7], 3);
    EXPECT_EQ(r[room_index], 0x0D);
    EXPECT_EQ(r[room_flags], 0x20);
    EXPECT_EQ(r[game_mode], 1);
    EXPECT_EQ(r[stream_dir], 1);
    EXPECT_EQ(r[scroll_dir], 1);
    EXPECT_EQ(r[room_last_offset], 0);  // from A, the column count run out
    EXPECT_EQ(r[room_screen], 0);
    EXPECT_EQ(r[camera_screen], 0x18);
    EXPECT_EQ(r[menu_nt_hi], 0x2A);
    EXPECT_EQ(r[screen_mode], 0);
    EXPECT_EQ(r[spawn_index_right], 0);
    EXPECT_EQ(r[spawn_index_left], 0);
    EXPECT_EQ(r[frame_busy], 0);
    // 33 columns rightward from column $1F of screen $17: the last is column 0 of screen $19.
    EXPECT_EQ(r[stream_column], 0x00);
    EXPECT_EQ(r[stream_screen], 0x19);
    EXPECT_EQ(g_at.mirroring, kMirrorHorizontal);

    // The player: screen $18, x $30, at the top.
    EXPECT_EQ(r[obj_x], 0x30);
    EXPECT_EQ(r[obj_x_screen], 0x18);
    EXPECT_EQ(r[obj_y], 0);
    EXPECT_EQ(r[obj_y_screen], 0);

    // Slot 31: the fixed object.
    const int s = 31;
    EXPECT_EQ(r[obj_flags + s], 0x80);
    EXPECT_EQ(r[obj_sprite_flags + s], 0x94);
    EXPECT_EQ(r[obj_type + s], 0x53);
    EXPECT_EQ(r[obj_hp + s], 0x18);
    EXPECT_EQ(r[obj_hit_attr + s], 0xC2);
    EXPECT_EQ(r[obj_xspeed + s], 1);
    EXPECT_EQ(r[obj_xspeed_sub + s], 0);
    EXPECT_EQ(r[obj_x_screen + s], 0x18);
    EXPECT_EQ(r[obj_x + s], 0xC0);
    EXPECT_EQ(r[obj_dir + s], 2);
    EXPECT_EQ(r[obj_y + s], 0);
    EXPECT_EQ(r[obj_y_screen + s], 0);
    for (uint16_t w : {obj_work_a, obj_work_b, obj_work_c, obj_work_d}) EXPECT_EQ(r[w + s], 0) << std::hex << w;
    EXPECT_EQ(r[obj_yspeed + s], 0xFF);  // the small downward speed of a slot other than 0
    EXPECT_EQ(r[obj_yspeed_sub + s], 0xAB);
    EXPECT_EQ(r[obj_anim + s], 0x99);
    EXPECT_EQ(r[obj_anim_frame + s], 0);
    EXPECT_EQ(r[obj_anim_timer + s], 0x80);  // the blink bit kept
    // Slots 1-30 cleared; the player's slot 0 is left in use.
    for (int i = 1; i < 31; ++i) EXPECT_EQ(r[obj_flags + i], 0) << "slot " << i;
    EXPECT_EQ(r[obj_flags], 0x77);

    // Graphics, palettes, music, the palette cycle off.
    EXPECT_EQ(r[chr_bank_shadow + 0], 0x50);
    EXPECT_EQ(r[chr_bank_shadow + 1], 0x52);
    EXPECT_EQ(r[chr_bank_shadow + 4], 0x1D);
    EXPECT_EQ(r[chr_bank_shadow + 5], 0x1E);
    EXPECT_EQ(g_at.mapper.mmc3_regs[0], 0x50);  // applied by the NMI on request
    EXPECT_EQ(g_at.mapper.mmc3_regs[1], 0x52);
    EXPECT_EQ(g_at.mapper.mmc3_regs[4], 0x1D);
    EXPECT_EQ(g_at.mapper.mmc3_regs[5], 0x1E);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(r[palette_base + i], palette_colour(i)) << i;
        EXPECT_EQ(r[palette_buffer + i], palette_colour(i)) << "faded in, " << i;
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r[palette_cycle_on + i], 0) << i;
    EXPECT_EQ(r[music_id], 0x0C);

    // The front-end state clear ran first.
    EXPECT_EQ(r[zp_59], 0);
    EXPECT_EQ(r[weapon], 0);
    EXPECT_EQ(r[menu_cursor], 0);
    EXPECT_EQ(r[menu_page], 0);
}

TEST(FinalStageSetUp, FadesOutWaitsAFrameStreamsAColumnAFrameThenFadesIn) {
    Machine m(final_stage_cart());
    run_set_up(m, registered("func_9006_b12"), false);
    ASSERT_FALSE(g_runaway);
    ASSERT_TRUE(g_at.reached);
    // 16 frames of fade-out and one frame; 33 frames with one column each; one frame after
    // the music request and 16 of fade-in.
    ASSERT_EQ(g_column_frames.size(), 33u);
    for (int i = 0; i < 33; ++i) EXPECT_EQ(g_column_frames[i], 17 + i) << i;
    EXPECT_EQ(g_at.frame, 16 + 1 + 33 + 1 + 16);
}

TEST(FinalStageSetUp, TheJumpEntryKeepsTheStackAndTheFirstEntryDropsAReturnAddress) {
    struct Case {
        RoutineFn entry;
        bool by_jsr;
        uint8_t s_at_start;
    };
    const Case cases[] = {
        {registered("func_9006_b12"), false, 0xBF},  // the stage loop's jump: the stack as it was
        {func_9ABE_b12, false, 0xBF},
        {func_9ABC_b12, true, 0xBF},   // the JSR's return address pulled by the two PLA
        {func_9ABE_b12, true, 0xBD},   // entered past them, the return address stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "by JSR " << c.by_jsr);
        Machine m(final_stage_cart());
        run_set_up(m, c.entry, c.by_jsr);
        ASSERT_FALSE(g_runaway);
        ASSERT_TRUE(g_at.reached);
        EXPECT_EQ(g_at.s, c.s_at_start);
        EXPECT_EQ(g_at.ram[stage], 3);
        EXPECT_EQ(g_at.ram[obj_x], 0x30);
    }
}

}  // namespace
