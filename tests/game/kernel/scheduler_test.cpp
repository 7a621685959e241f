// Reset and the task scheduler, run with test tasks on a synthetic cartridge.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "game/vectors.h"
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

// ---- reset --------------------------------------------------------------------------------

std::array<uint8_t, 2048> g_ram_at_task_start;
// The probe copies machine state into these globals while task 0 is running, because the test can
// check it only after the call to reset has returned.
uint8_t g_ppuctrl_at_task_start, g_ppumask_at_task_start;
uint8_t g_banks_at_task_start[2];
int g_mirroring_at_task_start;
int g_task0_channel;
int g_task0_runs;

// Runs in place of task 0. The reads at $8000 and $A000 return the marker bytes of whichever banks
// are mapped there, so they show the mapping the cartridge really sees, not a RAM shadow. The stop
// request at the end lets the call of func_RESET return to the test.
void probe_task0() {
    g_task0_runs += 1;
    std::copy(std::begin(g_ram), std::end(g_ram), g_ram_at_task_start.begin());
    g_ppuctrl_at_task_start = g_ppuctrl;
    g_ppumask_at_task_start = g_ppumask;
    g_banks_at_task_start[0] = nes_read(0x8000);
    g_banks_at_task_start[1] = nes_read(0xA000);
    g_mirroring_at_task_start = mapper_get_mirroring();
    g_task0_channel = coroutine_get_current_channel();
    scheduler_request_stop();
}

TEST(KernelReset, LeavesKnownRamAndStartsTaskZeroWithNmiOff) {
    CartridgeBuilder cart;
    cart.put(28, 0x8000, {0x28});
    cart.put(29, 0xA000, {0x29});
    Machine m(cart);
    // Starts with other banks than 28 and 29, so the markers 0x28 and 0x29 can be read only if the
    // reset itself did the mapping.
    m.map_prg(0, 1);
    Machine::set_frame_callback([] { frame_run_nmi(); });
    std::fill(std::begin(g_ram), std::end(g_ram), 0x5A);  // whatever was there before
    g_task0_runs = 0;
    ScopedRoutine task0(0xC8D0, kFixedBank, probe_task0, "probe_task0");
    m.call(func_RESET);

    ASSERT_EQ(g_task0_runs, 1);
    EXPECT_EQ(g_task0_channel, 0);
    EXPECT_EQ(g_ppuctrl_at_task_start & 0x80, 0);  // no NMI before task 0 turns it on
    EXPECT_EQ(g_ppuctrl_at_task_start, 0x00);      // what the name-table fills wrote
    EXPECT_EQ(g_ppumask_at_task_start, 0x00);
    EXPECT_EQ(g_banks_at_task_start[0], 0x28);     // banks 28 and 29 mapped
    EXPECT_EQ(g_banks_at_task_start[1], 0x29);
    EXPECT_EQ(g_mirroring_at_task_start, 2);       // vertical
    EXPECT_EQ(coroutine_has_context(0), 0);        // the probe returned: fiber gone

    // The expected image starts as all zeros and lists just the exceptions. With the 0x5A fill
    // before the reset, a byte that the reset neither clears nor sets shows up as a mismatch.
    std::array<uint8_t, 2048> want{};
    // 0x88 marks a free slot of the sound queue; zeros here would make the slots look taken.
    for (int i = 0; i < 8; ++i) want[sound_queue + i] = 0x88;
    want[ppumask_shadow] = 0x18;
    // 0x1C and 0x1D are banks 28 and 29, the pair whose markers the probe read.
    want[prg_r6] = 0x1C;
    want[prg_r7] = 0x1D;
    const uint8_t chr[6] = {0x40, 0x42, 0x00, 0x01, 0x0A, 0x0B};
    for (int i = 0; i < 6; ++i) want[chr_bank_shadow + i] = chr[i];
    want[chr_update_flag] = 0xFF;
    want[channel_table + task_state] = 2;  // dispatched by the first scan
    // The entry address $C8D0 is held low byte first: 0xD0 in task_b82 and 0xC8 in task_b83. The
    // dispatch leaves the same address in sched_arg.
    want[channel_table + task_b82] = 0xD0;
    want[channel_table + task_b83] = 0xC8;
    want[sched_arg] = 0xD0;
    want[sched_arg + 1] = 0xC8;
    // Bit 7 is already set in this shadow, although g_ppuctrl still had it clear when task 0
    // started.
    want[nmi_enable] = 0x88;
    // Left by the services the reset calls: the bank switch's records, the hidden
    // sprites of the OAM preparation and the fill's scratch copy of its last page.
    want[bank_select_shadow] = 7;
    want[prg_r6_applied] = 0x1C;
    want[prg_r7_applied] = 0x1D;
    // Each sprite takes four bytes of OAM, the first being its Y position. 0xF8 is 248, below the
    // 240 visible lines.
    for (int i = 0; i < 256; i += 4) want[oam_buffer + i] = 0xF8;
    want[tmp_00] = 0x24;
    for (int a = 0; a < 0x800; ++a) {
        if (a >= scheduler_stack && a < 0x200) continue;  // return addresses of the reset
        EXPECT_EQ(g_ram_at_task_start[a], want[a]) << "at $" << std::hex << a;
    }
}

