// Reset, task scheduler and task services, NMI / post-NMI / IRQ entries, PPU update
// flush, rendering switches, VRAM fill and OAM preparation, on a synthetic cartridge.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/kernel/k2.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace {

// Exercises the kernel routines by running them on a simulated machine and comparing RAM, CPU
// registers and PPU state afterwards. Service tests load registers and RAM and call a routine
// directly. Scheduler tests fill in channel entries, register C++ task functions at ROM addresses
// and let the kernel's own scheduler start them. Tasks and probes have no return value to hand
// back, so they leave what they saw in globals that the test checks once the run ends. A scheduler
// run ends when a task calls scheduler_request_stop, and the frame callback's NMI count serves as
// the clock.
uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

// Writes VRAM through the PPU ports, as a loader with rendering off would.
void poke_vram(uint16_t a, uint8_t v) {
    // Reading $2002 resets the PPU's write toggle, so the next $2006 write is taken as the high
    // address byte. Without it, a leftover half-written address would swap the two bytes.
    nes_read(0x2002);
    nes_write(0x2006, static_cast<uint8_t>(a >> 8));
    nes_write(0x2006, static_cast<uint8_t>(a));
    nes_write(0x2007, v);
}

// Calls a routine as a JSR from game code would: return address pushed, S compared after.
bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

// Fills one four-byte channel entry; channel 2, for instance, starts at channel_table + 8. The
// entry address is stored low byte first, so 0xC901 becomes 01 then C9. The states used in these
// tests are 0 free, 1 sleeping, 2 running, 4 ready to resume and 8 to be started at its entry
// address.
void set_channel(int ch, uint8_t state, uint8_t timer, uint16_t entry) {
    uint16_t e = static_cast<uint16_t>(channel_table + 4 * ch);
    g_ram[e + task_state] = state;
    g_ram[e + task_timer] = timer;
    g_ram[e + task_b82] = static_cast<uint8_t>(entry);
    g_ram[e + task_b83] = static_cast<uint8_t>(entry >> 8);
}
uint8_t channel_state(int ch) { return g_ram[channel_table + 4 * ch + task_state]; }
uint8_t channel_timer(int ch) { return g_ram[channel_table + 4 * ch + task_timer]; }

// ---- scheduler rig ----------------------------------------------------------------------
// Tasks are test routines registered at addresses of their own and started by the real
// scheduler; the frame callback runs the NMI as the host's callback does and counts it.
// A run that does not stop by itself within a few thousand frames is cut off and fails.

std::vector<std::string> g_log;
// Counts NMIs delivered since the rig was built. Log tags and sleep lengths are measured against
// it, so a callback that replaces the rig's has to keep counting.
int g_nmis = 0;
bool g_runaway = false;

// Appends the tag with the current NMI count, so "a:1" means task a got there after exactly one
// NMI. Comparing the whole log therefore checks both order and timing.
void log_event(const char* tag) { g_log.push_back(std::string(tag) + ":" + std::to_string(g_nmis)); }

// A task moves its stack off the scheduler's page end first, as task 0 of the game does:
// the scheduler and the NMIs it takes use the stack from $FF down.
void own_stack(uint8_t s) {
    ldx_imm(s);
    txs();
}

// Common setup for scheduler tests. The member m is initialised before the constructor body runs,
// so the RAM writes and the callback below apply to the new machine. The log and counters are
// globals and must be cleared here, or a second rig in the same test would inherit them.
struct SchedulerRig {
    explicit SchedulerRig(const CartridgeBuilder& cart = CartridgeBuilder()) : m(cart) {
        g_log.clear();
        g_nmis = 0;
        g_runaway = false;
        Machine::set_frame_callback([] {
            frame_run_nmi();
            g_nmis += 1;
            // The longest wait these tests ask for is 256 frames, so 3000 leaves ample room before
            // a run is treated as stuck.
            if (g_nmis > 3000) {
                g_runaway = true;
                scheduler_request_stop();
            }
        });
        // 0x88 is what the reset leaves in these eight slots and what the sound service puts back
        // after taking a request, so the NMIs find no sound to start.
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        // 0x1C and 0x1D are banks 28 and 29, the pair the reset also selects.
        g_ram[prg_r6] = 0x1C;
        g_ram[prg_r7] = 0x1D;
        g_ram[nmi_enable] = 0x80;
        // A nonzero frame_busy keeps the NMI from committing sprites, VRAM updates and scroll
        // values. Tasks that want a commit must go through an end-of-frame wait.
        g_ram[frame_busy] = 1;
        // Bit 7 of PPUCTRL enables the NMI. The hardware register is set along with its RAM value
        // nmi_enable, since no reset has run to do it.
        nes_write(0x2000, 0x80);
    }
    // Runs the scheduler loop from its restart entry on the host stack until stopped.
    void run() {
        m.call(func_FEAA);
        EXPECT_FALSE(g_runaway) << "scheduler did not stop";
    }
    Machine m;
};

// ---- reset --------------------------------------------------------------------------------

std::array<uint8_t, 2048> g_ram_at_task_start;
// Snapshots taken inside task 0. Checking them instead of the live state keeps whatever happens
// after the probe out of the comparison.
uint8_t g_ppuctrl_at_task_start, g_ppumask_at_task_start;
uint8_t g_banks_at_task_start[2];
int g_mirroring_at_task_start;
int g_task0_channel;
int g_task0_runs;

