#include "runtime/clock.h"

#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "nes/ppu.h"
#include "runtime/upcalls.h"

ClockState g_clock;

namespace {
VblankCallback s_callback = nullptr;
int s_saved_spr0_reads = 0;
int s_saved_spr0_split = 0;

void call_callback() {
    g_clock.nmi_fire_count += 1;
    if (s_callback) s_callback();
    else nes_vblank_callback();
}

// PPU side of a vblank: flag set, sprite-0 hit and split cleared, scroll copies zeroed.
void vblank_effects() {
    g_ppustatus = static_cast<uint8_t>(kPpuStatusVblank |
                                       (g_ppustatus & ~(kPpuStatusVblank | kPpuStatusSprite0Hit)));
    s_saved_spr0_reads = g_spr0_reads_ctr_legacy;
    s_saved_spr0_split = g_spr0_split_active;
    g_spr0_reads_ctr_legacy = 0;
    g_spr0_split_active = 0;
    g_ppuscroll_x = g_ppuscroll_y = 0;
    g_ppuscroll_x_hud = g_ppuscroll_y_hud = 0;
    g_ppuctrl_hud = g_ppuctrl & (kPpuCtrlSpriteTable | kPpuCtrlBackgroundTable | kPpuCtrlSprite16);
}

void zapper_restore() {
    if (!g_zapper_enabled) return;
    g_spr0_reads_ctr_legacy = s_saved_spr0_reads;
    g_spr0_split_active = s_saved_spr0_split;
}
}  // namespace

void runtime_set_vblank_callback(VblankCallback fn) { s_callback = fn; }

void runtime_clock_frame_due() {
    if (g_clock.vblank_depth >= 3) {  // post-NMI window: only counted
        g_clock.suppressed_vblank_count += 1;
        return;
    }
    if (g_clock.vblank_depth == 0) {
        runtime_set_frame_cycles(0);
        g_clock.vblank_depth = 1;
        vblank_effects();
        if (g_ppuctrl & kPpuCtrlNmi) call_callback();
        zapper_restore();
        g_clock.vblank_depth -= 1;
        coroutine_take_dropped_tasks();
        return;
    }
    // The callback or its NMI is still running: hold the vblank back, force one if too long.
    g_clock.vblank_pending = 1;
    if (g_clock.frame_cycles < kForcedCycles) return;
    g_clock.forced_vblank_count += 1;
    if (!(g_ppuctrl & kPpuCtrlNmi)) g_clock.forced_nmi_off_count += 1;
    g_clock.vblank_pending = 0;
    runtime_set_frame_cycles(0);
    g_clock.vblank_depth += 1;
    vblank_effects();
    if (g_ppuctrl & kPpuCtrlNmi) call_callback();
    else g_ram[ppu_column_flag] = 1;
    zapper_restore();
    g_clock.vblank_depth -= 1;
}

void maybe_fire_pending_vblank() {
    if (!g_clock.vblank_pending) return;
    g_clock.vblank_pending = 0;
    runtime_set_frame_cycles(0);
    int before = g_clock.vblank_depth;
    g_clock.vblank_depth += 1;
    vblank_effects();
    if (g_ppuctrl & kPpuCtrlNmi) call_callback();
    else if (before >= 1) g_ram[ppu_column_flag] = 1;
    zapper_restore();
    g_clock.vblank_depth -= 1;
    if (g_clock.vblank_depth == 0) coroutine_take_dropped_tasks();
}

void runtime_set_vblank_firing(int on) {
    if (on) g_clock.vblank_depth += 1;
    else if (g_clock.vblank_depth > 0) g_clock.vblank_depth -= 1;
}
int runtime_get_vblank_depth() { return g_clock.vblank_depth; }

void runtime_clock_reset() { g_clock = ClockState{}; }

void runtime_begin_post_nmi() {
    g_clock.vblank_pending = 0;
    g_clock.saved_vblank_depth = g_clock.vblank_depth;
    g_clock.vblank_depth = 3;
}
void runtime_end_post_nmi() { g_clock.vblank_depth = g_clock.saved_vblank_depth; }

void runtime_reset_vblank_depth() {
    g_clock.vblank_depth = 0;
    g_clock.vblank_pending = 0;
}

void runtime_get_vblank_state(int* cycles, int* depth) {
    if (cycles) *cycles = g_clock.frame_cycles;
    if (depth) *depth = g_clock.vblank_depth;
}
void runtime_set_vblank_state(int cycles, int depth) {
    runtime_set_frame_cycles(cycles);
    g_clock.vblank_depth = depth;
}

namespace {
uint32_t pop(uint32_t& counter) {
    uint32_t v = counter;
    counter = 0;
    return v;
}
uint32_t cap(uint32_t v, uint32_t most) { return v < most ? v : most; }
}  // namespace

uint32_t runtime_pop_nmi_fires() { return pop(g_clock.nmi_fire_count); }
uint32_t runtime_pop_cycle_budget_used() {
    uint32_t v = runtime_cycle_total();
    g_clock.cycles_before_frame = 0u - static_cast<uint32_t>(g_clock.frame_cycles);
    return v;
}
uint32_t runtime_pop_instrs_ticked() { return pop(g_clock.instr_count); }
uint32_t runtime_pop_forced_caps() {
    uint32_t v = cap(pop(g_clock.forced_nmi_off_count), 255) << 24 |
                 cap(pop(g_clock.suppressed_vblank_count), 255) << 16 |
                 cap(pop(g_clock.forced_vblank_count), 65535);
    return v;
}
