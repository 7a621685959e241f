// Figures for the mapper: bank switches as the game's kernel does them, and the scanline clock.
#include <benchmark/benchmark.h>

#include <vector>

#include "nes/mapper.h"
#include "runtime/bus.h"
#include "tests/support/cartridge.h"

namespace {

void load_mmc3() {
    static std::vector<uint8_t> image = CartridgeBuilder().image();
    mapper_init(image.data() + 16, image[4], 4, 0);
    mapper_init_chr(image.data() + 16 + image[4] * 16384, image[5]);
}

// One bank switch: R6 and R7 through the bus, two register pairs.
void BM_Mmc3BankSwitch(benchmark::State& state) {
    load_mmc3();
    uint8_t bank = 0;
    for (auto _ : state) {
        nes_write(0x8000, 6);
        nes_write(0x8001, bank);
        nes_write(0x8000, 7);
        nes_write(0x8001, static_cast<uint8_t>(bank + 1));
        bank = static_cast<uint8_t>((bank + 2) & 31);
        benchmark::DoNotOptimize(g_prg_pages[0]);
    }
}
BENCHMARK(BM_Mmc3BankSwitch);

// The same four writes handed to the mapper directly: the mapper's share of the switch.
void BM_Mmc3BankSwitchMapperOnly(benchmark::State& state) {
    load_mmc3();
    uint8_t bank = 0;
    for (auto _ : state) {
        mapper_write(0x8000, 6);
        mapper_write(0x8001, bank);
        mapper_write(0x8000, 7);
        mapper_write(0x8001, static_cast<uint8_t>(bank + 1));
        bank = static_cast<uint8_t>((bank + 2) & 31);
        benchmark::DoNotOptimize(g_prg_pages[0]);
    }
}
BENCHMARK(BM_Mmc3BankSwitchMapperOnly);

// A bank switch followed by a read from each switched window.
void BM_Mmc3BankSwitchAndRead(benchmark::State& state) {
    load_mmc3();
    uint8_t bank = 0;
    for (auto _ : state) {
        nes_write(0x8000, 6);
        nes_write(0x8001, bank);
        nes_write(0x8000, 7);
        nes_write(0x8001, static_cast<uint8_t>(bank + 5));
        benchmark::DoNotOptimize(nes_read(0x8123));
        benchmark::DoNotOptimize(nes_read(0xA456));
        bank = static_cast<uint8_t>((bank + 3) & 31);
    }
}
BENCHMARK(BM_Mmc3BankSwitchAndRead);

// One CHR register write: copies up to 8 KB of pattern memory.
void BM_Mmc3ChrBankWrite(benchmark::State& state) {
    load_mmc3();
    uint8_t bank = 0;
    for (auto _ : state) {
        nes_write(0x8000, 2);
        nes_write(0x8001, bank++);
    }
}
BENCHMARK(BM_Mmc3ChrBankWrite);

// The 16 KB window at $8000 when its pages are apart in PRG (assembled on demand).
void BM_Mmc3SwitchableWindow(benchmark::State& state) {
    load_mmc3();
    uint8_t bank = 0;
    for (auto _ : state) {
        nes_write(0x8000, 6);
        nes_write(0x8001, bank);
        nes_write(0x8000, 7);
        nes_write(0x8001, static_cast<uint8_t>(bank + 9));
        benchmark::DoNotOptimize(mapper_get_switchable_bank());
        bank = static_cast<uint8_t>((bank + 1) & 15);
    }
}
BENCHMARK(BM_Mmc3SwitchableWindow);

void BM_Mmc3ClockScanline(benchmark::State& state) {
    load_mmc3();
    nes_write(0xC000, 7);
    nes_write(0xC001, 0);
    nes_write(0xE001, 0);
    for (auto _ : state) benchmark::DoNotOptimize(mapper_clock_scanline());
}
BENCHMARK(BM_Mmc3ClockScanline);

}  // namespace