// Stands in for the game's first task. It copies RAM before doing anything else, and reads the
// first byte of each switchable window to learn which bank is mapped there. It then returns, which
// lets the test check that the fiber is released.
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
    // The marker bytes spell the decimal bank number in hex digits: bank 28 holds 0x28, although
    // its bank register value is 0x1C.
    cart.put(28, 0x8000, {0x28});
    cart.put(29, 0xA000, {0x29});
    Machine m(cart);
    // Start with other banks mapped, so the markers can be read only if the reset switches banks
    // itself.
    m.map_prg(0, 1);
    Machine::set_frame_callback([] { frame_run_nmi(); });
    std::fill(std::begin(g_ram), std::end(g_ram), 0x5A);  // whatever was there before
    g_task0_runs = 0;
    // 0xC8D0 is the entry address the reset writes into channel 0. It shows up again below as the
    // bytes D0 and C8 in the channel entry and in sched_arg.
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

    // Starts as zeros and receives just the exceptions, so the final loop also proves that the
    // 0x5A fill was wiped everywhere else.
    std::array<uint8_t, 2048> want{};
    for (int i = 0; i < 8; ++i) want[sound_queue + i] = 0x88;
    want[ppumask_shadow] = 0x18;
    want[prg_r6] = 0x1C;
    want[prg_r7] = 0x1D;
    const uint8_t chr[6] = {0x40, 0x42, 0x00, 0x01, 0x0A, 0x0B};
    for (int i = 0; i < 6; ++i) want[chr_bank_shadow + i] = chr[i];
    want[chr_update_flag] = 0xFF;
    want[channel_table + task_state] = 2;  // dispatched by the first scan
    want[channel_table + task_b82] = 0xD0;
    want[channel_table + task_b83] = 0xC8;
    want[sched_arg] = 0xD0;
    want[sched_arg + 1] = 0xC8;
    // Only the RAM value has the NMI bit set at this point; PPUCTRL itself was checked to be 0
    // above.
    want[nmi_enable] = 0x88;
    // Left by the services the reset calls: the bank switch's records, the hidden
    // sprites of the OAM preparation and the fill's scratch copy of its last page.
    want[bank_select_shadow] = 7;
    want[prg_r6_applied] = 0x1C;
    want[prg_r7_applied] = 0x1D;
    // Each sprite takes four bytes with y first. A y of 0xF8 lies below the 240 visible lines, so
    // the sprite is off screen; the other three bytes stay 0.
    for (int i = 0; i < 256; i += 4) want[oam_buffer + i] = 0xF8;
    want[tmp_00] = 0x24;
    for (int a = 0; a < 0x800; ++a) {
        if (a >= scheduler_stack && a < 0x200) continue;  // return addresses of the reset
        EXPECT_EQ(g_ram_at_task_start[a], want[a]) << "at $" << std::hex << a;
    }
}

// ---- scheduler ----------------------------------------------------------------------------

uint8_t g_regs_after_yield[3];

// Used as the entry of channels that must not be dispatched. If one is, a "never" entry in the log
// makes the comparison fail.
void task_never() { log_event("never"); }

// Yields twice and stops the run on its third turn. The first yield is made with three different
// register values, so the copies taken afterwards show which ones survive.
void task_a() {
    own_stack(0xBF);
    log_event("a");
    ldx_imm(0x11);
    ldy_imm(0x22);
    // A differs from X on purpose: when 0x11 comes back in A, it must have been copied from X and
    // not preserved.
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

// Has a loop for three turns but gets only two, because task_a in the lower channel stops the run
// at NMI 2 before this one is resumed. Its stack starts at 0x9F, apart from task_a's at 0xBF.
void task_b() {
    own_stack(0x9F);
    for (int i = 0; i < 3; ++i) {
        log_event("b");
        jsr_task(0xC902, func_FF21);
    }
}

// Channels 1 and 2 alternate, with the lower one first in each frame. Channel 0 is marked running
// and channel 3 is asleep, so neither may reach task_never.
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

    EXPECT_EQ(g_log, (std::vector<std::string>{"a:0", "b:0", "a:1", "b:1", "a:2"}));
    EXPECT_EQ(g_regs_after_yield[1], 0x11);  // X and Y kept across the yield, A = X
    EXPECT_EQ(g_regs_after_yield[2], 0x22);
    EXPECT_EQ(g_regs_after_yield[0], 0x11);
    EXPECT_EQ(channel_state(0), 2);
    EXPECT_EQ(channel_state(3), 1);
    // The timer is decremented once per NMI and two NMIs occur: 0x00 wraps to 0xFF, then goes to
    // 0xFE. It has not reached zero, so the channel still sleeps.
    EXPECT_EQ(channel_timer(3), 0xFE);
}

int g_state3_seen = -1;
// Sleeps two frames so that the scan gets past channel 2 and reaches channel 3. It then records
// channel 3's state while still running, before the stop request can affect anything.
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
    ASSERT_EQ(coroutine_has_context(3), 0);
    set_channel(2, 8, 0, 0xC908);
    // State 4 asks for a fiber to be resumed, yet none exists for this channel. The scheduler is
    // expected to change the state to 2 and carry on scanning instead of starting anything at the
    // entry address.
    set_channel(3, 4, 0, 0x0000);
    rig.run();
    EXPECT_EQ(g_log, (std::vector<std::string>{"w:0", "w:2"}));
    EXPECT_EQ(g_state3_seen, 2);
    EXPECT_EQ(channel_state(3), 2);
}

