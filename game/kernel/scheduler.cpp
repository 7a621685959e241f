// Reset vector and the cooperative task scheduler ($FE00-$FEF1).
//
// The reset puts the machine into a known state, creates task 0 at the game flow and
// falls into the scheduler loop, which dispatches the lowest-numbered runnable channel of
// channel_table. Each task runs on a fiber of its own: starting a new task and resuming a
// suspended one are the two places where the loop switches to a fiber.
#include "game/hw.h"
#include "game/kernel/internal.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"

namespace {

// Set by scheduler_request_stop; checked where the loop starts a scan.
bool s_stop_requested = false;
bool s_idle_skip = true;
uint64_t s_idle_passes_skipped = 0;

// One pass of the scan from $FEAD that finds no channel runnable: LDX, STX, LDY, three
// channels of LDA, CMP, BCS, 4 INX, DEY and a taken BNE back (two clock calls), the last
// channel with its BNE not taken, then the JMP.
constexpr int kIdlePassCalls = 3 + 3 * 10 + 9 + 1;                               // 43
constexpr int kIdlePassCycles = 2 + 3 + 2 + 3 * (4 + 2 + 2 + 8 + 2 + 4) + (4 + 2 + 2 + 8 + 2 + 2) + 3;  // 96

// While no channel is runnable, the scan repeats the same pass until the NMI makes one
// ready, and the NMI only comes with a frame end. Passes that end before the frame
// threshold are taken at once: the clock moves on by whole passes and the registers, flags
// and sched_rescan are left as one pass leaves them. The passes that reach the frame end
// then run instruction by instruction.
void skip_idle_passes() {
    if (!s_idle_skip || g_ws_oam_sidecar) return;
    for (int k = 0; k < 4; ++k)
        if (g_ram[channel_table + 4 * k + task_state] >= 4) return;
    const int room = kFrameCycles - 1 - g_clock.frame_cycles;
    if (room < kIdlePassCycles) return;
    const int passes = room / kIdlePassCycles;
    g_clock.frame_cycles += passes * kIdlePassCycles;
    g_clock.instr_count += static_cast<uint32_t>(passes * kIdlePassCalls);
    s_idle_passes_skipped += static_cast<uint64_t>(passes);
    g_ram[sched_rescan] = 0;
    g_cpu.A = g_ram[channel_table + 12 + task_state];
    g_cpu.X = 0x10;
    g_cpu.Y = 0;
    g_cpu.C = 0;  // the last CMP #4 found a state below 4
    g_cpu.Z = 1;  // the last DEY reached 0
    g_cpu.N = 0;
}

// The machine's tasks can go on from their saved stacks when none was running as it was
// taken: every channel free (0), sleeping (1), ready (4) or new (8); a running one (2) was
// interrupted in its own code, whose place no stack holds.
int tasks_waiting(const uint8_t* ram) {
    for (int ch = 0; ch < 4; ++ch) {
        const uint8_t state = ram[channel_table + 4 * ch + task_state];
        if (state != 0 && state != 1 && state != 4 && state != 8) return 0;
    }
    return 1;
}
// Registered with the fibers as the routines register themselves: from a static initialiser.
const bool s_tasks_waiting_registered = (coroutine_set_tasks_waiting_check(tasks_waiting), true);

// One pass of the scan as the registers see it, for a machine that holds its registers but
// not the instruction it stood at (a save-state file): each value -1 until the pass sets it.
struct ScanModel {
    const Cpu6502& want;
    const uint8_t* ram;
    int a, x, y, n, z, c;
    // The likeliest instruction whose registers before it are the machine's: a frame end
    // falls on each clock call as often as the call has cycles, so the one with the most.
    SchedulerPlace found{};
    int found_cycles = 0;

    // The clock call of the instruction at addr that counts `cycles`, `taken` in all with the
    // calls of that instruction before it.
    void at(uint16_t addr, int taken, int cycles) {
        auto same = [](int model, uint8_t v) { return model < 0 || model == v; };
        if (cycles <= found_cycles || !same(a, want.A) || !same(x, want.X) || !same(y, want.Y) ||
            !same(n, want.N) || !same(z, want.Z) || !same(c, want.C))
            return;
        found = SchedulerPlace{addr, static_cast<uint8_t>(taken)};
        found_cycles = cycles;
    }
    void at(uint16_t addr, int cycles) { at(addr, cycles, cycles); }
    void nz(int v) {
        n = (v >> 7) & 1;
        z = (v & 0xFF) == 0;
    }
    int state(int channel_x) const { return ram[(channel_table + task_state + channel_x) & 0xFF]; }

