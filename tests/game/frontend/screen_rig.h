// Rig for the front-end screens run as task 0 under the real scheduler and kernel: a
// launcher sets the stage loop's banks and calls a screen by JSR; the frame callback runs
// the host's NMI step, feeds pad 1 from a script, keeps a snapshot of every frame and
// notes where the task is waiting (the 6502 stack shows which JSR of the screen it is in,
// and whether the launcher's return address has been dropped).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "host/frame_callback.h"
#include "runtime/bus.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "runtime/shadow_stack.h"
#include "tests/support/cartridge.h"
#include "tests/support/frontend_screens_tables.h"
#include "tests/support/harness.h"
#include "tests/support/stage_tables.h"

namespace screen_rig {

constexpr uint8_t kA = 0x80, kStart = 0x10, kUp = 0x08, kDown = 0x04;

// The launcher's JSR to the screen; the screen's own JSRs push at $01BC/$01BD.
constexpr uint16_t kLauncherAddr = 0xCCE8;
constexpr uint16_t kLaunchSite = 0xCCF0;
constexpr uint16_t kLaunchReturn = kLaunchSite + 2;

struct Shot {
    int frame;                 // NMIs before this one
    uint8_t pal[32];           // palette_buffer
    uint8_t base[32];          // palette_base
    uint8_t upload;            // palette_upload_flag
    uint8_t sprite0_y;
    uint8_t obj_x, obj_y, obj_anim, obj_anim_frame, obj_sprite_flags;
    uint8_t screen_draw_done;
    uint8_t stage;
    uint8_t progress_flags;
    uint8_t chr1;              // chr_bank_shadow[1]
};

inline int g_frames = 0;
inline int g_limit = 0;
inline bool g_runaway = false;
inline bool g_returned = false;     // the screen came back to the launcher by RTS
inline int g_return_frame = -1;
inline int g_left_frame = -1;       // first frame with the launcher's return address gone
inline std::map<uint16_t, int> g_inside;  // JSR site -> first frame the task waited in it
inline std::vector<uint16_t> g_watch_sites;
inline std::vector<Shot> g_shots;
inline std::set<std::string> g_names;          // routines seen on the shadow stack at a frame
inline std::vector<std::string> g_stop_names;  // seeing one of these ends the run
inline std::vector<uint16_t> g_misses;  // dispatch-miss addresses in order
inline uint32_t g_misses_seen = 0;
inline std::function<uint8_t(int)> g_pad;  // pad 1 buttons for the frame after NMI n
inline uint16_t g_screen = 0;  // entered through the dispatcher, as the stage loop does
inline uint8_t g_start_r7 = 0x13;

inline void drain_misses() {
    uint32_t fresh = g_miss_count_any - g_misses_seen;
    if (fresh > 16) fresh = 16;
    for (uint32_t i = fresh; i > 0; --i)
        g_misses.push_back(g_miss_ring[(g_miss_ring_head + 16 - i) % 16].address);
    g_misses_seen = g_miss_count_any;
}
inline bool missed(uint16_t addr) {
    drain_misses();
    for (uint16_t a : g_misses)
        if (a == addr) return true;
    return false;
}

inline uint16_t stack_word(uint16_t lo_addr) {
    return static_cast<uint16_t>(g_ram[lo_addr] | g_ram[lo_addr + 1] << 8);
}
inline uint8_t saved_task_s() { return g_ram[channel_table + task_b82]; }

inline void frame_step() {
    drain_misses();
    Shot s{};
    s.frame = g_frames;
    for (int i = 0; i < 32; ++i) {
        s.pal[i] = g_ram[palette_buffer + i];
        s.base[i] = g_ram[palette_base + i];
    }
    s.upload = g_ram[palette_upload_flag];
    s.sprite0_y = g_ram[oam_buffer];
    s.obj_x = g_ram[obj_x];
    s.obj_y = g_ram[obj_y];
    s.obj_anim = g_ram[obj_anim];
    s.obj_anim_frame = g_ram[obj_anim_frame];
    s.obj_sprite_flags = g_ram[obj_sprite_flags];
    s.screen_draw_done = g_ram[screen_draw_done];
    s.stage = g_ram[stage];
    s.progress_flags = g_ram[progress_flags];
    s.chr1 = g_ram[chr_bank_shadow + 1];
    g_shots.push_back(s);
    for (int i = 0; i < g_trelk_stack_top; ++i) {
        std::string name = g_trelk_stack[i];
        g_names.insert(name);
        for (const std::string& stop : g_stop_names)
            if (name == stop) scheduler_request_stop();
    }
    // Where the task waits: inside one of the screen's calls, or gone for good.
    if (!g_returned) {
        if (g_left_frame < 0 && stack_word(0x01BE) != kLaunchReturn) {
            g_left_frame = g_frames;
            scheduler_request_stop();
        }
        uint8_t sp = saved_task_s();
        for (uint16_t site : g_watch_sites) {
            if (sp <= 0xBB && stack_word(0x01BC) == site + 2 && !g_inside.count(site)) {
                g_inside[site] = g_frames;
                scheduler_request_stop();
            }
        }
    }
    frame_run_nmi();
    g_frames += 1;
    if (g_pad) g_controller1_buttons = g_pad(g_frames);
    if (g_frames > g_limit) {
        g_runaway = true;
        scheduler_request_stop();
    }
}

// From task 0, JSR at the launch site to `target`, then the run's end: a return by RTS is
// noted and parks the task; a target that dropped the call's return address and left for
// good has its transfer go on from the task's start, up to its next frame wait, where the
// run ends.
inline void launch_and_park(uint16_t target) {
    if (!jsr_addr(kLaunchSite, target)) {
        if (g_left_frame < 0) g_left_frame = g_frames;
        scheduler_request_stop();
        return;
    }
    g_returned = true;
    g_return_frame = g_frames;
    scheduler_request_stop();
    for (int i = 0; i < 100000; ++i) jsr_task(0xCCF3, func_FF21);
}

// Task 0: the stage loop's stack and banks, then JSR to the screen; a return parks it.
inline void launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(0x18);
    sta_zp(prg_r6);
    lda_imm(g_start_r7);
    sta_zp(prg_r7);
    if (!jsr(0xCCEC, func_FF6B)) return;
    nop();
    launch_and_park(g_screen);
}

