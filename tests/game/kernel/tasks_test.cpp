// Task services and frame waits, with and without the scheduler.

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

// ---- frame waits -------------------------------------------------------------------------

uint8_t g_sleep_arg;
bool g_sleep_with_ff1a;
int g_frames_slept;
uint8_t g_regs_after_sleep[3];
// Task body for both sleep entries. The test passes its choice in through globals and reads the
// results back the same way after the run. Stopping the scheduler at the end is what lets
// rig.run() return.
void task_sleep() {
    own_stack(0xBF);
    int start = g_nmis;
    // The entries take the count differently: $FF1A in X, $FF25 in sched_arg. X = $3A and Y = $5C
    // are markers that show which registers survive the wait.
    if (g_sleep_with_ff1a) {
        ldx_imm(g_sleep_arg);
        ldy_imm(0x5C);
        jsr_task(0xC940, func_FF1A);
    } else {
        lda_imm(g_sleep_arg);
        sta_zp(static_cast<uint8_t>(sched_arg));
        ldx_imm(0x3A);
        ldy_imm(0x5C);
        jsr_task(0xC940, func_FF25);
    }
    g_frames_slept = g_nmis - start;
    g_regs_after_sleep[0] = g_cpu.A;
    g_regs_after_sleep[1] = g_cpu.X;
    g_regs_after_sleep[2] = g_cpu.Y;
    scheduler_request_stop();
}

TEST(KernelFrameWaits, SleepEndsAtTheNthNmiAndZeroMeans256) {
    struct Case {
        bool ff1a;
        uint8_t arg;
        int frames;
        uint8_t a, x;  // registers on return
    };
    // After $FF25 the caller's X is expected in both A and X. $FF1A has its count in X, so X comes
    // back as 0 and A as 1.
    const Case cases[] = {
        {false, 1, 1, 0x3A, 0x3A},  {false, 3, 3, 0x3A, 0x3A}, {false, 0, 256, 0x3A, 0x3A},
        {true, 3, 3, 0x01, 0x00},   {true, 0, 256, 0x01, 0x00},
    };
    for (const Case& c : cases) {
        SchedulerRig rig;
        ScopedRoutine t(0xC940, kFixedBank, task_sleep, "task_sleep");
        g_sleep_with_ff1a = c.ff1a;
        g_sleep_arg = c.arg;
        // No real wait can give -1, so a task that never gets past its sleep cannot pass on the
        // count left by the previous case.
        g_frames_slept = -1;
        // Channel 0 starts in state 8, the state func_FEF2 gives a new task, with timer 0 and the
        // address registered just above.
        set_channel(0, 8, 0, 0xC940);
        rig.run();
        SCOPED_TRACE(std::string(c.ff1a ? "$FF1A X=" : "$FF25 n=") + std::to_string(c.arg));
        EXPECT_EQ(g_frames_slept, c.frames);
        EXPECT_EQ(g_regs_after_sleep[0], c.a);
        EXPECT_EQ(g_regs_after_sleep[1], c.x);
        EXPECT_EQ(g_regs_after_sleep[2], 0x5C);
    }
}

std::array<uint8_t, 256> g_oam_after_wait;
uint8_t g_busy_after_wait;
void task_end_of_frame() {
    own_stack(0xBF);
    // These four bytes are sprite 1, at offsets 4 to 7. Setting oam_index to 8 marks the first
    // byte after them, where the hidden sprites should begin.
    const uint8_t mine[4] = {0x30, 0x31, 0x32, 0x33};
    for (int i = 0; i < 4; ++i) g_ram[oam_buffer + 4 + i] = mine[i];
    g_ram[oam_index] = 8;
    if (!jsr(0xC950, func_FF5B)) return;
    // Copied inside the task, right after the wait, so that a later frame cannot change what the
    // test compares.
    std::copy(std::begin(g_ppu_oam), std::end(g_ppu_oam), g_oam_after_wait.begin());
    g_busy_after_wait = g_ram[frame_busy];
    scheduler_request_stop();
}

TEST(KernelFrameWaits, EndOfFrameLetsTheNmiCommitTheCallersSprites) {
    SchedulerRig rig;
    ScopedRoutine t(0xC950, kFixedBank, task_end_of_frame, "task_end_of_frame");
    std::fill(std::begin(g_ppu_oam), std::end(g_ppu_oam), 0x00);
    set_channel(0, 8, 0, 0xC950);
    rig.run();
    EXPECT_EQ(g_oam_after_wait[4], 0x30);
    EXPECT_EQ(g_oam_after_wait[7], 0x33);
    // Steps through the Y byte of each sprite from the third on. $F8 is 248, below the 240-line
    // picture, so those sprites are hidden.
    for (int i = 8; i < 256; i += 4) EXPECT_EQ(g_oam_after_wait[i], 0xF8) << i;
    EXPECT_EQ(g_busy_after_wait, 1);
}

uint8_t g_seq_flag_at_nmi;
void task_fd52() {
    own_stack(0xBF);
    for (int i = 0; i < 12; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0x40 + i);
    // The shadows only name the wanted banks; func_FF6B has to map them before the frame wait
    // starts.
    g_ram[prg_r6] = 0x03;
    g_ram[prg_r7] = 0x05;
    if (!jsr(0xC960, func_FF6B)) return;
    if (!jsr(0xC960, func_FD52)) return;
    scheduler_request_stop();
}