    // From the LDX at $FEAD to the end of the pass: its JMP back, or the store of the state
    // of the channel it runs.
    void pass() {
        at(0xFEAD, 2);
        x = 0;
        nz(0);
        at(0xFEAF, 3);
        at(0xFEB1, 2);
        y = 4;
        nz(4);
        for (;;) {
            at(0xFEB3, 4);
            a = state(x);
            nz(a);
            at(0xFEB5, 2);
            c = a >= 4;
            nz(a - 4);
            at(0xFEB7, 2);
            if (c) break;
            for (uint16_t inx = 0xFEB9; inx <= 0xFEBC; ++inx) {
                at(inx, 2);
                x = (x + 1) & 0xFF;
                nz(x);
            }
            at(0xFEBD, 2);
            y = (y - 1) & 0xFF;
            nz(y);
            at(0xFEBE, 2);
            if (z) {
                at(0xFEC0, 3);
                return;
            }
            at(0xFEBE, 4, 2);  // the taken branch's second call
        }
        // A runnable channel: sched_rescan is 0 since this pass cleared it.
        at(0xFEC3, 3);
        a = 0;
        nz(0);
        at(0xFEC5, 2);
        at(0xFEC7, 2);
        y = (y - 1) & 0xFF;
        nz(y);
        at(0xFEC8, 2);
        a = y;
        at(0xFEC9, 2);
        a ^= 3;
        nz(a);
        at(0xFECB, 3);
        at(0xFECD, 4);
        y = state(x);
        nz(y);
        at(0xFECF, 2);
        a = 2;
        nz(2);
        at(0xFED1, 4);
    }
};

// Where the scan of a machine saved at a frame end in it stood, from its registers: an
// instruction of a pass whose registers before it are the machine's. The pass is one after a
// pass before it or after the idle passes (A = channel 3's state, X = 16, Y = 0, C and N
// clear, Z set), else the first after a restart of the loop (X = $FF from its LDX, the rest
// as the task left it). Where several instructions share the registers (the scan's branches
// and stores change none), the likeliest is taken, and the scan may go on a few cycles early
// or late. Registers of neither pass: the top of the loop, where a frame end before its
// stack is set ($FEAA-$FEAC) stood.
SchedulerPlace scan_place_of(const Cpu6502& cpu, const uint8_t* ram) {
    if (cpu.S != 0xFF) {
        const bool after_ldx = cpu.X == 0xFF && cpu.N == 1 && cpu.Z == 0;
        return SchedulerPlace{static_cast<uint16_t>(after_ldx ? 0xFEAC : 0xFEAA), 2};
    }
    ScanModel after_pass{cpu, ram, ram[channel_table + 12 + task_state], 0x10, 0, 0, 1, 0};
    after_pass.pass();
    if (after_pass.found_cycles > 0) return after_pass.found;
    ScanModel after_restart{cpu, ram, -1, 0xFF, -1, 1, 0, -1};
    after_restart.pass();
    return after_restart.found;
}
const bool s_place_finder_registered = (coroutine_set_scheduler_place_finder(scan_place_of), true);
}  // namespace

void scheduler_set_idle_skip(bool on) { s_idle_skip = on; }
uint64_t scheduler_idle_passes_skipped() { return s_idle_passes_skipped; }

void scheduler_request_stop() { s_stop_requested = true; }
int scheduler_stop_requested() { return s_stop_requested ? 1 : 0; }