// Runs in channel 0 and arranges for an NMI to land in the middle of the scan that follows its own
// yield.
void task_x() {
    own_stack(0xBF);
    log_event("x");
    // Channel 3 becomes runnable, and the next NMI is due while the scheduler scans the
    // channels above 0 after this yield.
    set_channel(3, 8, 0, 0xC913);
    // Leaves 100 cycles until the frame boundary, few enough for the scan to cross it.
    g_clock.frame_cycles = kFrameCycles - 100;
    jsr_task(0xC910, func_FF21);
    log_event("x");
    scheduler_request_stop();
}
// Should not run. Without the rescan the scheduler would dispatch channel 3 as soon as it found
// it, and "c3" would appear in the log.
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
    // Still 8, which shows that finding the channel did not alter it before the rescan took over.
    EXPECT_EQ(channel_state(3), 8);
}

uint8_t g_pads_after_yield[2];
// Yields once and copies the joypad bytes immediately after resuming, so it sees what the
// scheduler left there just before the switch.
void task_pads() {
    own_stack(0xBF);
    jsr_task(0xC920, func_FF21);
    g_pads_after_yield[0] = g_ram[joy1_pressed];
    g_pads_after_yield[1] = g_ram[joy1_held];
    scheduler_request_stop();
}

// The same task runs in channel 0 and then in channel 1 with the same buttons held. Only channel 0
// gets the reading of 0x81; in channel 1 the bytes stay at 0.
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
        // 0xEE matches neither expected value, so a task that never resumed cannot pass for one
        // that read 0x00.
        g_pads_after_yield[0] = g_pads_after_yield[1] = 0xEE;
        rig.run();
        EXPECT_EQ(g_pads_after_yield[0], c.want) << "channel " << c.channel;
        EXPECT_EQ(g_pads_after_yield[1], c.want) << "channel " << c.channel;
    }
}

bool g_end_with_ff0a;
int g_ctx_seen = -1;
int g_depth_seen = -1;
// Makes channel 2 runnable, then leaves by jumping into the scheduler instead of returning or
// yielding. The global selects which of the two entries it jumps to.
void task_j() {
    log_event("j");
    set_channel(2, 8, 0, 0xC931);
    return jmp(g_end_with_ff0a ? func_FF0A : func_FEAA);
}
// Runs from the scheduler pass that task_j jumped into. From there it checks that channel 1 has no
// fiber left and that the vblank nesting depth is back at zero.
void task_k() {
    log_event("k");
    g_ctx_seen = coroutine_has_context(1);
    g_depth_seen = runtime_get_vblank_depth();
    scheduler_request_stop();
}

// Both log entries carry count 0, so the next task starts in the same frame, without waiting for
// an NMI. The two cases differ only in the state left in channel 1.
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
        EXPECT_EQ(g_log, (std::vector<std::string>{"j:0", "k:0"}));
        EXPECT_EQ(g_ctx_seen, 0);
        EXPECT_EQ(g_depth_seen, 0);
        EXPECT_EQ(channel_state(1), c.state_after);
    }
}

// ---- frame waits -------------------------------------------------------------------------