// ---- scheduler ----------------------------------------------------------------------------

uint8_t g_regs_after_yield[3];

// Stands on channels that must not be dispatched; if one is, the extra log entry fails the
// comparison.
void task_never() { log_event("never"); }

// Yields twice, with a different value in each register before the first yield. A holds 0x99 so
// that its return as 0x11 can only be a copy of X. The registers are saved right after the yield,
// before later calls can change them.
void task_a() {
    own_stack(0xBF);
    log_event("a");
    ldx_imm(0x11);
    ldy_imm(0x22);
    lda_imm(0x99);
    jsr_task(0xC901, func_FF21);
    g_regs_after_yield[0] = g_cpu.A;
    g_regs_after_yield[1] = g_cpu.X;
    g_regs_after_yield[2] = g_cpu.Y;
    log_event("a");
    jsr_task(0xC901, func_FF21);
    log_event("a");
    scheduler_request_stop();
}

void task_b() {
    // The two tasks start their stacks 0x20 bytes apart, at 0xBF and 0x9F, so the few bytes each
    // yield pushes do not run into the other task's area.
    own_stack(0x9F);
    // Three passes are more than the run needs: task_a stops the scheduler at frame 2 before this
    // task gets its third turn, so the loop never reaches its end.
    for (int i = 0; i < 3; ++i) {
        log_event("b");
        jsr_task(0xC902, func_FF21);
    }
}

TEST(KernelScheduler, LowestRunnableChannelWinsAndOthersAreNeverDispatched) {
    SchedulerRig rig;
    ScopedRoutine never(0xC900, kFixedBank, task_never, "task_never");
    ScopedRoutine a(0xC901, kFixedBank, task_a, "task_a");
    ScopedRoutine b(0xC902, kFixedBank, task_b, "task_b");
    set_channel(0, 2, 0, 0xC900);  // running: not runnable
    set_channel(1, 8, 0, 0xC901);
    set_channel(2, 8, 0, 0xC902);
    set_channel(3, 1, 0, 0xC900);  // sleeping 256 frames
    rig.run();

    // Each entry is the task and the frame. Channel 1 runs before channel 2 in frames 0 and 1, and
    // both get one turn per frame because a yield sleeps until the next one.
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0", "b:0", "a:1", "b:1", "a:2"}));
    EXPECT_EQ(g_regs_after_yield[1], 0x11);  // X and Y kept across the yield, A = X
    EXPECT_EQ(g_regs_after_yield[2], 0x22);
    EXPECT_EQ(g_regs_after_yield[0], 0x11);
    EXPECT_EQ(channel_state(0), 2);
    EXPECT_EQ(channel_state(3), 1);
    // The timer started at 0 and two frames passed: 0 wraps to 0xFF, then drops to 0xFE. It has
    // not reached zero again, so the channel still sleeps.
    EXPECT_EQ(channel_timer(3), 0xFE);
}

int g_state3_seen = -1;
// X carries the number of frames to sleep, here 2. Channel 2 is scanned before channel 3, so
// channel 3 is first reached during this sleep; reading its state after waking shows what the
// scheduler did with it in the meantime.
void task_watch_ready_without_fiber() {
    own_stack(0xBF);
    log_event("w");
    ldx_imm(2);
    jsr_task(0xC908, func_FF1A);
    g_state3_seen = channel_state(3);
    log_event("w");
    scheduler_request_stop();
}

TEST(KernelScheduler, ReadyChannelWithoutFiberIsMarkedRunningAndLeftAlone) {
    SchedulerRig rig;
    ScopedRoutine w(0xC908, kFixedBank, task_watch_ready_without_fiber, "task_watch");
    // The case depends on this: with a fiber left on channel 3, state 4 would have something to
    // resume.
    ASSERT_EQ(coroutine_has_context(3), 0);
    set_channel(2, 8, 0, 0xC908);
    set_channel(3, 4, 0, 0x0000);
    rig.run();
    EXPECT_EQ(g_log, (std::vector<std::string>{"w:0", "w:2"}));
    EXPECT_EQ(g_state3_seen, 2);
    EXPECT_EQ(channel_state(3), 2);
}

