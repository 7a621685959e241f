// Rig for the final sequence run as task 0 under the real scheduler and kernel: a launcher
// maps banks 12 and 14 and JSRs to $8000 as the after-stage exit does; the text engine of
// bank 14 is a stand-in that logs its calls and types messages of chosen lengths; the frame
// snapshots and stop conditions are those of the front-end screen rig.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "runtime/kit.h"
#include "tests/game/frontend/screen_rig.h"
#include "tests/support/cartridge.h"
#include "tests/support/harness.h"

namespace final_rig {

using namespace screen_rig;

// One call of the text engine: 'S' start (x = message), 'N' next character, 'C' clear.
struct TextCall {
    int frame;
    char kind;
    uint8_t x;
};
inline std::vector<TextCall> g_text;
inline std::map<uint8_t, int> g_lengths;  // characters of each message (0: ends at once)
inline int g_chars_left = 0;

// Per-frame record of what the opening and the later scenes move.
struct Frame {
    int frame;
    uint8_t x0, y0, ysub0, yspeed0, yspeedsub0, anim0, anim_frame0, sprite_flags0;
    uint8_t anim_frame1, anim_timer1;
    uint8_t work_a0, work_b0, text_index, music;
    uint8_t colours[3];
    uint8_t screen_mode, irq_scanline;
    uint16_t scroll;          // scroll_nt:scroll_x
    uint8_t split1;           // split_scroll_x
    uint16_t split2;          // split2_nametable bit 0 : split2_scroll_x
    uint8_t oam, work_d0, work_c0, block, stream, update_flag;
    uint8_t buffer[8];        // ppu_update_buffer bytes 0-7
    uint8_t scroll_y, x2, y2, anim_frame16, flags16;
};
inline std::vector<Frame> g_log;

inline void text_start() {
    g_text.push_back({g_frames, 'S', g_cpu.X});
    g_chars_left = g_lengths.count(g_cpu.X) ? g_lengths[g_cpu.X] : 1;
    if (g_chars_left == 0) {
        g_ram[text_index] = 0xFF;
    } else {
        g_chars_left -= 1;
        g_ram[text_index] = 1;
    }
    rts();
}
inline void text_next() {
    g_text.push_back({g_frames, 'N', 0});
    if (g_chars_left == 0) {
        g_ram[text_index] = 0xFF;
    } else {
        g_chars_left -= 1;
        g_ram[text_index] = static_cast<uint8_t>(g_ram[text_index] + 1);
    }
    rts();
}
// The window clear takes two frames.
inline void text_clear() {
    g_text.push_back({g_frames, 'C', 0});
    jsr_task(0x8010, func_FF21);
    jsr_task(0x8010, func_FF21);
    rts();
}

inline void final_frame() {
    Frame f{};
    f.frame = g_frames;
    f.x0 = g_ram[obj_x];
    f.y0 = g_ram[obj_y];
    f.ysub0 = g_ram[obj_y_sub];
    f.yspeed0 = g_ram[obj_yspeed];
    f.yspeedsub0 = g_ram[obj_yspeed_sub];
    f.anim0 = g_ram[obj_anim];
    f.anim_frame0 = g_ram[obj_anim_frame];
    f.sprite_flags0 = g_ram[obj_sprite_flags];
    f.anim_frame1 = g_ram[obj_anim_frame + 1];
    f.anim_timer1 = g_ram[obj_anim_timer + 1];
    f.work_a0 = g_ram[obj_work_a];
    f.work_b0 = g_ram[obj_work_b];
    f.text_index = g_ram[text_index];
    f.music = g_ram[music_id];
    for (int i = 0; i < 3; ++i) f.colours[i] = g_ram[palette_buffer + 5 + i];
    f.screen_mode = g_ram[screen_mode];
    f.irq_scanline = g_ram[irq_scanline];
    f.scroll = static_cast<uint16_t>(g_ram[scroll_nt] << 8 | g_ram[scroll_x]);
    f.split1 = g_ram[split_scroll_x];
    f.split2 = static_cast<uint16_t>((g_ram[split2_nametable] & 1) << 8 | g_ram[split2_scroll_x]);
    f.oam = g_ram[oam_index];
    f.work_d0 = g_ram[obj_work_d];
    f.work_c0 = g_ram[obj_work_c];
    f.block = g_ram[block_index];
    f.stream = g_ram[stream_screen];
    f.update_flag = g_ram[ppu_update_flag];
    for (int i = 0; i < 8; ++i) f.buffer[i] = g_ram[ppu_update_buffer + i];
    f.scroll_y = g_ram[scroll_y];
    f.x2 = g_ram[obj_x + 2];
    f.y2 = g_ram[obj_y + 2];
    f.anim_frame16 = g_ram[obj_anim_frame + 16];
    f.flags16 = g_ram[obj_flags + 16];
    g_log.push_back(f);
    frame_step();
}

inline uint16_t g_entry = 0x8000;  // where the launcher's JSR goes
inline uint8_t g_entry_r7 = 0x0E;

// Task 0: the banks the after-stage exit leaves, screen_mode $11, then JSR to the entry.
inline void final_launcher() {
    ldx_imm(0xBF);
    txs();
    lda_imm(0x0C);
    sta_zp(prg_r6);
    lda_imm(g_entry_r7);
    sta_zp(prg_r7);
    if (!jsr(0xCCEC, func_FF6B)) return;
    nop();
    if (g_entry == 0x8000) {
        lda_imm(0x11);
        sta_zp(screen_mode);
    }
    launch_and_park(g_entry);
}

// Runs the final sequence from g_entry until a stop name is seen or `limit` frames pass.
inline void run_final(Rig& rig, int limit) {
    g_text.clear();
    g_log.clear();
    g_limit = limit;
    Machine::set_frame_callback(final_frame);
    ScopedRoutine l(kLauncherAddr, kFixedBank, final_launcher, "final_launcher");
    ScopedRoutine s(0x8006, 7, text_start, "text_start_stand_in");
    ScopedRoutine n(0x8003, 7, text_next, "text_next_stand_in");
    ScopedRoutine c(0x8000, 7, text_clear, "text_clear_stand_in");
    uint16_t e = channel_table;
    g_ram[e + task_state] = 8;
    g_ram[e + task_b82] = static_cast<uint8_t>(kLauncherAddr);
    g_ram[e + task_b83] = static_cast<uint8_t>(kLauncherAddr >> 8);
    rig.m.call(func_FEAA);
    drain_misses();
}

// An animation record [last frame, hold, one metasprite per frame] for `anim` in the object
// drawer's bank (26 below $80, 27 from $80, or the bank given), each frame metasprite 1.
inline void put_animation(CartridgeBuilder& cart, uint8_t anim, uint8_t last, uint8_t hold, int in_bank = -1) {
    const int bank = in_bank >= 0 ? in_bank : anim & 0x80 ? 27 : 26;
    const uint8_t a = anim & 0x7F;
    const uint16_t rec = static_cast<uint16_t>(0x8C00 + 0x10 * (anim & 0x3F));
    std::vector<uint8_t> bytes = {last, hold};
    for (int i = 0; i <= last; ++i) bytes.push_back(0x01);
    cart.put(bank, static_cast<uint16_t>(0x8000 + a), {static_cast<uint8_t>(rec)});
    cart.put(bank, static_cast<uint16_t>(0x8080 + a), {static_cast<uint8_t>(rec >> 8)});
    cart.put(bank, rec, bytes);
}

}  // namespace final_rig