uint8_t g_sleep_arg;
bool g_sleep_with_ff1a;
int g_frames_slept;
uint8_t g_regs_after_sleep[3];
// Measures a sleep as the difference in NMI count around it. $FF1A takes the frame count in X,
// while $FF25 takes it from sched_arg and leaves X free for the caller's own value.
void task_sleep() {
    own_stack(0xBF);
    int start = g_nmis;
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
    // The timer is decremented before it is tested, so a count of 3 goes 2, 1, 0 and wakes at the
    // third NMI, while 0 first wraps to 0xFF and needs 256. $FF25 returns the caller's X, also
    // copied to A; $FF1A returns fixed values in both.
    const Case cases[] = {
        {false, 1, 1, 0x3A, 0x3A},  {false, 3, 3, 0x3A, 0x3A}, {false, 0, 256, 0x3A, 0x3A},
        {true, 3, 3, 0x01, 0x00},   {true, 0, 256, 0x01, 0x00},
    };
    for (const Case& c : cases) {
        SchedulerRig rig;
        ScopedRoutine t(0xC940, kFixedBank, task_sleep, "task_sleep");
        g_sleep_with_ff1a = c.ff1a;
        g_sleep_arg = c.arg;
        g_frames_slept = -1;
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
// Writes one sprite at offset 4 and claims it by setting oam_index to 8, the first free offset. It
// then waits for the end of the frame and copies what arrived in the PPU's sprite memory.
void task_end_of_frame() {
    own_stack(0xBF);
    const uint8_t mine[4] = {0x30, 0x31, 0x32, 0x33};
    for (int i = 0; i < 4; ++i) g_ram[oam_buffer + 4 + i] = mine[i];
    g_ram[oam_index] = 8;
    // The call compares S afterwards. If it reports failure, the task gives up here instead of
    // recording results.
    if (!jsr(0xC950, func_FF5B)) return;
    std::copy(std::begin(g_ppu_oam), std::end(g_ppu_oam), g_oam_after_wait.begin());
    g_busy_after_wait = g_ram[frame_busy];
    scheduler_request_stop();
}

TEST(KernelFrameWaits, EndOfFrameLetsTheNmiCommitTheCallersSprites) {
    SchedulerRig rig;
    ScopedRoutine t(0xC950, kFixedBank, task_end_of_frame, "task_end_of_frame");
    // Cleared first so that the sprites found later can only have come from the NMI's commit.
    std::fill(std::begin(g_ppu_oam), std::end(g_ppu_oam), 0x00);
    set_channel(0, 8, 0, 0xC950);
    rig.run();
    EXPECT_EQ(g_oam_after_wait[4], 0x30);
    EXPECT_EQ(g_oam_after_wait[7], 0x33);
    for (int i = 8; i < 256; i += 4) EXPECT_EQ(g_oam_after_wait[i], 0xF8) << i;
    // The rig starts with frame_busy at 1 and the NMI commits only at 0. A commit followed by a
    // value of 1 shows that the wait lowers the count and raises it again.
    EXPECT_EQ(g_busy_after_wait, 1);
}

uint8_t g_seq_flag_at_nmi;
// Fills the first three sprites with recognisable bytes and selects banks 3 and 5 before the wait,
// so the test can tell which of these the wait keeps and which it replaces.
void task_fd52() {
    own_stack(0xBF);
    for (int i = 0; i < 12; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(0x40 + i);
    g_ram[prg_r6] = 0x03;
    g_ram[prg_r7] = 0x05;
    jsr(0xC960, func_FF6B);
    jsr(0xC960, func_FD52);
    scheduler_request_stop();
}

TEST(KernelFrameWaits, BankThreeFrameWaitKeepsFirstSpritesAndMapsBank24) {
    CartridgeBuilder cart;
    cart.put(24, 0x8000, {0x24});
    cart.put(5, 0xA000, {0x05});
    SchedulerRig rig(cart);
    // Replaces the callback installed by the rig, so it must come after the rig is built. It
    // samples sequence_flag before running the NMI, because the flag is back at 0 once the wait
    // has returned.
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
    // The three sprites at offsets 0 to 11 keep their bytes; hiding starts at offset 12.
    EXPECT_EQ(g_ram[oam_buffer + 12], 0xF8);
    // 0x18 is bank 24. Only the $8000 window changes; the $A000 window keeps bank 5.
    EXPECT_EQ(g_ram[prg_r6], 0x18);
    EXPECT_EQ(g_ram[prg_r7], 0x05);
    EXPECT_EQ(nes_read(0x8000), 0x24);
    EXPECT_EQ(nes_read(0xA000), 0x05);
}

// ---- task services without the scheduler -------------------------------------------------

TEST(KernelTasks, CreateAndFreeSetTheChannelAndReturnItsOffset) {
    Machine m;
    g_cpu.S = 0xFD;
    // The new task's entry address, 0x9234, low byte first.
    g_ram[sched_arg] = 0x34;
    g_ram[sched_arg + 1] = 0x92;
    // Starts from a ready channel with a nonzero timer, to show that creating a task overwrites
    // the state and entry address but leaves the timer at 0x17.
    set_channel(2, 4, 0x17, 0x0000);
    g_cpu.A = 2;
    g_cpu.Y = 0x66;
    ASSERT_TRUE(call_jsr(func_FEF2));
    EXPECT_EQ(channel_state(2), 8);
    EXPECT_EQ(channel_timer(2), 0x17);
    EXPECT_EQ(g_ram[channel_table + 8 + task_b82], 0x34);
    EXPECT_EQ(g_ram[channel_table + 8 + task_b83], 0x92);
    // The channel number passed in A comes back as the entry's byte offset in both A and X: 2 * 4
    // = 8.
    EXPECT_EQ(g_cpu.A, 8);
    EXPECT_EQ(g_cpu.X, 8);
    EXPECT_EQ(g_cpu.Y, 0x66);
    EXPECT_EQ(g_cpu.S, 0xFD);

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
// Takes the place of the text engine. It records the X and the bank it was called with, then
// zeroes X and Y so that the wrapper has to restore X itself.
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
        uint8_t x_seen;
    };
    // $FD8C loads X from text_index and therefore passes 0x07, while $FDA6 passes the caller's own
    // X of 0x33. The caller gets 0x33 back from both.
    for (Case c : {Case{func_FD8C, 0x8006, 0x07}, Case{func_FDA6, 0x8003, 0x33}}) {
        CartridgeBuilder cart;
        cart.put(14, 0xA000, {0x0E});
        cart.put(5, 0xA000, {0x05});
        Machine m(cart);
        // The routine is registered by 16 KB bank, whereas the cartridge builder counts in 8 KB
        // banks: 16 KB bank 7 begins with 8 KB bank 14.
        ScopedRoutine engine(c.engine_entry, 7, probe_text, "probe_text");
        g_text_calls = 0;
        g_ram[prg_r6] = 0x1C;
        g_ram[prg_r7] = 0x05;
        m.map_prg(0x1C, 0x05);
        g_ram[text_index] = 0x07;
        g_cpu.X = 0x33;
        g_cpu.S = 0xFD;
        ASSERT_TRUE(call_jsr(c.wrapper));
        ASSERT_EQ(g_text_calls, 1);
        EXPECT_EQ(g_text_x, c.x_seen);
        EXPECT_EQ(g_text_r7, 0x0E);
        EXPECT_EQ(g_text_bank_byte, 0x0E);
        EXPECT_EQ(g_cpu.X, 0x33);
        EXPECT_EQ(g_ram[prg_r7], 0x05);
        EXPECT_EQ(nes_read(0xA000), 0x05);
        EXPECT_EQ(g_cpu.S, 0xFD);
    }
}

// ---- NMI ----------------------------------------------------------------------------------

// A finished frame: sprites, two update records, a palette and the scroll values.
void prepare_frame() {
    // The XOR gives each offset its own value, for example 0x53 at offset 9, so a shifted copy is
    // noticed.
    for (int i = 0; i < 256; ++i) g_ram[oam_buffer + i] = static_cast<uint8_t>(i ^ 0x5A);
    // Each record is address high, address low, byte count minus one, then data. This list writes
    // 11 12 13 from $2041 and a single 19 at $2100; 0xFF ends it.
    const uint8_t list[] = {0x20, 0x41, 0x02, 0x11, 0x12, 0x13, 0x21, 0x00, 0x00, 0x19, 0xFF};
    for (size_t i = 0; i < sizeof list; ++i) g_ram[ppu_update_buffer + i] = list[i];
    for (int i = 0; i < 32; ++i) g_ram[palette_buffer + i] = static_cast<uint8_t>(i + 1);
    g_ram[ppu_update_flag] = 1;
    g_ram[palette_upload_flag] = 1;
    g_ram[nmi_enable] = 0x88;
    g_ram[scroll_x] = 0x12;
    g_ram[scroll_nt] = 0x01;
    g_ram[scroll_y] = 0x34;
    g_ram[screen_mode] = 0;
    g_ram[irq_scanline] = 0x40;
    g_ram[ppumask_shadow] = 0x18;
    // What the previous committed frame left.
    g_ram[scroll_x_latch] = 0x77;
    // The latches hold values different from the new ones above, which lets a test see whether the
    // NMI used the new frame's values or kept the old ones.
    g_ram[scroll_nt_latch] = 0x00;
    g_ram[irq_effect_index] = 0;
    g_ram[irq_line_latch] = 0x66;
    g_cpu.S = 0xF0;
    nes_write(0x2000, 0x88);
}

// Either frame_busy or zp_9a alone is enough to hold back the commit. The scroll registers are
// still written, from the old latches, and the frame counter and channel timers advance
// regardless.
TEST(KernelNmi, CommitsTheFrameOnlyWhenTheGameIsNotBusy) {
    struct Case {
        uint8_t busy, zp9a;
    };
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}}) {
        Machine m;
        SCOPED_TRACE("frame_busy " + std::to_string(c.busy) + " zp_9a " + std::to_string(c.zp9a));
        prepare_frame();
        g_ram[frame_busy] = c.busy;
        g_ram[zp_9a] = c.zp9a;
        // 0xAA, 0x30 and 0xEE mark untouched sprite, palette and VRAM bytes. $2043 gets no marker,
        // hence the 0x00 expected there when nothing is committed.
        std::fill(std::begin(g_ppu_oam), std::end(g_ppu_oam), 0xAA);
        std::fill(std::begin(g_ppu_pal), std::end(g_ppu_pal), 0x30);
        poke_vram(0x2041, 0xEE);
        poke_vram(0x2100, 0xEE);
        // One channel per timer case: 1 reaches zero and wakes, 0 wraps to 0xFF and sleeps on, a
        // running channel is not counted down, and 3 merely drops to 2.
        set_channel(0, 1, 1, 0);
        set_channel(1, 1, 0, 0);
        set_channel(2, 2, 5, 0);
        set_channel(3, 1, 3, 0);
        g_ram[nmi_counter] = 0x41;
        m.call(func_NMI);

        bool commit = c.busy == 0 && c.zp9a == 0;
        EXPECT_EQ(g_ppu_oam[9], commit ? (9 ^ 0x5A) : 0xAA);
        EXPECT_EQ(g_ppu_oam[255], commit ? (255 ^ 0x5A) : 0xAA);
        EXPECT_EQ(vram(0x2041), commit ? 0x11 : 0xEE);
        EXPECT_EQ(vram(0x2043), commit ? 0x13 : 0x00);
        EXPECT_EQ(vram(0x2100), commit ? 0x19 : 0xEE);
        EXPECT_EQ(g_ppu_pal[1], commit ? 2 : 0x30);
        // Palette bytes are 1 to 32 in order. Index 16 holds 0x11 and is written after index 0, so
        // it replaces the 1 stored there first.
        EXPECT_EQ(g_ppu_pal[0], commit ? 0x11 : 0x30);  // $3F10 shares $3F00's entry
        EXPECT_EQ(m.ram(ppu_update_flag), commit ? 0 : 1);
        EXPECT_EQ(m.ram(palette_upload_flag), commit ? 0 : 1);
        if (commit) {
            EXPECT_EQ(runtime_get_ppuaddr() & 0x3FFF, 0);
        }
        EXPECT_EQ(m.ram(scroll_x_latch), commit ? 0x12 : 0x77);
        EXPECT_EQ(m.ram(scroll_nt_latch), commit ? 0x01 : 0x00);
        EXPECT_EQ(m.ram(irq_line_latch), commit ? 0x40 : 0x66);
        // Every frame: scroll, mask, control, frame count, wake-ups.
        EXPECT_EQ(g_ppuscroll_x, commit ? 0x12 : 0x77);
        // Vertical scroll has no latch of its own here and shows the new value even when the frame
        // is not committed.
        EXPECT_EQ(g_ppuscroll_y, 0x34);
        EXPECT_EQ(g_ppumask, 0x18);
        // The name-table latch is merged into the control value: 0x88 with 1 gives 0x89.
        EXPECT_EQ(g_ppuctrl, commit ? 0x89 : 0x88);
        EXPECT_EQ(m.ram(nmi_counter), 0x42);
        EXPECT_EQ(m.ram(sched_rescan), 0xFF);
        EXPECT_EQ(channel_state(0), 4);
        EXPECT_EQ(channel_timer(0), 0);
        EXPECT_EQ(channel_state(1), 1);
        EXPECT_EQ(channel_timer(1), 0xFF);
        EXPECT_EQ(channel_state(2), 2);
        EXPECT_EQ(channel_timer(2), 5);
        EXPECT_EQ(channel_state(3), 1);
        EXPECT_EQ(channel_timer(3), 2);
    }
}

