// APU synthesis: one frame's block of 735 samples with every channel sounding, at typical
// music pitches and at the shortest periods (most sequencer steps per sample).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "nes/apu.h"
#include "nes/mapper.h"

namespace {

std::vector<uint8_t> s_apu_prg(32 * 8192, 0);
int16_t s_samples[735];

void prepare_cartridge() {
    static bool ready = false;
    if (ready) return;
    uint32_t x = 0x9E3779B9u;
    for (auto& b : s_apu_prg) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    mapper_init(s_apu_prg.data(), 16, 4, 0);
    ready = true;
}

// All five channels on, lengths halted so that they keep sounding frame after frame.
void all_channels_on(uint16_t pulse1, uint16_t pulse2, uint16_t triangle, uint8_t noise_index) {
    prepare_cartridge();
    apu_init();
    apu_write(0x4015, 0x1F);
    apu_write(0x4000, 0xBF);  // duty 2, halt, constant volume 15
    apu_write(0x4001, 0x08);
    apu_write(0x4002, static_cast<uint8_t>(pulse1));
    apu_write(0x4003, static_cast<uint8_t>(pulse1 >> 8));
    apu_write(0x4004, 0x6C);  // duty 1, halt, envelope period 12
    apu_write(0x4005, 0x08);
    apu_write(0x4006, static_cast<uint8_t>(pulse2));
    apu_write(0x4007, static_cast<uint8_t>(pulse2 >> 8));
    apu_write(0x4008, 0xFF);
    apu_write(0x400A, static_cast<uint8_t>(triangle));
    apu_write(0x400B, static_cast<uint8_t>(triangle >> 8));
    apu_write(0x400C, 0x3A);
    apu_write(0x400E, noise_index);
    apu_write(0x400F, 0x00);
    apu_write(0x4010, 0x4F);  // loop, fastest rate
    apu_write(0x4011, 0x40);
    apu_write(0x4012, 0x00);
    apu_write(0x4013, 0xFF);
    apu_write(0x4015, 0x1F);
}

void run_frames(benchmark::State& state) {
    for (auto _ : state) {
        apu_generate(s_samples, 735);
        benchmark::DoNotOptimize(s_samples);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 735);
}

void BM_ApuGenerateFrame(benchmark::State& state) {
    all_channels_on(0x1AB, 0x0FD, 0x150, 6);
    run_frames(state);
}
BENCHMARK(BM_ApuGenerateFrame);

void BM_ApuGenerateFrameShortestPeriods(benchmark::State& state) {
    all_channels_on(0x008, 0x008, 0x000, 0);
    run_frames(state);
}
BENCHMARK(BM_ApuGenerateFrameShortestPeriods);

}  // namespace
