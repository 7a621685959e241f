// Figure for one frame of the sound driver: the per-frame update ($8000) with music on all
// four channels (envelopes, vibrato, tremolo and slides running, notes read every 20 frames
// on average) and a repeating sound effect holding pulse 2 with its period scale, from
// synthetic sound data. The driver's state runs on from frame to frame, as in the game.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/ram.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"

void func_8000_b11();  // the driver's per-frame update
void func_8003_b11();  // the driver's request entry

namespace {

constexpr int kBank22 = 22, kBank23 = 23;
constexpr uint16_t kInstruments = 0x9000;
constexpr uint16_t kMusic = 0xA000, kEffect = 0xA080, kStreams = 0xA100;

std::vector<uint8_t> be(uint16_t v) { return {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}; }

CartridgeBuilder busy_cart() {
    CartridgeBuilder c;
    // Header: two sounds (music, effect) and the instrument table.
    std::vector<uint8_t> header{2};
    for (uint16_t v : {kInstruments, kMusic, kEffect})
        for (uint8_t b : be(v)) header.push_back(b);
    c.put(kBank22, 0x8A40, header);
    // Instrument 1: attack, decay to $A0, slow release, vibrato speed 5 depth $20, tremolo $40;
    // instrument 2 the same with the noise's short mode.
    c.put(kBank22, kInstruments, {1, 2, 0xA0, 3, 0x05, 0x20, 0x40, 0x00, 1, 2, 0xA0, 3, 0x05, 0x20, 0x40, 0x80});
    c.put(kBank22, 0x8933, {0x00, 0x40, 0x08, 0x04});                        // envelope rates
    c.put(kBank22, 0x8953, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // octave thresholds
    std::vector<uint8_t> pitches;
    for (int e = 0; e <= 0x60; ++e) {
        uint16_t v = static_cast<uint16_t>(0x2000 + 0x20 * e);
        pitches.push_back(static_cast<uint8_t>(v));
        pitches.push_back(static_cast<uint8_t>(v >> 8));
    }
    c.put(kBank22, 0x8959, pitches);
    c.put(kBank22, 0x8915, {0, 0, 0, 0, 0, 0, 0});          // alternative durations
    c.put(kBank22, 0x891C, {20, 30, 40, 20, 20, 20, 20});   // durations
    c.put(kBank22, 0x8923, {0, 12, 24, 36, 48, 60, 72, 84, 0, 0, 0, 0, 0, 0, 0, 0});
    // Music: four streams; each picks its instrument, a loud register 0, a slide speed and a
    // full gate, then loops over two notes that slide into each other.
    std::vector<uint8_t> music{0};
    for (int ch = 0; ch < 4; ++ch)
        for (uint8_t b : be(static_cast<uint16_t>(kStreams + 0x40 * ch))) music.push_back(b);
    c.put(kBank23, kMusic, music);
    for (int ch = 0; ch < 4; ++ch) {
        uint16_t at = static_cast<uint16_t>(kStreams + 0x40 * ch);
        uint16_t loop = static_cast<uint16_t>(at + 10);
        std::vector<uint8_t> s{0x08, static_cast<uint8_t>(ch == 3 ? 1 : 0), 0x07, 0x8F, 0x0D, 0x03,
                               0x06, 0xF0, 0x09, static_cast<uint8_t>(2 + ch % 2),
                               0x21, 0x25, 0x43, 0x16};
        for (uint8_t b : be(loop)) s.push_back(b);
        c.put(kBank23, at, s);
    }
    // Effect: repeating, priority 1; one long step holding pulse 2 (instrument 1, a slide),
    // then the end, after which it starts again.
    c.put(kBank23, kEffect, {0x81, 0x02, 0x80, 0x60, 0x02, 0x09, 0x00, 0x05, 0x20, 0x80});
    return c;
}

void BM_DriverUpdateAllChannelsBusy(benchmark::State& state) {
    Machine m(busy_cart());
    nes_set_dispatch_miss_policy(0);
    m.map_prg(0x16, 0x17);
    g_cpu.S = 0xBF;
    for (uint8_t id : {0x00, 0x01}) {
        g_cpu.A = id;
        m.call(func_8003_b11);
    }
    g_cpu.A = 0xF7;  // period scale for the repeating effect
    g_cpu.Y = 0x10;
    m.call(func_8003_b11);
    for (int i = 0; i < 10; ++i) m.call(func_8000_b11);
    if (g_ram[effect_channels] != 0x02 || (g_ram[track_ptr_hi] | g_ram[track_ptr_hi + 3]) == 0) {
        state.SkipWithError("the music or the effect is not playing");
        return;
    }
    uint32_t misses_before = g_miss_count_any;
    for (auto _ : state) {
        g_clock = ClockState{};
        g_cpu.S = 0xBF;
        m.call(func_8000_b11);
        benchmark::DoNotOptimize(g_ram[apu_hi_cache]);
    }
    state.counters["runtime_misses"] = static_cast<double>(g_miss_count_any - misses_before);
}
BENCHMARK(BM_DriverUpdateAllChannelsBusy)->Unit(benchmark::kMicrosecond);

}  // namespace
