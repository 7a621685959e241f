// Frame renderer: one busy frame (both layers, 64 sprites, a status-bar split), with and
// without raster interrupts; the predictor and the OAM debug view.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "nes/mapper.h"
#include "nes/ppu.h"
#include "runtime/bus.h"
#include "runtime/cpu.h"

namespace {

// Receives the picture in both frame benchmarks: 512 x 240 pixels of 4 bytes, 480 KB.
uint32_t s_fb[512 * 240];
// These 32 banks of 8 KB are the 256 KB that mapper_init is given as 16 banks of 16 KB, so the two
// sizes must change together.
std::vector<uint8_t> s_prg(32 * 8192, 0);

void setup_busy_frame() {
    static bool mapper_ready = false;
    if (!mapper_ready) {
        mapper_init(s_prg.data(), 16, 4, 0);
        mapper_ready = true;
    }
    // The fixed seed gives every call the same tiles and sprites, so runs time the same picture.
    uint32_t s = 12345;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return static_cast<uint8_t>(s >> 24);
    };
    for (auto& b : g_chr_ram) b = next();
    for (auto& b : g_ppu_nt) b = next();
    for (int i = 0; i < 32; ++i) g_ppu_pal[i] = static_cast<uint8_t>(i * 2 + 1);
    for (int n = 0; n < 64; ++n) {
        // Sprite 0 sits alone at Y 24; sprites 1 to 63 run from 33 to 219 in steps of 3, so up to
        // three 8-line sprites share a line.
        g_ppu_oam[4 * n] = static_cast<uint8_t>(n == 0 ? 24 : 30 + (n * 3) % 200);
        g_ppu_oam[4 * n + 1] = next();
        g_ppu_oam[4 * n + 2] = next();
        g_ppu_oam[4 * n + 3] = static_cast<uint8_t>((n * 37) & 0xFF);
    }
    g_ppuctrl = 0x18 | 0x01;
    g_ppumask = 0x1E;
    g_ppuscroll_x = 77;
    g_ppuscroll_y = 30;
    g_ppuctrl_hud = 0x10;
    g_ppuscroll_x_hud = 0;
    g_ppuscroll_y_hud = 0;
    g_spr0_split_active = 1;
    g_scroll_from_t_valid = 0;
    g_ppu_write_latch = 0;
    g_cpu.S = 0xFD;
}

void no_irq() {
    nes_write(0xE000, 0);
    nes_write(0xC001, 0);
}

// A split handler: new scroll, next interrupt 40 lines later.
void split_handler() {
    g_cpu.S = static_cast<uint8_t>(g_cpu.S + 3);  // the RTI of a real handler
    nes_read(0x2002);
    nes_write(0x2005, 13);
    nes_write(0x2005, 90);
    // On the MMC3 the reload takes one line and the countdown from 39 the rest, which makes 40.
    nes_write(0xC000, 39);
}

void BM_RenderBusyFrame(benchmark::State& state) {
    setup_busy_frame();
    no_irq();
    for (auto _ : state) {
        ppu_render_frame(s_fb);
        benchmark::DoNotOptimize(s_fb);
    }
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderBusyFrameWithRasterIrq(benchmark::State& state) {
    setup_busy_frame();
    ppu_set_irq_handler(split_handler);
    for (auto _ : state) {
        // split_handler overwrites the latch and the scroll during a frame, so both are put back
        // untimed; otherwise later frames would start with a latch of 39 instead of 60.
        state.PauseTiming();
        g_ppuscroll_x = 77;
        g_ppuscroll_y = 30;
        nes_write(0xC000, 60);
        nes_write(0xC001, 0);
        nes_write(0xE001, 0);
        state.ResumeTiming();
        ppu_render_frame(s_fb);
        benchmark::DoNotOptimize(s_fb);
    }
    // setup_busy_frame does not touch the handler or the interrupt, so both are cleared here for
    // the benchmarks that follow.
    ppu_set_irq_handler(nullptr);
    no_irq();
}
BENCHMARK(BM_RenderBusyFrameWithRasterIrq)->Unit(benchmark::kMicrosecond);

void BM_PredictSpr0HitScanline(benchmark::State& state) {
    setup_busy_frame();
    for (auto _ : state) benchmark::DoNotOptimize(ppu_predict_spr0_hit_scanline());
}
BENCHMARK(BM_PredictSpr0HitScanline);

void BM_RenderOamDebug(benchmark::State& state) {
    setup_busy_frame();
    static uint32_t image[256 * 256];
    for (auto _ : state) {
        ppu_render_oam_debug(image);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderOamDebug)->Unit(benchmark::kMicrosecond);

}  // namespace
