// Figures for the runtime's per-instruction paths.
#include <benchmark/benchmark.h>

#include "runtime/kit.h"
#include "tests/support/cartridge.h"
#include "nes/mapper.h"

namespace {
// Builds the cartridge image once, then sets up the mapper, runtime and clock anew for each
// benchmark. PRG starts after the 16-byte iNES header and CHR after image[4] banks of 16 KB: with
// 2 banks, at 16 + 32768. The offsets hold for an image without a trainer.
void setup_machine() {
    static CartridgeBuilder cart;
    static std::vector<uint8_t> image = cart.image();
    mapper_init(image.data() + 16, image[4], 4, 0);
    mapper_init_chr(image.data() + 16 + image[4] * 16384, image[5]);
    runtime_init();
    g_clock = ClockState{};
}

// Eight calls per iteration; the per-call figure is the "ns_per_call" counter.
void BM_MaybeTriggerVblank(benchmark::State& state) {
    setup_machine();
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) maybe_trigger_vblank(2);
        // Setting the count back past 20000 keeps it well short of an NTSC frame's roughly 29,780
        // cycles.
        if (g_clock.frame_cycles > 20000) runtime_set_frame_cycles(0);
    }
    // Rate and invert together give seconds per call: 1000 iterations in 40 microseconds are 8000
    // calls, so 5 ns each.
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 8,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MaybeTriggerVblank);

void BM_NesReadRam(benchmark::State& state) {
    setup_machine();
    uint16_t a = 0x0123;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nes_read(a));
        // The mask keeps the address in RAM and its mirrors; 7 shares no factor with 8192, so the
        // walk reaches every address.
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

void no_op_routine() {}

// The dispatcher's own cost: lookup by key and bank, and the call of a routine doing nothing.
void BM_CallByAddressHit(benchmark::State& state) {
    setup_machine();
    runtime_register_routine(0xC0DE, kFixedBank, no_op_routine, "no_op_routine");
    // One address in two banks makes the lookup depend on the mapped bank: R7 holds 8 KB bank 7,
    // and 7 / 2 = 3 picks this entry, not the one for 5.
    runtime_register_routine(0xA0DE, 3, no_op_routine, "no_op_routine_b3");
    runtime_register_routine(0xA0DE, 5, no_op_routine, "no_op_routine_b5");
    nes_write(0x8000, 7);  // R7 := 7: 16 KB bank 3 named by its $A000 addresses
    nes_write(0x8001, 7);
    call_by_address(0xC0DE);
    uint16_t addr = static_cast<uint16_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(call_by_address(addr));
}
BENCHMARK(BM_CallByAddressHit)->Arg(0xC0DE)->Arg(0xA0DE);

void BM_JsrRtsEmptyRoutine(benchmark::State& state) {
    setup_machine();
    // JSR pushes two bytes and RTS pulls them, so S is back at $FF after each iteration.
    g_cpu.S = 0xFF;
    for (auto _ : state) {
        benchmark::DoNotOptimize(jsr(0xC000, empty_routine));
        if (g_clock.frame_cycles > 20000) runtime_set_frame_cycles(0);
    }
}
BENCHMARK(BM_JsrRtsEmptyRoutine);
}  // namespace
