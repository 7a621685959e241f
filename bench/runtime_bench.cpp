// Figures for the runtime's per-instruction paths.
#include <benchmark/benchmark.h>

#include "runtime/kit.h"
#include "tests/support/cartridge.h"
#include "nes/mapper.h"

namespace {
void setup_machine() {
    static CartridgeBuilder cart;
    static std::vector<uint8_t> image = cart.image();
    mapper_init(image.data() + 16, image[4], 4, 0);
    mapper_init_chr(image.data() + 16 + image[4] * 16384, image[5]);
    runtime_init();
    g_clock = ClockState{};
}

void BM_MaybeTriggerVblank(benchmark::State& state) {
    setup_machine();
    for (auto _ : state) {
        maybe_trigger_vblank(2);
        if (g_clock.frame_cycles > 20000) g_clock.frame_cycles = 0;
    }
}
BENCHMARK(BM_MaybeTriggerVblank);

void BM_NesReadRam(benchmark::State& state) {
    setup_machine();
    uint16_t a = 0x0123;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nes_read(a));
        a = static_cast<uint16_t>((a + 7) & 0x1FFF);
    }
}
BENCHMARK(BM_NesReadRam);

void BM_NesWriteRam(benchmark::State& state) {
    setup_machine();
    uint16_t a = 0x0123;
    uint8_t v = 0;
    for (auto _ : state) {
        nes_write(a, v++);
        a = static_cast<uint16_t>((a + 7) & 0x1FFF);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NesWriteRam);

void empty_routine() {
    ENTER_ROUTINE();
    return rts();
}

void BM_CallByAddressHit(benchmark::State& state) {
    setup_machine();
    runtime_register_routine(0xC0DE, kFixedBank, empty_routine, "empty_routine");
    call_by_address(0xC0DE);
    for (auto _ : state) {
        g_cpu.S = 0xF0;
        benchmark::DoNotOptimize(call_by_address(0xC0DE));
    }
}
BENCHMARK(BM_CallByAddressHit);

void BM_JsrRtsEmptyRoutine(benchmark::State& state) {
    setup_machine();
    g_cpu.S = 0xFF;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jsr(0xC000, empty_routine));
        if (g_clock.frame_cycles > 20000) g_clock.frame_cycles = 0;
    }
}
BENCHMARK(BM_JsrRtsEmptyRoutine);
}  // namespace