// With both flags set, the same buffer is sent twice, once stepping by 1 and once by 32. $2080 is
// the start of both passes and gets the same byte each time.
TEST(KernelNmi, BothFlushesWriteTheListAcrossAndThenDown) {
    Machine m;
    prepare_frame();
    g_ram[frame_busy] = 0;
    g_ram[palette_upload_flag] = 0;
    g_ram[ppu_column_flag] = 1;
    const uint8_t list[] = {0x20, 0x80, 0x02, 0xA1, 0xA2, 0xA3, 0xFF};
    for (size_t i = 0; i < sizeof list; ++i) g_ram[ppu_update_buffer + i] = list[i];
    m.call(func_NMI);
    EXPECT_EQ(vram(0x2080), 0xA1);
    EXPECT_EQ(vram(0x2081), 0xA2);  // the row pass
    EXPECT_EQ(vram(0x2082), 0xA3);
    EXPECT_EQ(vram(0x20A0), 0xA2);  // the column pass
    EXPECT_EQ(vram(0x20C0), 0xA3);
    EXPECT_EQ(m.ram(ppu_column_flag), 0);
    EXPECT_EQ(m.ram(ppu_update_flag), 0);
    // Bit 2, the step-by-32 setting of the column pass, must be clear again, or later $2007 writes
    // would run downwards.
    EXPECT_EQ(g_ppuctrl, 0x89);
}

