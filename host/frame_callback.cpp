#include "host/frame_callback.h"

#include "host/game_hooks.h"
#include "nes/ppu.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"

uint32_t s_framebuf[512 * 240];

void frame_run_nmi() {
    if (!(g_ppuctrl & 0x80)) {
        game_run_nmi();
        return;
    }
    if (runtime_get_vblank_depth() >= 2) {
        g_ram[0x1A] = 1;
        g_ram[0x20] = 1;
        return;
    }
    uint8_t s = g_cpu.S;
    g_ram[0x100 + s] = 0;
    g_ram[0x100 + static_cast<uint8_t>(s - 1)] = 0;
    g_ram[0x100 + static_cast<uint8_t>(s - 2)] = cpu_status_byte(0x20);
    Cpu6502 saved = g_cpu;
    g_cpu.S = static_cast<uint8_t>(s - 3);
    runtime_set_vblank_firing(1);
    game_run_nmi();
    runtime_set_vblank_firing(0);
    uint8_t p = g_cpu.P;
    g_cpu = saved;
    g_cpu.P = p;
}

void nes_vblank_callback() {
    g_ppustatus = static_cast<uint8_t>((g_ppustatus & 0x1F) | 0x80);
    frame_run_nmi();
    if (runtime_get_vblank_depth() > 1) return;
    ppu_render_frame(s_framebuf);
    g_frame_count += 1;
}
