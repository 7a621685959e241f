// Figure for a frame of horizontal scrolling: the camera's follow step with the player
// running right past the centre, so that the view crosses an 8-pixel boundary and the
// streaming step queues a column (30 tiles and, the column being odd, 8 merged attribute
// records) from a synthetic stage, then the NMI's flush of that list into the name table
// with increment 32. Each frame starts from the same RAM (a 2 KB copy, part of the figure).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/kernel/internal.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/bus.h"
#include "runtime/clock.h"
#include "runtime/kit.h"
#include "runtime/policy.h"
#include "tests/support/harness.h"
#include "tests/support/stage_data.h"

namespace {

constexpr int kStage = 3;

CartridgeBuilder scroll_cart() {
    CartridgeBuilder c;
    StageDataBuilder d;
    for (int m = 0; m < 256; ++m) d.metatile_attr(m, static_cast<uint8_t>((m * 7 + m / 5) & 3));
    d.put(c, kStage);
    put_stage_bank_table(c, {});
    // Column step, attribute masks and resume seeds behind the column code.
    c.put(31, 0xE5C3, {0xFF, 0x01, 0x03, 0x33, 0x0C, 0xCC, 0xFC, 0xCC, 0xF3, 0x33, 0x00, 0x05, 0x01, 0x1F});
    c.put(31, 0xE89D, {0x00, 0x02, 0x08, 0x0A});  // the block decoder's quarter offsets
    return c;
}

// The view at screen 2 + $3C of a 6-screen room and the player at screen x $86 after
// running 2 px right: the view moves 6 px to $42, across the boundary at $40, and the next
// column of the stream, $11 (odd: tiles and attribute records), is queued.
void place_frame() {
    g_ram[stage] = kStage;
    g_ram[room_flags] = 0x20;
    g_ram[room_index] = 0;
    g_ram[room_screen] = 2;
    g_ram[room_last_offset] = 5;
    g_ram[camera_screen] = 2;
    g_ram[scroll_x] = g_ram[prev_scroll_x] = 0x3C;
    g_ram[obj_x] = static_cast<uint8_t>(0x3C + 0x86);
    g_ram[prev_player_x] = static_cast<uint8_t>(0x3C + 0x84);
    g_ram[stream_dir] = 1;
    g_ram[stream_column] = 0x10;
    g_ram[stream_screen] = 2;
    g_ram[screen_mode] = 0;
    g_ram[frame_busy] = 1;
    for (int i = 0; i < 64; ++i) g_ram[attribute_shadow + i] = static_cast<uint8_t>(i * 37);
}

void BM_ScrollFrameWithColumn(benchmark::State& state) {
    Machine m(scroll_cart());
    nes_set_dispatch_miss_policy(0);
    nes_write(0xA000, 1);  // horizontal mirroring, as in a room
    place_frame();
    g_cpu.S = 0xBF;
    std::vector<uint8_t> start(g_ram, g_ram + 0x800);
    uint32_t misses_before = g_miss_count_any;
    for (auto _ : state) {
        std::memcpy(g_ram, start.data(), 0x800);
        g_clock = ClockState{};
        g_cpu.S = 0xBF;
        m.call(func_E16A);
        if (g_ram[ppu_column_flag] == 0) {
            state.SkipWithError("no column was queued");
            break;
        }
        // The NMI's column flush: increment 32, the list from offset 0.
        g_ram[ppu_column_flag] = 0;
        nes_write(0x2000, 0x04);
        g_cpu.X = 0;
        m.call(func_C4FC);
        benchmark::DoNotOptimize(g_ram[stream_column]);
    }
    state.counters["column"] = g_ram[stream_column];
    state.counters["list_bytes"] = g_ram[ppu_update_buffer + 0x21] == 0xFF ? 0x22 : 0x42;
    state.counters["runtime_misses"] = static_cast<double>(g_miss_count_any - misses_before);
}
BENCHMARK(BM_ScrollFrameWithColumn)->Unit(benchmark::kMicrosecond);

}  // namespace
