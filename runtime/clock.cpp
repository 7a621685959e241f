/*
 * Turns a full frame count into a vblank: the PPU side begins, the frame callback runs if the NMI
 * is enabled, and the PPU side ends. The depth in g_clock tells a plain vblank from one that falls
 * due while another is running, which is held as pending until maybe_fire_pending_vblank delivers
 * it or the count grows too long.
 */
#include "runtime/clock.h"

#include "runtime/cpu.h"
#include "runtime/devices.h"
#include "runtime/game_bytes.h"

ClockState g_clock;

namespace {
VblankCallback s_callback = nullptr;
VblankCallback s_default_callback = nullptr;
VblankEndHook s_end_hook = nullptr;

void call_callback() {
    g_clock.nmi_fire_count += 1;
    if (s_callback) s_callback();
    else if (s_default_callback) s_default_callback();
}

}  // namespace

void runtime_set_default_vblank_callback(VblankCallback fn) { s_default_callback = fn; }
void runtime_set_vblank_callback(VblankCallback fn) { s_callback = fn; }
void runtime_set_vblank_end_hook(VblankEndHook fn) { s_end_hook = fn; }

void runtime_clock_frame_due() {
    if (g_clock.vblank_depth >= 3) {  // post-NMI window: only counted
        g_clock.suppressed_vblank_count += 1;
        return;
    }
    if (g_clock.vblank_depth == 0) {
        // Copied before the count is zeroed, since coroutine_frame_end works out the last
        // instruction's cycles from it.
        g_clock.frame_end_cycles = g_clock.frame_cycles;
        runtime_set_frame_cycles(0);
        g_clock.vblank_depth = 1;
        ppu_begin_vblank();
        if (ppu_nmi_enabled()) call_callback();
        ppu_end_vblank();
        // Lowered before the hook runs: coroutine_take_dropped_tasks can leave by siglongjmp and
        // not come back here.
        g_clock.vblank_depth -= 1;
        if (s_end_hook) s_end_hook();
        return;
    }
    // The callback or its NMI is still running: hold the vblank back, force one if too long.
    g_clock.vblank_pending = 1;
    // The count is not reset while waiting, so each further instruction comes back here until
    // 44672 is reached.
    if (g_clock.frame_cycles < kForcedCycles) return;
    g_clock.forced_vblank_count += 1;
    if (!ppu_nmi_enabled()) g_clock.forced_nmi_off_count += 1;
    g_clock.vblank_pending = 0;
    runtime_set_frame_cycles(0);
    g_clock.vblank_depth += 1;
    ppu_begin_vblank();
    if (ppu_nmi_enabled()) call_callback();
    else g_ram[ppu_column_flag] = 1;
    ppu_end_vblank();
    g_clock.vblank_depth -= 1;
}

void maybe_fire_pending_vblank() {
    if (!g_clock.vblank_pending) return;
    g_clock.vblank_pending = 0;
    runtime_set_frame_cycles(0);
    int before = g_clock.vblank_depth;
    g_clock.vblank_depth += 1;
    ppu_begin_vblank();
    if (ppu_nmi_enabled()) call_callback();
    else if (before >= 1) g_ram[ppu_column_flag] = 1;
    ppu_end_vblank();
    g_clock.vblank_depth -= 1;
    if (g_clock.vblank_depth == 0 && s_end_hook) s_end_hook();
}

void runtime_set_vblank_firing(int on) {
    if (on) g_clock.vblank_depth += 1;
    else if (g_clock.vblank_depth > 0) g_clock.vblank_depth -= 1;
}
int runtime_get_vblank_depth() { return g_clock.vblank_depth; }

// The callbacks and the hook lie outside ClockState, so they survive a reset.
void runtime_clock_reset() { g_clock = ClockState{}; }

void runtime_begin_post_nmi() {
    g_clock.vblank_pending = 0;
    // There is one slot for the saved depth: a second begin before the end would overwrite it with
    // 3.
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
    // Makes the total zero without moving the frame's end: with 5000 before and 100 in the frame,
    // 5100 is returned and the base becomes -100 modulo 2^32.
    g_clock.cycles_before_frame = 0u - static_cast<uint32_t>(g_clock.frame_cycles);
    return v;
}
uint32_t runtime_pop_instrs_ticked() { return pop(g_clock.instr_count); }
uint32_t runtime_pop_forced_caps() {
    // Packs three counts and clears them; 2 with NMI off, 1 suppressed and 3 forced give
    // 0x02010003. Counts above a field's cap are lost.
    uint32_t v = cap(pop(g_clock.forced_nmi_off_count), 255) << 24 |
                 cap(pop(g_clock.suppressed_vblank_count), 255) << 16 |
                 cap(pop(g_clock.forced_vblank_count), 65535);
    return v;
}