// With screen mode 2 the NMI takes horizontal scroll from nmi_split_scroll_x and sets vertical
// scroll to 0, in place of the 0x12 and 0x34 that prepare_frame stored.
TEST(KernelNmi, RasterEffectTwoScrollsBySplitValue) {
    Machine m;
    prepare_frame();
    g_ram[frame_busy] = 0;
    g_ram[screen_mode] = 2;
    g_ram[nmi_split_scroll_x] = 0x5D;
    m.call(func_NMI);
    EXPECT_EQ(m.ram(irq_effect_index), 2);
    EXPECT_EQ(g_ppuscroll_x, 0x5D);
    EXPECT_EQ(g_ppuscroll_y, 0);
}

TEST(KernelNmi, ChoosesTheRasterHandlerOfTheFrame) {
    struct Case {
        uint8_t irq_on, split, line, split_line;
        uint16_t want;
    };
    const Case cases[] = {
        {1, 0, 0x40, 0x40, 0xC303},  // the effect number
        {1, 1, 0x40, 0x40, 0xC301},  // split at the line: handler 1
        {1, 1, 0x3F, 0x40, 0xC303},  // one line above the split: the effect number
        {0, 0, 0x40, 0x40, 0xBEEF},  // IRQ off: vector untouched
    };
    for (const Case& c : cases) {
        CartridgeBuilder cart;
        // Builds the two 18-entry handler tables, low bytes at $C4C8 and high bytes right behind
        // at $C4DA. Entry e points to $C300 + e, so the low byte of the resulting vector tells
        // which entry was picked.
        for (int e = 0; e < 18; ++e) {
            cart.put(30, static_cast<uint16_t>(0xC4C8 + e), {static_cast<uint8_t>(e)});
            cart.put(30, static_cast<uint16_t>(0xC4DA + e), {0xC3});
        }
        Machine m(cart);
        prepare_frame();
        g_ram[frame_busy] = 0;
        g_ram[screen_mode] = 3;
        g_ram[irq_enable] = c.irq_on;
        g_ram[menu_split] = c.split;
        g_ram[irq_scanline] = c.line;
        g_ram[irq_line_latch] = c.line;
        g_ram[menu_split_line] = c.split_line;
        // 0xBEEF cannot come from the tables, so finding it afterwards proves that the vector was
        // not written.
        g_ram[irq_vector] = 0xEF;
        g_ram[irq_vector + 1] = 0xBE;
        m.call(func_NMI);
        EXPECT_EQ(m.ram(irq_vector) | m.ram(irq_vector + 1) << 8, c.want)
            << "split " << int(c.split) << " line " << int(c.line);
    }
}

// A, X, Y and S all hold different values, so registers restored in the wrong order would be
// caught as well as ones not restored at all.
TEST(KernelNmi, InterruptedCodesRegistersSurviveNmiAndPostNmi) {
    Machine m;
    prepare_frame();
    g_ram[frame_busy] = 1;
    g_cpu.A = 0x5A;
    g_cpu.X = 0xA5;
    g_cpu.Y = 0x3C;
    g_cpu.S = 0xE7;
    g_cpu.N = 1;
    g_cpu.V = 1;
    g_cpu.D = 0;
    g_cpu.I = 1;
    g_cpu.Z = 0;
    g_cpu.C = 1;
    Cpu6502 before = g_cpu;
    func_NMI();  // no host save around it: the 6502 code alone restores everything
    EXPECT_EQ(g_cpu.A, before.A);
    EXPECT_EQ(g_cpu.X, before.X);
    EXPECT_EQ(g_cpu.Y, before.Y);
    EXPECT_EQ(g_cpu.S, before.S);
    EXPECT_EQ(g_cpu.N, 1);
    EXPECT_EQ(g_cpu.V, 1);
    EXPECT_EQ(g_cpu.D, 0);
    EXPECT_EQ(g_cpu.I, 1);
    EXPECT_EQ(g_cpu.Z, 0);
    EXPECT_EQ(g_cpu.C, 1);
    EXPECT_EQ(g_rti_target, 0xC121);
}