BODY(func_FE00_body) {
    const SchedulerLoop loop;  // loads land in this loop while it runs (see land)
    switch (entry) {
    case 1: goto l_FEAA;
    case 2: goto l_FE01;
    case 3: goto l_FE02;
    case 4: goto l_FE07;
    case 5: goto l_FE09;
    case 6: goto l_FE0C;
    case 7: goto l_FE0E;
    case 8: goto l_FE11;
    case 9: goto l_FE14;
    case 10: goto l_FE17;
    case 11: goto l_FE18;
    case 12: goto l_FE19;
    case 13: goto l_FE1B;
    case 14: goto l_FE1E;
    case 15: goto l_FE20;
    case 16: goto l_FE26;
    case 17: goto l_FE28;
    case 18: goto l_FE2B;
    case 19: goto l_FE37;
    case 20: goto l_FE39;
    case 21: goto l_FE3A;
    case 22: goto l_FE40;
    case 23: goto l_FE42;
    case 24: goto l_FE45;
    case 25: goto l_FE47;
    case 26: goto l_FE4D;
    case 27: goto l_FE51;
    case 28: goto l_FE54;
    case 29: goto l_FE5F;
    case 30: goto l_FE75;
    case 31: goto l_FE7D;
    case 32: goto l_FE7F;
    case 33: goto l_FE8B;
    case 34: goto l_FE96;
    case 35: goto l_FEA1;
    case 36: goto l_FEA3;
    case 37: goto l_FEA6;
    case 38: goto l_FEA8;
    case 39: goto l_FEAF;
    case 40: goto l_FEB1;
    case 41: goto l_FEB3;
    case 42: goto l_FEB7;
    case 43: goto l_FEB9;
    case 44: goto l_FEBA;
    case 45: goto l_FEBB;
    case 46: goto l_FEC3;
    case 47: goto l_FEC8;
    case 48: goto l_FEC9;
    case 49: goto l_FECD;
    case 50: goto l_FECF;
    case 51: goto l_FED1;
    case 52: goto l_FEDD;
    case 53: goto l_FEDF;
    case 54: goto l_FEE2;
    case 55: goto l_FEE8;
    case 56: goto l_FEEA;
    case 57: goto l_FEED;
    case 58: goto l_FEEE;
    case 59: goto l_FEEF;
    case 60: goto l_FEF0;
    case 61: goto l_FEF1;
    default: break;
    }
    // Interrupts and decimal mode off; NMI off, sprites from pattern table $1000; APU quiet.
    sei();
l_FE01:
    cld();
l_FE02:
    lda_imm(0x08);
    sta_abs(PPUCTRL);
l_FE07:
    lda_imm(0x40);
l_FE09:
    sta_abs(APU_FRAME);
l_FE0C:
    ldx_imm(0x00);
l_FE0E:
    stx_abs(PPUMASK);
l_FE11:
    stx_abs(DMC_CTRL);
l_FE14:
    stx_abs(APU_STATUS);
l_FE17:
    dex();
l_FE18:
    txs();
    // Let the PPU warm up: four vblank flags, each seen set and then clear.
l_FE19:
    ldx_imm(0x04);
l_FE1B:
    lda_abs(PPUSTATUS);
l_FE1E:
    if (bpl_back()) goto l_FE1B;
l_FE20:
    lda_abs(PPUSTATUS);
    if (bmi_back()) goto l_FE20;
    dex();
l_FE26:
    if (bne_back()) goto l_FE1B;
    // Address latch reset, then 16 double writes to PPUADDR ($10,$10, $00,$00, ...).
l_FE28:
    lda_abs(PPUSTATUS);
l_FE2B:
    ldx_imm(0x10);
    txa();
l_FE2E:
    sta_abs(PPUADDR);
    sta_abs(PPUADDR);
    eor_imm(0x10);
    dex();
l_FE37:
    if (bne_back()) goto l_FE2E;
l_FE39:
    txa();  // A := 0; the clear below loads it again for its own entry at $FE3A
    // Clear the zero page, then pages 1-7 through the pointer tmp_00/tmp_01.
l_FE3A:
    lda_imm(0x00);
    tax();
l_FE3D:
    sta_zpx(static_cast<uint8_t>(tmp_00));
    inx();
l_FE40:
    if (bne_back()) goto l_FE3D;
l_FE42:
    tay();
    ldx_imm(0x01);
l_FE45:
    stx_zp(static_cast<uint8_t>(tmp_01));
l_FE47:
    sta_indy(static_cast<uint8_t>(tmp_00));
    iny();
    if (bne_back()) goto l_FE47;
    inx();
l_FE4D:
    cpx_imm(0x08);
    if (bne_back()) goto l_FE45;
l_FE51:
    sta_abs(tmp_01);  // the pointer's high byte back to 0 (absolute form)
    // Task 0 on channel 0 at the game flow (A = 0); only the zero page holds its record.
l_FE54:
    ldx_imm(0xD0);
    stx_zp(static_cast<uint8_t>(sched_arg));
    ldx_imm(0xC8);
    stx_zp(static_cast<uint8_t>(sched_arg + 1));
    if (!jsr(0xFE5C, func_FEF2)) return;
    // Empty sound ring, picture mask, vertical mirroring, the start-up PRG banks.
l_FE5F:
    lda_imm(0x88);
    ldx_imm(0x07);
l_FE63:
    sta_zpx(static_cast<uint8_t>(sound_queue));
    dex();
    if (bpl_back()) goto l_FE63;
    lda_imm(0x18);
    sta_zp(static_cast<uint8_t>(ppumask_shadow));
    lda_imm(0x00);
    sta_abs(MMC3_MIRRORING);
    lda_imm(0x1C);
    sta_zp(static_cast<uint8_t>(prg_r6));
l_FE75:
    lda_imm(0x1D);
    sta_abs(prg_r7);  // absolute form
    if (!jsr(0xFE7A, func_FF6B)) return;
    // CHR bank shadows $40, $42, $00, $01, $0A, $0B; the first NMI applies them.
l_FE7D:
    lda_imm(0x40);
l_FE7F:
    sta_zp(static_cast<uint8_t>(chr_bank_shadow + 0));
    lda_imm(0x42);
    sta_zp(static_cast<uint8_t>(chr_bank_shadow + 1));
    ldx_imm(0x00);
    stx_zp(static_cast<uint8_t>(chr_bank_shadow + 2));
    ldy_imm(0x0A);
l_FE8B:
    sty_zp(static_cast<uint8_t>(chr_bank_shadow + 4));
    iny();
    sty_zp(static_cast<uint8_t>(chr_bank_shadow + 5));
    inx();
    stx_zp(static_cast<uint8_t>(chr_bank_shadow + 3));
    if (!jsr(0xFE93, func_FF3C)) return;
    // Hide all sprites, then blank name tables $2000 and $2400 (tile 0, attribute 0).
l_FE96:
    if (!jsr(0xFE96, func_C5E9)) return;
    ldx_imm(0x00);
    tay();  // Y := 0: the OAM preparation leaves A = screen_mode, 0 after the clear
    lda_imm(0x20);
    if (!jsr(0xFE9E, func_C59D)) return;
l_FEA1:
    lda_imm(0x24);
l_FEA3:
    if (!jsr(0xFEA3, func_C59D)) return;
    // The PPUCTRL value task 0 will write; PPUCTRL itself keeps the NMI off until then.
l_FEA6:
    lda_imm(0x88);
l_FEA8:
    sta_zp(static_cast<uint8_t>(nmi_enable));

    // Scheduler restart: fresh stack; a pass from inside a task leaves that task's fiber.
    // Each instruction up to the channel's state going to 2 is marked: a frame can end at
    // any of them with every task waiting, and a load or a rewind goes on from there.
l_FEAA:
    coroutine_scheduler_at(0xFEAA);
    ldx_imm(0xFF);
l_FEAC:
    coroutine_scheduler_at(0xFEAC);
    txs();
    coroutine_scheduler_setjmp();
    if (sigsetjmp(g_scheduler_landing, 0) != 0) goto land;
l_FEAD:
    if (s_stop_requested) {
        s_stop_requested = false;
        return;
    }
    skip_idle_passes();
land_FEAD:  // the LDX itself, past the stop check and the idle passes
    coroutine_scheduler_at(0xFEAD);
    ldx_imm(0x00);
l_FEAF:
    coroutine_scheduler_at(0xFEAF);
    stx_zp(static_cast<uint8_t>(sched_rescan));
l_FEB1:
    coroutine_scheduler_at(0xFEB1);
    ldy_imm(0x04);
    // Scan: the first channel whose state is 4 or more is runnable.
l_FEB3:
    coroutine_scheduler_at(0xFEB3);
    lda_zpx(static_cast<uint8_t>(channel_table + task_state));
l_FEB5:
    coroutine_scheduler_at(0xFEB5);
    cmp_imm(0x04);
l_FEB7:
    coroutine_scheduler_at(0xFEB7);
    if (bcs()) goto l_FEC3;
l_FEB9:
    coroutine_scheduler_at(0xFEB9);
    inx();
l_FEBA:
    coroutine_scheduler_at(0xFEBA);
    inx();
l_FEBB:
    coroutine_scheduler_at(0xFEBB);
    inx();
l_FEBC:
    coroutine_scheduler_at(0xFEBC);
    inx();
l_FEBD:
    coroutine_scheduler_at(0xFEBD);
    dey();
l_FEBE:
    coroutine_scheduler_at(0xFEBE);
    if (bne_back()) goto l_FEB3;
l_FEC0:
    coroutine_scheduler_at(0xFEC0);
    jmp_label();
    goto l_FEAD;
    // An NMI since the scan began may have woken a lower channel: scan again.
l_FEC3:
    coroutine_scheduler_at(0xFEC3);
    lda_zp(static_cast<uint8_t>(sched_rescan));
l_FEC5:
    coroutine_scheduler_at(0xFEC5);
    if (bne_back()) goto l_FEAD;
l_FEC7:
    coroutine_scheduler_at(0xFEC7);
    dey();
l_FEC8:
    coroutine_scheduler_at(0xFEC8);
    tya();
l_FEC9:
    coroutine_scheduler_at(0xFEC9);
    eor_imm(0x03);
l_FECB:
    coroutine_scheduler_at(0xFECB);
    sta_zp(static_cast<uint8_t>(current_channel));
l_FECD:
    coroutine_scheduler_at(0xFECD);
    ldy_zpx(static_cast<uint8_t>(channel_table + task_state));
l_FECF:
    coroutine_scheduler_at(0xFECF);
    lda_imm(0x02);
l_FED1:
    coroutine_scheduler_at(0xFED1);
    sta_zpx(static_cast<uint8_t>(channel_table + task_state));
    coroutine_scheduler_at(0);  // the channel runs: no frame end from here on is a save point
    cpy_imm(0x08);
    if (bne()) goto l_FEE2;
    // A new task: start its fiber at the entry address the channel holds.
    lda_zpx(static_cast<uint8_t>(channel_table + task_b82));
    sta_zp(static_cast<uint8_t>(sched_arg));
    lda_zpx(static_cast<uint8_t>(channel_table + task_b83));
l_FEDD:
    sta_zp(static_cast<uint8_t>(sched_arg + 1));
l_FEDF:
    // JMP ($0093), carried out as the start of the task's fiber.
    maybe_trigger_vblank(5);  // layout: 3 bytes, the JMP ($0093)
    maybe_trigger_vblank(2);
    coroutine_start(nes_read(current_channel), static_cast<uint16_t>(nes_read(sched_arg) |
                                                                     nes_read(sched_arg + 1) << 8));
    if (coroutine_scheduler_landing()) goto land;
    goto l_FEAA;
    // A ready task: its saved stack; channel 0 gets fresh joypad bytes first.
l_FEE2:
    lda_zpx(static_cast<uint8_t>(channel_table + task_b82));
    tax();
    txs();
    lda_zp(static_cast<uint8_t>(current_channel));
l_FEE8:
    if (bne()) goto l_FEED;
l_FEEA:
    if (!jsr(0xFEEA, func_C545)) return;
l_FEED:
    pla();
l_FEEE:
    tay();
l_FEEF:
    pla();
l_FEF0:
    tax();
l_FEF1:
    rts();
    coroutine_resume(nes_read(current_channel));
    if (coroutine_scheduler_landing()) goto land;
    goto l_FEAA;

    // A load or a rewind: the loop goes on at the instruction of the scan where the loaded
    // machine's scheduler stood, or at its top.
land:
    entry = coroutine_scheduler_land();
    switch (entry) {
    case 0xFEAC: goto l_FEAC;
    case 0xFEAD: goto land_FEAD;
    case 0xFEAF: goto l_FEAF;
    case 0xFEB1: goto l_FEB1;
    case 0xFEB3: goto l_FEB3;
    case 0xFEB5: goto l_FEB5;
    case 0xFEB7: goto l_FEB7;
    case 0xFEB9: goto l_FEB9;
    case 0xFEBA: goto l_FEBA;
    case 0xFEBB: goto l_FEBB;
    case 0xFEBC: goto l_FEBC;
    case 0xFEBD: goto l_FEBD;
    case 0xFEBE: goto l_FEBE;
    case 0xFEC0: goto l_FEC0;
    case 0xFEC3: goto l_FEC3;
    case 0xFEC5: goto l_FEC5;
    case 0xFEC7: goto l_FEC7;
    case 0xFEC8: goto l_FEC8;
    case 0xFEC9: goto l_FEC9;
    case 0xFECB: goto l_FECB;
    case 0xFECD: goto l_FECD;
    case 0xFECF: goto l_FECF;
    case 0xFED1: goto l_FED1;
    default: goto l_FEAA;
    }
}

