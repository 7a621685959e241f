// Rig for the weapon window and award tests: a cartridge with the window tables in 8 KB bank
// 2 (mapped at $A000, prg_r7 = 2), the code under test called by a JSR from task 0 under the
// real scheduler, and a frame callback that records what each frame hands to the NMI (just
// before the NMI commits it), takes the queued sound requests as the sound service would,
// then runs the game's NMI.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/frontend/internal.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/kit.h"
#include "tests/support/frontend_window_tables.h"
#include "tests/support/harness.h"

namespace weapon_window_rig {

namespace fw = frontend_window_tables;

struct Frame {
    uint8_t split, line, latch, update_flag, counter, busy, mode, palette_flag;
    std::array<uint8_t, 0x80> buffer;
    std::array<uint8_t, 256> oam;
    std::array<uint8_t, 6> chr;
    std::array<uint8_t, 32> palette;
    std::vector<uint8_t> sounds;  // requested since the previous frame
};

inline std::vector<Frame> g_frames;
inline size_t g_frame_limit = 0;
inline bool g_runaway = false;

// Launcher state: what task 0 calls, and what it saw.
inline RoutineFn g_target = nullptr;
inline uint16_t g_target_addr = 0;  // used when g_target is null: a JSR through the dispatcher
inline bool g_returned = false;
inline bool g_balanced = false;
inline size_t g_frames_at_return = 0;
inline std::array<uint8_t, 0x800> g_ram_at_return{};  // RAM as the JSR came back
constexpr uint16_t kLauncherAddr = 0xCCE8;
constexpr uint8_t kNoSound = 0x88;

inline void take_sounds(std::vector<uint8_t>& out) {
    // Requests land in ring order from the write index; read them oldest first.
    for (int i = 0; i < 8; ++i) {
        uint16_t slot = static_cast<uint16_t>(sound_queue + ((g_ram[sound_queue_write] + i) & 7));
        if (g_ram[slot] != kNoSound) {
            out.push_back(g_ram[slot]);
            g_ram[slot] = kNoSound;
        }
    }
}

inline void on_frame() {
    Frame f{};
    f.split = g_ram[menu_split];
    f.line = g_ram[menu_split_line];
    f.latch = g_ram[irq_line_latch];
    f.update_flag = g_ram[ppu_update_flag];
    f.counter = g_ram[frame_counter];
    f.busy = g_ram[frame_busy];
    f.mode = g_ram[screen_mode];
    f.palette_flag = g_ram[palette_upload_flag];
    for (int i = 0; i < 0x80; ++i) f.buffer[i] = g_ram[ppu_update_buffer + i];
    for (int i = 0; i < 256; ++i) f.oam[i] = g_ram[oam_buffer + i];
    for (int i = 0; i < 6; ++i) f.chr[i] = g_ram[chr_bank_shadow + i];
    for (int i = 0; i < 32; ++i) f.palette[i] = g_ram[palette_buffer + i];
    take_sounds(f.sounds);
    g_frames.push_back(f);
    frame_run_nmi();
    if (g_frames.size() > g_frame_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// Task 0: its own stack, the JSR under test, then the scheduler is asked to stop.
inline void launcher() {
    ldx_imm(0xBF);
    txs();
    const uint8_t s0 = g_cpu.S;
    bool ok = g_target ? jsr(0xCCEA, g_target) : jsr_addr(0xCCEA, g_target_addr);
    g_returned = true;
    g_balanced = ok && g_cpu.S == s0;
    g_frames_at_return = g_frames.size();
    for (int i = 0; i < 0x800; ++i) g_ram_at_return[i] = g_ram[i];
    scheduler_request_stop();
    jsr_task(0xCCF0, func_FF21);
}

// A cartridge with the window tables and a machine in the state the stage leaves for the
// window: closed at line $E8, banks 24 / 2 mapped, NMI on, an empty sound queue.
struct Rig {
    static CartridgeBuilder cart() {
        CartridgeBuilder c;
        fw::put_window_tables(c);
        return c;
    }
    Rig() : m(cart()) {
        g_frames.clear();
        g_runaway = false;
        Machine::set_frame_callback(on_frame);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = kNoSound;
        g_ram[sound_queue_write] = 0;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 1;
        g_ram[prg_r6] = 0x18;
        g_ram[prg_r7] = fw::kBank;
        m.map_prg(0x18, fw::kBank);
        nes_write(0x2000, 0x80);
        g_ram[menu_split] = 0;
        g_ram[menu_split_line] = 0xE8;
        g_ram[menu_nt_hi] = 0x24;  // name-table bits $04
        g_ram[screen_mode] = 0;
        g_ram[irq_scanline] = 0xC0;
        g_ram[player_state] = 0;
        const uint8_t banks[6] = {0x40, 0x42, 0x30, 0x31, 0x32, 0x33};
        for (int i = 0; i < 6; ++i) g_ram[chr_bank_shadow + i] = banks[i];
        for (int i = 0; i < 32; ++i) {
            g_ram[palette_base + i] = static_cast<uint8_t>(0x20 + i);
            g_ram[palette_buffer + i] = static_cast<uint8_t>(0x0F);
        }
    }
    // Runs `fn` (or the routine at `addr` through the dispatcher) as a JSR from task 0 until
    // it returns; false when it did not return within `limit` frames.
    bool run(RoutineFn fn, size_t limit, uint16_t addr = 0) {
        g_frames.clear();
        g_frame_limit = limit;
        g_runaway = g_returned = g_balanced = false;
        g_target = fn;
        g_target_addr = addr;
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "launcher");
        g_ram[channel_table + task_state] = 8;
        g_ram[channel_table + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[channel_table + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        for (int ch = 1; ch < 4; ++ch) g_ram[channel_table + 4 * ch + task_state] = 0;
        m.call(func_FEAA);
        return g_returned && !g_runaway;
    }
    Machine m;
};

// All sound requests of the recorded frames, in order.
inline std::vector<uint8_t> all_sounds() {
    std::vector<uint8_t> s;
    for (const Frame& f : g_frames) s.insert(s.end(), f.sounds.begin(), f.sounds.end());
    return s;
}

}  // namespace weapon_window_rig