uint8_t g_driver_a;
int g_driver_depth, g_driver_calls;
uint8_t g_driver_nmi_counter;
// Stands in for the sound driver's entry. It records the request in A, the vblank nesting depth
// and the frame counter at the moment of the call.
void probe_driver_start() {
    g_driver_calls += 1;
    g_driver_a = g_cpu.A;
    g_driver_depth = runtime_get_vblank_depth();
    g_driver_nmi_counter = g_ram[nmi_counter];
    return rts();
}

TEST(KernelNmi, SoundServiceRunsAfterTheNmiInThePostNmiWindow) {
    Machine m;
    prepare_frame();
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    // One pending request in slot 0 with the write index just past it. The service should hand
    // 0x05 to the driver and return the slot to 0x88.
    g_ram[sound_queue] = 0x05;
    g_ram[sound_queue_write] = 1;
    g_ram[nmi_counter] = 9;
    // 16 KB bank 11 starts with 8 KB bank 22, which is where the service has to find the driver.
    ScopedRoutine driver(0x8003, 11, probe_driver_start, "probe_driver_start");
    g_driver_calls = 0;
    m.call(func_NMI);
    ASSERT_EQ(g_driver_calls, 1);
    EXPECT_EQ(g_driver_a, 0x05);
    EXPECT_EQ(g_driver_nmi_counter, 10);  // the NMI's work is done by then
    EXPECT_EQ(g_driver_depth, 3);          // no vblank is taken while it runs
    EXPECT_EQ(m.ram(sound_queue), 0x88);
    EXPECT_EQ(runtime_get_vblank_depth(), 0);
}

uint8_t g_irq_stack[5];
int g_irq_handler_calls;
// Copies the saved bytes before pulling them, then leaves the way a raster handler must: Y, X, A
// and status come off in the reverse of the order they were pushed, and RTI takes the interrupt
// frame.
void probe_raster_handler() {
    g_irq_handler_calls += 1;
    g_irq_stack[0] = g_cpu.S;
    // The cast keeps the index within the stack page, as the 6502's 8-bit stack pointer does.
    for (int i = 1; i <= 4; ++i) g_irq_stack[i] = g_ram[0x100 + static_cast<uint8_t>(g_cpu.S + i)];
    pla();
    tay();
    pla();
    tax();
    pla();
    plp();
    return rti();
}

TEST(KernelIrq, SavesRegistersAndJumpsThroughTheVectorTheNmiChose) {
    Machine m;
    ScopedRoutine handler(0xC2A0, kFixedBank, probe_raster_handler, "probe_raster_handler");
    g_irq_handler_calls = 0;
    g_ram[irq_vector] = 0xA0;
    g_ram[irq_vector + 1] = 0xC2;
    g_cpu.S = 0xF0;
    cpu_push_interrupt_frame();  // as the renderer does before the call
    g_cpu.A = 0x12;
    g_cpu.X = 0x34;
    g_cpu.Y = 0x56;
    cpu_set_status(0x81);  // N and C
    m.call(func_IRQ);
    ASSERT_EQ(g_irq_handler_calls, 1);
    // Three bytes of interrupt frame plus four saved registers: 0xF0 - 7 = 0xE9.
    EXPECT_EQ(g_irq_stack[0], 0xF0 - 3 - 4);
    EXPECT_EQ(g_irq_stack[1], 0x56);  // Y, X, A, then the status with B set
    EXPECT_EQ(g_irq_stack[2], 0x34);
    EXPECT_EQ(g_irq_stack[3], 0x12);
    // A pushed status byte has bits 4 and 5 set, so 0x81 is stored as 0xB1.
    EXPECT_EQ(g_irq_stack[4], 0xB1);
    EXPECT_EQ(g_cpu.S, 0xF0);
    EXPECT_EQ(g_cpu.A, 0x12);
    EXPECT_EQ(g_cpu.X, 0x34);
    EXPECT_EQ(g_cpu.Y, 0x56);
}

// ---- update buffer flush -------------------------------------------------------------------

TEST(KernelFlush, WritesRecordsUntilTheEndMark) {
    // In want, 0xEE marks an address that must keep its old contents; other values are what the
    // flush has to write.
    struct Case {
        const char* what;
        std::vector<uint8_t> list;
        bool column;
        std::vector<std::pair<uint16_t, uint8_t>> want;
    };
    // A full-height column. The count byte 0x1D is 29 and means 30 bytes, one per tile row, each
    // 32 addresses further on.
    std::vector<uint8_t> column_list = {0x20, 0x00, 0x1D};
    std::vector<std::pair<uint16_t, uint8_t>> column_want;
    for (int i = 0; i < 30; ++i) {
        column_list.push_back(static_cast<uint8_t>(0x60 + i));
        column_want.push_back({static_cast<uint16_t>(0x2000 + 32 * i), static_cast<uint8_t>(0x60 + i)});
    }
    column_list.push_back(0xFF);
    // The empty list carries a complete record behind its end mark, which would put 0x77 at $2000
    // if the mark were ignored. The one-byte case checks that count 0 writes one byte and does not
    // spill into the next address.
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
        // Bit 2 of PPUCTRL selects the address step. The flush itself is the same for rows and
        // columns; the caller sets the direction beforehand.
        nes_write(0x2000, c.column ? 0x04 : 0x00);
        nes_read(0x2002);
        g_cpu.S = 0xFD;
        m.call(func_C4F8);
        EXPECT_EQ(m.ram(ppu_update_flag), 0);
        for (auto& w : c.want) EXPECT_EQ(vram(w.first), w.second) << std::hex << w.first;
        EXPECT_EQ(g_cpu.A, 0xFF);
        // An empty list ends before any count is loaded into Y, so Y is checked only when there
        // was a record.
        if (c.list[0] != 0xFF) {
            EXPECT_EQ(g_cpu.Y, 0xFF);  // the last count ran out
        }
        EXPECT_EQ(g_ram[ppu_update_buffer + g_cpu.X], 0xFF);  // X at the end mark
    }
}