// The reset vector: the whole reset under the name of its first instruction.
void func_RESET() {
    RoutineScope kit_routine_scope_("func_FE00");
    func_FE00_body(0);
}

ENTRY(func_FE00, func_FE00_body, 0);
ENTRY(func_FEAA, func_FE00_body, 1);
ENTRY(func_FE01, func_FE00_body, 2);
ENTRY(func_FE02, func_FE00_body, 3);
ENTRY(func_FE07, func_FE00_body, 4);
ENTRY(func_FE09, func_FE00_body, 5);
ENTRY(func_FE0C, func_FE00_body, 6);
ENTRY(func_FE0E, func_FE00_body, 7);
ENTRY(func_FE11, func_FE00_body, 8);
ENTRY(func_FE14, func_FE00_body, 9);
ENTRY(func_FE17, func_FE00_body, 10);
ENTRY(func_FE18, func_FE00_body, 11);
ENTRY(func_FE19, func_FE00_body, 12);
ENTRY(func_FE1B, func_FE00_body, 13);
ENTRY(func_FE1E, func_FE00_body, 14);
ENTRY(func_FE20, func_FE00_body, 15);
ENTRY(func_FE26, func_FE00_body, 16);
ENTRY(func_FE28, func_FE00_body, 17);
ENTRY(func_FE2B, func_FE00_body, 18);
ENTRY(func_FE37, func_FE00_body, 19);
ENTRY(func_FE39, func_FE00_body, 20);
ENTRY(func_FE3A, func_FE00_body, 21);
ENTRY(func_FE40, func_FE00_body, 22);
ENTRY(func_FE42, func_FE00_body, 23);
ENTRY(func_FE45, func_FE00_body, 24);
ENTRY(func_FE47, func_FE00_body, 25);
ENTRY(func_FE4D, func_FE00_body, 26);
ENTRY(func_FE51, func_FE00_body, 27);
ENTRY(func_FE54, func_FE00_body, 28);
ENTRY(func_FE5F, func_FE00_body, 29);
ENTRY(func_FE75, func_FE00_body, 30);
ENTRY(func_FE7D, func_FE00_body, 31);
ENTRY(func_FE7F, func_FE00_body, 32);
ENTRY(func_FE8B, func_FE00_body, 33);
ENTRY(func_FE96, func_FE00_body, 34);
ENTRY(func_FEA1, func_FE00_body, 35);
ENTRY(func_FEA3, func_FE00_body, 36);
ENTRY(func_FEA6, func_FE00_body, 37);
ENTRY(func_FEA8, func_FE00_body, 38);
ENTRY(func_FEAF, func_FE00_body, 39);
ENTRY(func_FEB1, func_FE00_body, 40);
ENTRY(func_FEB3, func_FE00_body, 41);
ENTRY(func_FEB7, func_FE00_body, 42);
ENTRY(func_FEB9, func_FE00_body, 43);
ENTRY(func_FEBA, func_FE00_body, 44);
ENTRY(func_FEBB, func_FE00_body, 45);
ENTRY(func_FEC3, func_FE00_body, 46);
ENTRY(func_FEC8, func_FE00_body, 47);
ENTRY(func_FEC9, func_FE00_body, 48);
ENTRY(func_FECD, func_FE00_body, 49);
ENTRY(func_FECF, func_FE00_body, 50);
ENTRY(func_FED1, func_FE00_body, 51);
ENTRY(func_FEDD, func_FE00_body, 52);
ENTRY(func_FEDF, func_FE00_body, 53);
ENTRY(func_FEE2, func_FE00_body, 54);
ENTRY(func_FEE8, func_FE00_body, 55);
ENTRY(func_FEEA, func_FE00_body, 56);
ENTRY(func_FEED, func_FE00_body, 57);
ENTRY(func_FEEE, func_FE00_body, 58);
ENTRY(func_FEEF, func_FE00_body, 59);
ENTRY(func_FEF0, func_FE00_body, 60);
ENTRY(func_FEF1, func_FE00_body, 61);