TEST(KernelFrameWaits, BankThreeFrameWaitKeepsFirstSpritesAndMapsBank24) {
    CartridgeBuilder cart;
    cart.put(24, 0x8000, {0x24});
    cart.put(5, 0xA000, {0x05});
    SchedulerRig rig(cart);
    // Samples sequence_flag before the NMI work, because the flag is expected to be 0 again by the
    // end. The callback must count g_nmis itself, and the limit of 3000 ends a run whose task
    // never finishes.
    Machine::set_frame_callback([] {
        g_seq_flag_at_nmi = g_ram[sequence_flag];
        frame_run_nmi();
        g_nmis += 1;
        if (g_nmis > 3000) scheduler_request_stop();
    });
    ScopedRoutine t(0xC960, kFixedBank, task_fd52, "task_fd52");
    set_channel(0, 8, 0, 0xC960);
    rig.run();
    EXPECT_EQ(g_seq_flag_at_nmi, 0x80);
    EXPECT_EQ(g_ram[sequence_flag], 0);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(g_ram[oam_buffer + i], 0x40 + i) << i;
    EXPECT_EQ(g_ram[oam_buffer + 12], 0xF8);
    // $18 is bank 24 in decimal. The $24 read at $8000 below is just the marker byte stored in
    // that bank.
    EXPECT_EQ(g_ram[prg_r6], 0x18);
    EXPECT_EQ(g_ram[prg_r7], 0x05);
    EXPECT_EQ(nes_read(0x8000), 0x24);
    EXPECT_EQ(nes_read(0xA000), 0x05);
}

// ---- task services without the scheduler -------------------------------------------------

TEST(KernelTasks, CreateAndFreeSetTheChannelAndReturnItsOffset) {
    Machine m;
    g_cpu.S = 0xFD;
    g_ram[sched_arg] = 0x34;
    g_ram[sched_arg + 1] = 0x92;
    // State 4 and timer $17 are there beforehand to show that creating a task replaces the state
    // but leaves the timer alone.
    set_channel(2, 4, 0x17, 0x0000);
    g_cpu.A = 2;
    g_cpu.Y = 0x66;
    ASSERT_TRUE(call_jsr(func_FEF2));
    EXPECT_EQ(channel_state(2), 8);
    EXPECT_EQ(channel_timer(2), 0x17);
    // Channel 2 sits at offset 2 * 4 = 8 in the table, the same offset both services return in X.
    EXPECT_EQ(g_ram[channel_table + 8 + task_b82], 0x34);
    EXPECT_EQ(g_ram[channel_table + 8 + task_b83], 0x92);
    EXPECT_EQ(g_cpu.A, 8);
    EXPECT_EQ(g_cpu.X, 8);
    EXPECT_EQ(g_cpu.Y, 0x66);
    EXPECT_EQ(g_cpu.S, 0xFD);

    // A must be loaded again, since the create call left the offset 8 there instead of the channel
    // number.
    g_cpu.A = 2;
    ASSERT_TRUE(call_jsr(func_FF02));
    EXPECT_EQ(g_cpu.S, 0xFD);
    EXPECT_EQ(channel_state(2), 0);
    EXPECT_EQ(g_cpu.A, 0);
    EXPECT_EQ(g_cpu.X, 8);
    EXPECT_EQ(g_cpu.Y, 0x66);
}

uint8_t g_text_x, g_text_r7, g_text_bank_byte;
int g_text_calls;
// Takes the place of the text engine and notes the X and bank it was entered with. It then clears
// X and Y, so the caller's X can come back only if the wrapper restores it.
void probe_text() {
    g_text_calls += 1;
    g_text_x = g_cpu.X;
    g_text_r7 = g_ram[prg_r7];
    g_text_bank_byte = nes_read(0xA000);
    g_cpu.X = 0;
    g_cpu.Y = 0;
    return rts();
}

TEST(KernelTasks, TextWrappersRunBank14AndPutTheCallersBankBack) {
    struct Case {
        RoutineFn wrapper;
        uint16_t engine_entry;  // $A006 / $A003 named by bank 14's $8xxx address
        // func_FD8C hands the engine text_index ($07), while func_FDA6 passes on the caller's own
        // X ($33).
        uint8_t x_seen;
    };
    for (Case c : {Case{func_FD8C, 0x8006, 0x07}, Case{func_FDA6, 0x8003, 0x33}}) {
        CartridgeBuilder cart;
        cart.put(14, 0xA000, {0x0E});
        cart.put(5, 0xA000, {0x05});
        Machine m(cart);
        // The 7 is a 16 KB bank number: it covers 8 KB banks 14 and 15, with bank 14 as the half
        // named from $8000.
        ScopedRoutine engine(c.engine_entry, 7, probe_text, "probe_text");
        g_text_calls = 0;
        g_ram[prg_r6] = 0x1C;
        g_ram[prg_r7] = 0x05;
        m.map_prg(0x1C, 0x05);
        g_ram[text_index] = 0x07;
        g_cpu.X = 0x33;
        g_cpu.S = 0xFD;
        ASSERT_TRUE(call_jsr(c.wrapper));
        // Must stop the test on failure, as the g_text values below would otherwise be left over
        // from the previous wrapper.
        ASSERT_EQ(g_text_calls, 1);
        EXPECT_EQ(g_text_x, c.x_seen);
        EXPECT_EQ(g_text_r7, 0x0E);
        EXPECT_EQ(g_text_bank_byte, 0x0E);
        EXPECT_EQ(g_cpu.X, 0x33);
        // The shadow and the mapped byte are checked separately, because a wrapper could restore
        // one and not the other.
        EXPECT_EQ(g_ram[prg_r7], 0x05);
        EXPECT_EQ(nes_read(0xA000), 0x05);
        EXPECT_EQ(g_cpu.S, 0xFD);
    }
}

}  // namespace
