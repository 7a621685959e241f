// The metatile strip redraw run as the main task under the real scheduler and NMI: each of
// its four steps queues one list (checked byte for byte as the NMI finds it), four frames a
// step, the address moving up with borrow or down with carry, the attribute index moving by
// the EOR 2 rule, the palette bits merged into attribute_shadow, sound $1D once, the banks
// put back on return, and the name table as the NMI left it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

namespace {

constexpr uint8_t kStage = 3;
constexpr int kStageBank = 9;  // stage_bank_table names bank 9 for stage 3

// ---- the run ------------------------------------------------------------------------------

struct SeenList {
    int frame;
    std::vector<uint8_t> bytes;  // $0780-$078F when the NMI found ppu_update_flag raised
};
std::vector<SeenList> g_lists;
std::vector<uint8_t> g_sounds;  // ids the sound driver was asked to play
int g_nmis = 0;
bool g_runaway = false;

void frame_step() {
    if (g_ram[ppu_update_flag] != 0 && g_ram[frame_busy] == 0) {
        SeenList l{g_nmis, {}};
        for (int i = 0; i < 16; ++i) l.bytes.push_back(g_ram[ppu_update_buffer + i]);
        g_lists.push_back(l);
    }
    frame_run_nmi();
    if (++g_nmis > 200) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// Stand-in for the sound driver's request entry (8 KB bank 22 at $8000).
void driver_request() {
    g_sounds.push_back(g_cpu.A);
    return rts();
}
void driver_update() { return rts(); }

// Task 0: its own stack, Y = the table entry, a JSR to the far call, then the end of the run.
RoutineFn g_far = nullptr;
uint8_t g_entry_y = 0;
int g_start_frame = -1, g_end_frame = -1;
bool g_returned = false;
uint8_t g_s_after = 0;

void launcher() {
    ldx_imm(0xBF);
    txs();
    ldy_imm(g_entry_y);
    g_start_frame = g_nmis;
    g_returned = jsr(0xC7F0, g_far);
    g_end_frame = g_nmis;
    g_s_after = g_cpu.S;
    scheduler_request_stop();
    jsr_task(0xC7F3, func_FF21);
}
constexpr uint16_t kLauncherAddr = 0xC7E8;

uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

// The cartridge: the strip tables of bank 16, four distinct metatiles in the stage data.
CartridgeBuilder strip_cart() {
    CartridgeBuilder cart;
    // First variant: entry 0 a decoy, entry 6 the one run.
    cart.put(16, 0x80D3, {0x2A, 0x00, 0x01, 0x01, 0x01, 0x01});
    cart.put(16, 0x80D9, {0x21, 0x4C, 0x10, 0x11, 0x12, 0x13});
    cart.put(16, 0x8163, {0x3F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    cart.put(16, 0x8169, {0x2A, 0x03, 0xC0, 0x08, 0x80, 0x04});
    // Second variant: entry 12.
    cart.put(16, 0x82BC, {0x22, 0x96, 0x20, 0x21, 0x22, 0x23});
    cart.put(16, 0x834C, {0x19, 0x00, 0x02, 0x20, 0x01, 0x30});
    // Keep masks by quadrant (top-left, top-right, bottom-left, bottom-right).
    cart.put(16, 0x83D0, {0xFC, 0xF3, 0xCF, 0x3F});

    StageDataBuilder sd;
    sd.metatile(0x10, 0xA0, 0xA1, 0xA2, 0xA3, 0)
        .metatile(0x11, 0xB0, 0xB1, 0xB2, 0xB3, 0)
        .metatile(0x12, 0xC0, 0xC1, 0xC2, 0xC3, 0)
        .metatile(0x13, 0xD0, 0xD1, 0xD2, 0xD3, 0)
        .metatile(0x20, 0x60, 0x61, 0x62, 0x63, 0)
        .metatile(0x21, 0x64, 0x65, 0x66, 0x67, 0)
        .metatile(0x22, 0x68, 0x69, 0x6A, 0x6B, 0)
        .metatile(0x23, 0x6C, 0x6D, 0x6E, 0x6F, 0);
    sd.put(cart, kStageBank);
    put_stage_bank_table(cart, {0, 1, 2, kStageBank});
    return cart;
}

struct StripRun {
    explicit StripRun(RoutineFn far, uint8_t y, uint8_t r6) : m(strip_cart()) {
        g_lists.clear();
        g_sounds.clear();
        g_nmis = 0;
        g_runaway = false;
        g_returned = false;
        g_start_frame = g_end_frame = -1;
        g_far = far;
        g_entry_y = y;
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 1;
        g_ram[prg_r6] = r6;
        g_ram[prg_r7] = 0x1D;
        g_ram[stage] = kStage;
        nes_write(0x2000, 0x80);
        for (int i = 0; i < 64; ++i) g_ram[attribute_shadow + i] = static_cast<uint8_t>(0x40 + i);
    }
    void go() {
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "launcher");
        ScopedRoutine req(0x8003, 11, driver_request, "driver_request");
        ScopedRoutine upd(0x8000, 11, driver_update, "driver_update");
        g_ram[channel_table + task_state] = 8;
        g_ram[channel_table + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[channel_table + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        m.call(func_FEAA);
        ASSERT_FALSE(g_runaway);
        ASSERT_TRUE(g_returned);
    }
    Machine m;
};

void expect_list(const SeenList& seen, const std::vector<uint8_t>& want, int step) {
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(seen.bytes[i], want[i]) << "step " << step << ", byte $" << std::hex << 0x780 + i;
}

// The four steps' frames: one list each, four frames apart, 16 frames in all.
void expect_timing() {
    ASSERT_EQ(g_lists.size(), 4u);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(g_lists[k].frame - g_lists[k - 1].frame, 4) << "step " << k;
    EXPECT_EQ(g_lists[0].frame, g_start_frame);
    EXPECT_EQ(g_end_frame - g_start_frame, 16);
}

// ---- first variant: whole metatiles, up the screen ---------------------------------------

TEST(StripRedraw, FirstVariantQueuesFourTwoByTwoStepsMovingUp) {
    StripRun r(func_EE31, 6, 0x1A);
    g_ram[attribute_shadow + 0x2A] = 0xA5;
    g_ram[attribute_shadow + 0x22] = 0x5A;
    r.go();
    expect_timing();
    ASSERT_EQ(g_lists.size(), 4u);
    // Step 0: quadrant 3 keeps $3F of $A5, palette $C0. Step 1: quadrant 1 (3 EOR 2), the
    // same byte merged again. Step 2: quadrant 3 again, so the byte above ($2A - 8). The
    // address moves up $40 a step: $214C, $210C, $20CC (borrow), $208C.
    expect_list(g_lists[0], {0x21, 0x4C, 0x01, 0xA0, 0xA1, 0x21, 0x6C, 0x01, 0xA2, 0xA3,
                             0x23, 0xEA, 0x00, 0xE5, 0xFF}, 0);
    expect_list(g_lists[1], {0x21, 0x0C, 0x01, 0xB0, 0xB1, 0x21, 0x2C, 0x01, 0xB2, 0xB3,
                             0x23, 0xEA, 0x00, 0xE9, 0xFF}, 1);
    expect_list(g_lists[2], {0x20, 0xCC, 0x01, 0xC0, 0xC1, 0x20, 0xEC, 0x01, 0xC2, 0xC3,
                             0x23, 0xE2, 0x00, 0x9A, 0xFF}, 2);
    expect_list(g_lists[3], {0x20, 0x8C, 0x01, 0xD0, 0xD1, 0x20, 0xAC, 0x01, 0xD2, 0xD3,
                             0x23, 0xE2, 0x00, 0x96, 0xFF}, 3);
    EXPECT_EQ(r.m.ram(attribute_shadow + 0x2A), 0xE9);
    EXPECT_EQ(r.m.ram(attribute_shadow + 0x22), 0x96);
    EXPECT_EQ(r.m.ram(attribute_shadow + 0x1A), 0x5A);  // untouched neighbours
    EXPECT_EQ(r.m.ram(attribute_shadow + 0x32), 0x72);

    // The NMI wrote each list into the name table.
    for (auto [addr, tile] : std::vector<std::pair<uint16_t, uint8_t>>{
             {0x214C, 0xA0}, {0x214D, 0xA1}, {0x216C, 0xA2}, {0x216D, 0xA3}, {0x20CC, 0xC0},
             {0x20ED, 0xC3}, {0x208C, 0xD0}, {0x20AD, 0xD3}, {0x23EA, 0xE9}, {0x23E2, 0x96}})
        EXPECT_EQ(vram(addr), tile) << std::hex << addr;

    EXPECT_EQ(g_sounds, std::vector<uint8_t>{0x1D});
    EXPECT_EQ(g_s_after, 0xBF);
    EXPECT_EQ(r.m.ram(prg_r6), 0x1A);
    EXPECT_EQ(r.m.ram(prg_r6_applied), 0x1A);
    EXPECT_EQ(r.m.ram(prg_r7), kStage);  // the stage number, as the routine stores it
    EXPECT_EQ(r.m.ram(prg_r7_applied), kStage);
    EXPECT_EQ(r.m.ram(ppu_update_flag), 0);
}

// ---- second variant: right-hand tile column, down the screen -----------------------------

TEST(StripRedraw, SecondVariantQueuesFourOneByTwoStepsMovingDown) {
    StripRun r(func_EE44, 12, 0x1C);
    g_ram[attribute_shadow + 0x19] = 0xFF;
    g_ram[attribute_shadow + 0x21] = 0x00;
    r.go();
    expect_timing();
    ASSERT_EQ(g_lists.size(), 4u);
    // Quadrants 0, 2, 0, 2: the index moves down (+8) when EOR 2 gives 0. The address moves
    // down $40 a step: $2296, $22D6, $2316 (carry), $2356.
    expect_list(g_lists[0], {0x22, 0x96, 0x00, 0x61, 0x22, 0xB6, 0x00, 0x63, 0x23, 0xD9, 0x00, 0xFE, 0xFF}, 0);
    expect_list(g_lists[1], {0x22, 0xD6, 0x00, 0x65, 0x22, 0xF6, 0x00, 0x67, 0x23, 0xD9, 0x00, 0xEE, 0xFF}, 1);
    expect_list(g_lists[2], {0x23, 0x16, 0x00, 0x69, 0x23, 0x36, 0x00, 0x6B, 0x23, 0xE1, 0x00, 0x01, 0xFF}, 2);
    expect_list(g_lists[3], {0x23, 0x56, 0x00, 0x6D, 0x23, 0x76, 0x00, 0x6F, 0x23, 0xE1, 0x00, 0x31, 0xFF}, 3);
    EXPECT_EQ(r.m.ram(attribute_shadow + 0x19), 0xEE);
    EXPECT_EQ(r.m.ram(attribute_shadow + 0x21), 0x31);
    EXPECT_EQ(r.m.ram(attribute_shadow + 0x29), 0x69);  // untouched neighbour

    for (auto [addr, tile] : std::vector<std::pair<uint16_t, uint8_t>>{
             {0x2296, 0x61}, {0x22B6, 0x63}, {0x2356, 0x6D}, {0x2376, 0x6F}, {0x23D9, 0xEE},
             {0x23E1, 0x31}})
        EXPECT_EQ(vram(addr), tile) << std::hex << addr;
    // The left-hand tiles are not written.
    EXPECT_EQ(vram(0x2295), 0x00);

    EXPECT_EQ(g_sounds, std::vector<uint8_t>{0x1D});
    EXPECT_EQ(g_s_after, 0xBF);
    EXPECT_EQ(r.m.ram(prg_r6), 0x1C);
    EXPECT_EQ(r.m.ram(prg_r6_applied), 0x1C);
    EXPECT_EQ(r.m.ram(prg_r7), kStage);  // the stage number, as the routine stores it
    EXPECT_EQ(r.m.ram(prg_r7_applied), kStage);
}

}  // namespace