// ---- rendering switches, fill, OAM preparation, clear objects ---------------------------

TEST(KernelRendering, OffAndOnCountFrameBusyAndKeepXY) {
    Machine m;
    g_cpu.S = 0xFD;
    g_ram[frame_busy] = 1;
    g_ram[ppumask_shadow] = 0x18;
    g_cpu.X = 0x12;
    g_cpu.Y = 0x34;
    // Rendering off raises the busy count from 1 to 2 and clears the mask. Rendering on reverses
    // both, so paired calls leave the count where it was.
    m.call(func_C531);
    EXPECT_EQ(m.ram(frame_busy), 2);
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
    // Markers on the first tile, the last tile and the first attribute byte, the places where an
    // off-by-one in the fill would show.
    poke_vram(0x2400, 0x99);
    poke_vram(0x27BF, 0x99);
    poke_vram(0x27C0, 0x99);
    g_cpu.S = 0xFD;
    // A is the high address byte, X the tile and Y the attribute value. The tile pass covers 960
    // bytes up to $27BF, the attribute pass the remaining 64.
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
    // Below $20 in the high byte, Y is a count of 256-byte pages instead of an attribute value: 16
    // pages fill $0000 to $0FFF.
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
    // Drift data is 12 sprites of four bytes; parallax data is two sets of 8 sprites. The drift
    // table's 48 bytes end exactly where the parallax table begins, at $C708.
    std::vector<uint8_t> drift, parallax;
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
    // Sprite 0 is hidden only when the index is still 4. Player state 7 raises it to 0x6C, which
    // keeps 27 sprites, and an open menu suppresses the drift overlay although zp_72 is on.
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

// A nonzero zp_71 requests a load of the 48 overlay bytes and is cleared by it. Later calls find
// zp_72 at 0xFC and move the loaded sprites left, faster for the first six than for the rest.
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
    for (int i = 0; i < 48; ++i) ASSERT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + i)), 0x80 + i) << i;
    EXPECT_EQ(m.ram(oam_buffer + 48), 0xF8);

    g_ram[frame_counter] = 1;  // odd: only sprites 0-5 move
    // Set back to 4 as for a fresh frame. This is what makes the call hide sprite 0 again, while
    // the other overlay sprites keep their y.
    g_ram[oam_index] = 4;
    m.call(func_C5E9);
    EXPECT_EQ(m.ram(oam_buffer), 0xF8);  // sprite 0 hidden again at offset 4
    EXPECT_EQ(m.ram(oam_buffer + 4), 0x84);
    for (int s = 0; s < 12; ++s) {
        int x = 0x80 + 4 * s + 3;
        EXPECT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + 4 * s + 3)), s < 6 ? x - 1 : x) << s;
    }
    // The moves add up over the two calls. Sprite 0 goes from x 0x83 to 0x82 to 0x81; sprite 6
    // stays at 0x9B on the odd frame and reaches 0x9A here.
    g_ram[frame_counter] = 2;  // even: all twelve
    m.call(func_C5E9);
    for (int s = 0; s < 12; ++s) {
        int x = 0x80 + 4 * s + 3;
        EXPECT_EQ(m.ram(static_cast<uint16_t>(oam_buffer + 4 * s + 3)), s < 6 ? x - 2 : x - 1) << s;
    }
    EXPECT_EQ(m.ram(oam_index), 0x30);
}

// The camera is at screen 1, offset 0x40, which is 0x140; a quarter of that is 0x50. The lowest
// bit of the frame counter chooses between the two sets of eight sprites.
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
        EXPECT_EQ(m.ram(tmp_00), 0x50);
        EXPECT_EQ(m.ram(oam_index), 0x20);
        for (int j = 0; j < 8; ++j) {
            int src = 0x10 + parity * 32 + 4 * j;
            // Sprites are stored in reverse, with table entry 0 going to the eighth slot.
            uint16_t dst = static_cast<uint16_t>(oam_buffer + 4 * (7 - j));
            EXPECT_EQ(m.ram(dst), src);
            EXPECT_EQ(m.ram(dst + 1), src + 1);
            EXPECT_EQ(m.ram(dst + 2), src + 2);
            // The x subtraction wraps within a byte: 0x13 - 0x50 gives 0xC3.
            EXPECT_EQ(m.ram(dst + 3), static_cast<uint8_t>(src + 3 - 0x50)) << j;
        }
        EXPECT_EQ(m.ram(oam_buffer + 0x20), 0xF8);
    }
}

// Slots 1 to 31 get flags 0 and spawn id 0xFF, while slot 0 is left alone. Positions are not
// cleared, so a freed slot still holds its old x. The overlay's load request and drift value are
// reset too.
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
