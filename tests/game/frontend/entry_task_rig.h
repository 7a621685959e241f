// Task rig of the front-end entry tests: a routine runs as task 0 under the real scheduler
// and kernel, entered the way the stage engine enters the front end (by a jump, or by a
// JSR whose return address the front end drops), with the host's NMI step as the frame
// callback. A stand-in at the stage engine's start of a life ($C9B3) ends or continues the
// run. A run that does not stop within its frame limit is cut off and fails.
#pragma once

#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/bus.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace entry_rig {

constexpr uint16_t kStartOfLife = 0xC9B3;
constexpr uint16_t kLauncherAddr = 0xCCE8;  // a fixed-bank address no game routine needs here

inline int g_frames = 0;
inline int g_frame_limit = 0;
inline bool g_runaway = false;
inline std::vector<int> g_column_frames;  // frames that ended with a column queued

inline void frame_step() {
    if (g_ram[ppu_column_flag] != 0) g_column_frames.push_back(g_frames);
    frame_run_nmi();
    if (++g_frames > g_frame_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

inline void reset_rig(int frame_limit) {
    g_frames = 0;
    g_frame_limit = frame_limit;
    g_runaway = false;
    g_column_frames.clear();
    Machine::set_frame_callback(frame_step);
}

// What the reset leaves for the main task: empty sound queue, the NMI on, a busy frame.
inline void kernel_ready() {
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_ram[nmi_enable] = 0x80;
    g_ram[frame_busy] = 1;
    g_ram[prg_r6] = 0x18;
    g_ram[prg_r7] = 0x13;
    nes_write(0x2000, 0x80);
}

// Task 0 starts at the launcher: the main task's stack at $BF, then either a jump to the
// entry (as the stage loop enters $9006) or a JSR to it (as the game flow calls $9009,
// whose grid then jumps to $9ABC).
inline RoutineFn g_entry = nullptr;
inline bool g_entry_by_jsr = false;
inline void launcher() {
    ldx_imm(0xBF);
    txs();
    if (g_entry_by_jsr) {
        if (!jsr(0xCCEB, g_entry)) return;
        return rts();
    }
    return jmp(g_entry);
}

// A routine reached only through the dispatcher (no header declares it), by its name.
inline RoutineFn registered(const char* name) {
    const RoutineEntry* e = runtime_find_routine(name);
    return e ? e->fn : nullptr;
}

inline void run_task(Machine& m, RoutineFn entry, bool by_jsr) {
    g_entry = entry;
    g_entry_by_jsr = by_jsr;
    ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "launcher");
    g_ram[channel_table + task_state] = 8;
    g_ram[channel_table + task_b82] = static_cast<uint8_t>(kLauncherAddr);
    g_ram[channel_table + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
    m.call(func_FEAA);
}

}  // namespace entry_rig
