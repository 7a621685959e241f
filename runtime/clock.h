// Cycle clock: every translated instruction counts its cycles here; frames end and the
// NMI is delivered between two instructions.
#pragma once
#include <cstdint>

constexpr int kFrameCycles = 29781;   // a frame ends once the count reaches this
constexpr int kForcedCycles = 44672;  // a nested stretch this long forces a vblank

struct ClockState {
    int32_t frame_cycles;
    int32_t vblank_depth;
    int32_t saved_vblank_depth;
    uint8_t vblank_pending;
    // The count that reached the threshold at the last frame end outside the callback: with
    // the count an instruction started from, the cycles it had counted as the frame ended.
    int32_t frame_end_cycles;
    // Cycles counted before the current frame count: the total of cycles counted is this
    // plus frame_cycles, so the common path adds to one cycle counter only.
    uint32_t cycles_before_frame;
    uint32_t instr_count;
    uint32_t nmi_fire_count;
    uint32_t forced_vblank_count;
    uint32_t forced_nmi_off_count;
    uint32_t suppressed_vblank_count;
};
extern ClockState g_clock;

void runtime_clock_frame_due();  // the slow path once the frame threshold is reached

// Cycles counted since start (or since the last pop), modulo 2^32.
inline uint32_t runtime_cycle_total() {
    return g_clock.cycles_before_frame + static_cast<uint32_t>(g_clock.frame_cycles);
}
// Sets the frame count without changing the total of cycles counted; every write of
// frame_cycles goes through here.
inline void runtime_set_frame_cycles(int32_t cycles) {
    g_clock.cycles_before_frame += static_cast<uint32_t>(g_clock.frame_cycles) - static_cast<uint32_t>(cycles);
    g_clock.frame_cycles = cycles;
}

inline void maybe_trigger_vblank(int cycles) {
    int c = cycles > 1 ? cycles : 1;
    g_clock.instr_count += 1;
    g_clock.frame_cycles += c;
    if (g_clock.frame_cycles < kFrameCycles) return;
    runtime_clock_frame_due();
}

// The frame callback the clock calls at a vblank with the NMI enabled: the installed one, or
// else the default, the host's frame callback, which the host registers at start.
using VblankCallback = void (*)();
void runtime_set_default_vblank_callback(VblankCallback fn);
void runtime_set_vblank_callback(VblankCallback fn);  // null restores the default
// Runs after each vblank that leaves the depth at 0 (set by the fibers, which drop their
// tasks there after a load); null: nothing.
using VblankEndHook = void (*)();
void runtime_set_vblank_end_hook(VblankEndHook fn);

void runtime_set_vblank_firing(int on);
int runtime_get_vblank_depth();
// Whether the frame callback runs nested inside the game's NMI (a forced vblank inside an NMI
// that overran): no NMI runs there, no picture is drawn, and no machine is put back or taken.
inline bool runtime_in_nested_frame() { return g_clock.vblank_depth > 1; }
void runtime_begin_post_nmi();
void runtime_end_post_nmi();
void runtime_reset_vblank_depth();
// The whole clock back to power-on: no cycles counted, no vblank pending or running.
void runtime_clock_reset();
void runtime_get_vblank_state(int* cycles, int* depth);
void runtime_set_vblank_state(int cycles, int depth);
uint32_t runtime_pop_nmi_fires();
uint32_t runtime_pop_cycle_budget_used();
uint32_t runtime_pop_instrs_ticked();
uint32_t runtime_pop_forced_caps();
void maybe_fire_pending_vblank();
