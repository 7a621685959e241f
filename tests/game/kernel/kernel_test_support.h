// Fixtures shared by the kernel tests: direct calls, task channels, VRAM access, the
// mapper's state and the scheduler rig.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/fiber.h"
#include "runtime/kit.h"
#include "tests/support/harness.h"

namespace kernel_test {

// Calls a routine as a JSR from game code would: return address pushed, S compared after.
inline bool call_jsr(RoutineFn fn) { return jsr(0xC800, fn); }

// ---- task channels ------------------------------------------------------------------------

inline void set_channel(int ch, uint8_t state, uint8_t timer, uint16_t entry) {
    uint16_t e = static_cast<uint16_t>(channel_table + 4 * ch);
    g_ram[e + task_state] = state;
    g_ram[e + task_timer] = timer;
    g_ram[e + task_b82] = static_cast<uint8_t>(entry);
    g_ram[e + task_b83] = static_cast<uint8_t>(entry >> 8);
}
inline uint8_t channel_state(int ch) { return g_ram[channel_table + 4 * ch + task_state]; }
inline uint8_t channel_timer(int ch) { return g_ram[channel_table + 4 * ch + task_timer]; }

// ---- VRAM -----------------------------------------------------------------------------------

inline uint8_t vram(uint16_t a) { return g_ppu_nt[ppu_nt_offset(a, mapper_get_mirroring())]; }

// Writes VRAM through the PPU ports, as a loader with rendering off would.
inline void poke_vram(uint16_t a, uint8_t v) {
    nes_read(0x2002);
    nes_write(0x2006, static_cast<uint8_t>(a >> 8));
    nes_write(0x2006, static_cast<uint8_t>(a));
    nes_write(0x2007, v);
}

// ---- mapper ---------------------------------------------------------------------------------

inline MapperState mapper_state() {
    MapperState st{};
    mapper_get_state(&st);
    return st;
}

// What the NMI does to the mapper: apply the CHR shadows on request, then put the
// bank-select register back from its shadow. Registers are saved around it as the
// host's NMI delivery does.
inline void nmi_mapper_work() {
    Cpu6502 saved = g_cpu;
    kit_run(func_FF41);
    nes_write(0x8000, g_ram[bank_select_shadow]);
    g_cpu = saved;
}

inline void set_bank_start_values(Machine& m, uint8_t r6, uint8_t r7) {
    m.set_ram(prg_r6, {r6, r7});
    m.set_ram(chr_bank_shadow, {0x40, 0x42, 0x00, 0x01, 0x0A, 0x0B});
    for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
    g_cpu.S = 0xFD;
}

// ---- scheduler rig ----------------------------------------------------------------------
// Tasks are test routines registered at addresses of their own and started by the real
// scheduler; the frame callback runs the NMI as the host's callback does and counts it.
// A run that does not stop by itself within a few thousand frames is cut off and fails.

inline std::vector<std::string> g_log;
inline int g_nmis = 0;
inline bool g_runaway = false;

inline void log_event(const char* tag) { g_log.push_back(std::string(tag) + ":" + std::to_string(g_nmis)); }

// A task moves its stack off the scheduler's page end first, as task 0 of the game does:
// the scheduler and the NMIs it takes use the stack from $FF down.
inline void own_stack(uint8_t s) {
    ldx_imm(s);
    txs();
}

struct SchedulerRig {
    explicit SchedulerRig(const CartridgeBuilder& cart = CartridgeBuilder()) : m(cart) {
        g_log.clear();
        g_nmis = 0;
        g_runaway = false;
        Machine::set_frame_callback([] {
            frame_run_nmi();
            g_nmis += 1;
            if (g_nmis > 3000) {
                g_runaway = true;
                scheduler_request_stop();
            }
        });
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[prg_r6] = 0x1C;
        g_ram[prg_r7] = 0x1D;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 1;
        nes_write(0x2000, 0x80);
    }
    // Runs the scheduler loop from its restart entry on the host stack until stopped.
    void run() {
        m.call(func_FEAA);
        EXPECT_FALSE(g_runaway) << "scheduler did not stop";
    }
    Machine m;
};

}  // namespace kernel_test