// A cartridge with the stage engine's fixed tables, the screens' palette and CHR tables
// and a one-record list for every record list of bank 3.
inline CartridgeBuilder screens_cart() {
    CartridgeBuilder cart;
    put_fixed_stage_tables(cart);
    fe_screens::put_menu_palettes(cart);
    fe_screens::put_stage_clear_tables(cart);
    fe_screens::put_all_record_lists(cart);
    fe_screens::put_stage_clear_animations(cart, 4, 3);
    fe_screens::put_empty_frame_template(cart);
    return cart;
}

struct Rig {
    explicit Rig(const CartridgeBuilder& cart = screens_cart()) : m(cart) {
        g_frames = 0;
        g_limit = 1500;
        g_runaway = false;
        g_returned = false;
        g_return_frame = -1;
        g_left_frame = -1;
        g_inside.clear();
        g_watch_sites.clear();
        g_shots.clear();
        g_names.clear();
        g_stop_names.clear();
        g_misses.clear();
        runtime_reset_miss_state();
        g_misses_seen = 0;
        g_pad = nullptr;
        g_controller1_buttons = 0;
        g_start_r7 = 0x13;
        Machine::set_frame_callback(frame_step);
        for (int i = 0; i < 8; ++i) g_ram[sound_queue + i] = 0x88;
        g_ram[nmi_enable] = 0x80;
        g_ram[frame_busy] = 0;
        nes_write(0x2000, 0x80);
    }
    // Runs the screen as task 0 until it returns, leaves, waits in a watched call, or
    // `limit` frames have passed.
    void run(uint16_t screen, int limit) {
        g_screen = screen;
        g_limit = limit;
        ScopedRoutine l(kLauncherAddr, kFixedBank, launcher, "screen_launcher");
        uint16_t e = channel_table;
        g_ram[e + task_state] = 8;
        g_ram[e + task_b82] = static_cast<uint8_t>(kLauncherAddr);
        g_ram[e + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
        m.call(func_FEAA);
        drain_misses();
    }
    Machine m;
};

// A routine reached: a dispatch miss at its address (not translated yet) or its name on
// the shadow stack at some frame.
inline bool reached(uint16_t addr, const char* name) { return missed(addr) || g_names.count(name) > 0; }

// Lengths of the runs of frames during which a screen was being drawn (screen_draw_done
// non-zero), in order.
inline std::vector<int> draw_runs() {
    std::vector<int> runs;
    bool in = false;
    for (const Shot& s : g_shots) {
        if (s.screen_draw_done != 0) {
            if (!in) runs.push_back(0);
            runs.back() += 1;
        }
        in = s.screen_draw_done != 0;
    }
    return runs;
}

// First frame whose snapshot satisfies `pred`, or -1.
inline int first_frame(const std::function<bool(const Shot&)>& pred) {
    for (const Shot& s : g_shots)
        if (pred(s)) return s.frame;
    return -1;
}

}  // namespace screen_rig
