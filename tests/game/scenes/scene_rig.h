// Rig for the scenes of bank 11 run as task 0 under the real scheduler, kernel and NMI: a
// launcher maps the banks it is given and JSRs (through the dispatcher) to a target with A
// set; the frame callback keeps a copy of RAM at every frame (as the task left it at its
// wait) and runs the host's NMI step. Stand-ins registered by a test note what they saw and
// may end the run with scene_rig::stop().
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/bus.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"
#include "tests/support/stage_tables.h"

namespace scene_rig {

constexpr uint16_t kLauncherAddr = 0xCCE8;  // a fixed-bank address no game routine needs here
constexpr uint16_t kLaunchSite = 0xCCF0;

// ROM tables of bank 11 (run addresses) and the bank numbers the scenes use.
constexpr int kSceneBank = 11;
constexpr int kTextBank = 14;
constexpr int kFlightScreenBank = 19;
constexpr int kSceneStageBank = 2;  // level-data bank of the scene stage in these cartridges
constexpr uint16_t kStageBankTable = 0xC8B9;
constexpr uint8_t kSceneStage = 0x16;

using Ram = std::array<uint8_t, 0x800>;

inline int g_frames = 0;
inline int g_limit = 0;
inline bool g_runaway = false;
inline bool g_stopped = false;
inline std::vector<Ram> g_shots;  // RAM at each frame, before its NMI
inline uint8_t g_a = 0;
inline uint16_t g_target = 0;
inline uint8_t g_r6 = 0x0B, g_r7 = 0x0E;

// Ends the run at the scheduler's next pass; the caller goes on waiting.
inline void stop() {
    g_stopped = true;
    scheduler_request_stop();
}

inline void frame_step() {
    Ram r;
    for (int i = 0; i < 0x800; ++i) r[static_cast<size_t>(i)] = g_ram[i];
    g_shots.push_back(r);
    frame_run_nmi();
    g_frames += 1;
    if (g_frames > g_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// Task 0: the stack, the banks, then JSR to the target with A; a return parks the task.
inline void launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(g_r6);
    sta_zp(prg_r6);
    lda_imm(g_r7);
    sta_zp(prg_r7);
    if (!jsr(0xCCEC, func_FF6B)) return;
    lda_imm(g_a);
    if (!jsr_addr(kLaunchSite, g_target)) return;
    stop();
    for (int i = 0; i < 100000; ++i) jsr_task(0xCCF3, func_FF21);
}

// A stand-in's last step when it ends the run: wait frames until the scheduler stops.
inline void park() {
    stop();
    for (int i = 0; i < 100000; ++i) jsr_task(0xCCF6, func_FF21);
}

// The fixed tables the stage engine's drawing reads, and the scene stage's data bank.
inline CartridgeBuilder base_cart() {
    CartridgeBuilder cart;
    put_fixed_stage_tables(cart);
    std::vector<uint8_t> banks(0x18, static_cast<uint8_t>(kSceneStageBank));
    cart.put(30, kStageBankTable, banks);
    return cart;
}

struct Rig {
    explicit Rig(const CartridgeBuilder& cart) : m(cart) {
        g_frames = 0;
        g_limit = 3000;
        g_runaway = false;
        g_stopped = false;
        g_shots.clear();
        g_r6 = 0x0B;
        g_r7 = 0x0E;
        runtime_reset_miss_state();
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 0;
        nes_write(0x2000, 0x80);
    }
    // Runs the target as task 0 until a stand-in stops the run or `limit` frames pass.
    void run(uint16_t target, uint8_t a, int limit) {
        g_target = target;
        g_a = a;
        g_limit = limit;
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "scene_launcher");
        uint16_t e = channel_table;
        g_ram[e + task_state] = 8;
        g_ram[e + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[e + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        m.call(func_FEAA);
    }
    Machine m;
};

}  // namespace scene_rig