void task_x() {
    own_stack(0xBF);
    log_event("x");
    // Channel 3 becomes runnable, and the next NMI is due while the scheduler scans the
    // channels above 0 after this yield.
    set_channel(3, 8, 0, 0xC913);
    // Leaves 100 cycles in the frame. The wait needs 55 of them up to its store of the sleeping
    // state, so about 45 remain for the scan. Set much later, the NMI would come before channel 0
    // sleeps and could not wake it. This must stay directly before the yield, since emulated work
    // in between would use up the margin.
    g_clock.frame_cycles = kFrameCycles - 100;
    jsr_task(0xC910, func_FF21);
    log_event("x");
    scheduler_request_stop();
}
// Also stops the scheduler, so a wrong order ends the run with "c3" in the log instead of going
// on.
void task_c3() {
    log_event("c3");
    scheduler_request_stop();
}

TEST(KernelScheduler, NmiDuringScanMakesTheSchedulerRescan) {
    SchedulerRig rig;
    ScopedRoutine x(0xC910, kFixedBank, task_x, "task_x");
    ScopedRoutine c3(0xC913, kFixedBank, task_c3, "task_c3");
    set_channel(0, 8, 0, 0xC910);
    rig.run();
    // Channel 3 was found first, but the NMI woke channel 0, which therefore runs first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"x:0", "x:1"}));
    // Still waiting for its first start: a dispatch would have changed the 8 to 2.
    EXPECT_EQ(channel_state(3), 8);
}

uint8_t g_pads_after_yield[2];
void task_pads() {
    own_stack(0xBF);
    jsr_task(0xC920, func_FF21);
    g_pads_after_yield[0] = g_ram[joy1_pressed];
    g_pads_after_yield[1] = g_ram[joy1_held];
    scheduler_request_stop();
}

// The same task runs once on channel 0 and once on channel 1 with the same buttons down. Only the
// resume of channel 0 brings 0x81 into both joypad bytes; on channel 1 they stay zero.
TEST(KernelScheduler, JoypadsAreReadRightBeforeChannelZeroResumes) {
    struct Case {
        int channel;
        uint8_t want;
    };
    for (Case c : {Case{0, 0x81}, Case{1, 0x00}}) {
        SchedulerRig rig;
        ScopedRoutine t(0xC920, kFixedBank, task_pads, "task_pads");
        set_channel(c.channel, 8, 0, 0xC920);
        g_controller1_buttons = 0x81;
        // 0xEE is neither expected result, so a task that never got past its yield cannot pass for
        // the zero case.
        g_pads_after_yield[0] = g_pads_after_yield[1] = 0xEE;
        rig.run();
        EXPECT_EQ(g_pads_after_yield[0], c.want) << "channel " << c.channel;
        EXPECT_EQ(g_pads_after_yield[1], c.want) << "channel " << c.channel;
    }
}

// Selects how task_j leaves. It is a global because a registered routine takes no arguments.
bool g_end_with_ff0a;
int g_ctx_seen = -1;
int g_depth_seen = -1;
// Makes channel 2 runnable before leaving, so the scheduler has a next task that can look at what
// is left of channel 1. The jump does not come back here.
void task_j() {
    log_event("j");
    set_channel(2, 8, 0, 0xC931);
    return jmp(g_end_with_ff0a ? func_FF0A : func_FEAA);
}
// Looks from inside another task, after task_j has gone and before the rig ends the run, so an
// absent fiber is the scheduler's doing and not the result of teardown.
void task_k() {
    log_event("k");
    g_ctx_seen = coroutine_has_context(1);
    g_depth_seen = runtime_get_vblank_depth();
    scheduler_request_stop();
}

TEST(KernelScheduler, TaskThatJumpsToTheSchedulerLosesItsFiber) {
    struct Case {
        bool ff0a;
        uint8_t state_after;  // $FF0A frees the channel first; a bare jump leaves it running
    };
    for (Case c : {Case{false, 2}, Case{true, 0}}) {
        SchedulerRig rig;
        ScopedRoutine j(0xC930, kFixedBank, task_j, "task_j");
        ScopedRoutine k(0xC931, kFixedBank, task_k, "task_k");
        g_end_with_ff0a = c.ff0a;
        g_ctx_seen = g_depth_seen = -1;
        set_channel(1, 8, 0, 0xC930);
        rig.run();
        // Both entries carry frame 0: after the jump the scheduler goes on to channel 2 without
        // waiting for an NMI.
        EXPECT_EQ(g_log, (std::vector<std::string>{"j:0", "k:0"}));
        EXPECT_EQ(g_ctx_seen, 0);
        EXPECT_EQ(g_depth_seen, 0);
        EXPECT_EQ(channel_state(1), c.state_after);
    }
}

}  // namespace
