// This game's hooks: options, silent misses, the frame-record game area, the scheduler dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/game_hooks.h"
#include "nes/mapper.h"
#include "runtime/bus.h"
#include "tests/host/process_util.h"
#include "tests/support/harness.h"
#include "host/screenshot.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/policy.h"
#include "tools/debug_server.h"
#include "tools/verify.h"

// Checks the functions through which the game answers the host: its options, dispatch misses,
// frame record and scheduler dump. Most tests call a hook directly and compare what it returns or
// writes, after setting globals such as g_ram, g_cpu and g_run_mode. Tests that need console state
// build a Machine first. The last test goes the other way: it clears the registrations, calls
// host_install_hooks and asks the lower layers what they now hold.
TEST(GameHooks, NameChecksumAndOptions) {
    EXPECT_STREQ(game_get_name(), "Brivantis");
    EXPECT_EQ(game_get_expected_crc32(), 0u);
    struct Case {
        const char* option;
        const char* value;
        int taken;
        int mode;
    };
    // Matching is exact: "--emulate" and "verify" are near misses and return 0. "--verify" returns
    // 1 whether or not a value follows, so the "x" does not change the count.
    const Case cases[] = {
        {"--verify", nullptr, 1, 1},  {"--verify", "x", 1, 1}, {"--emulated", nullptr, 1, 2},
        {"--emulate", nullptr, 0, 0}, {"--debug", nullptr, 0, 0}, {"verify", "x", 0, 0},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so an expected mode of 0 shows that a refused option left the
        // mode alone.
        g_run_mode = 0;
        EXPECT_EQ(game_handle_arg(c.option, c.value), c.taken) << c.option;
        EXPECT_EQ(g_run_mode, c.mode) << c.option;
    }
    g_run_mode = 0;
    EXPECT_NE(std::string(game_arg_usage()).find("  --emulated   Run Nestopia only (reference mode)\n"),
              std::string::npos);
}

TEST(GameHooks, MissesBelowTheCartridgeAreSilent) {
    EXPECT_EQ(game_dispatch_override(0x0000), 1);
    EXPECT_EQ(game_dispatch_override(0x7FFF), 1);
    EXPECT_EQ(game_dispatch_override(0x8000), 0);
    EXPECT_EQ(game_dispatch_override(0xFFFF), 0);
}

TEST(GameHooks, InertHooks) {
    EXPECT_EQ(game_post_nmi(12345), 12345u);
    EXPECT_EQ(game_ram_read_hook(0x10, 7, 0xAB), 0xAB);
    // Names that are not the game's own are left to the built-in commands.
    EXPECT_EQ(game_handle_debug_cmd("ping", 1, "ping"), 0);
}

TEST(GameHooks, FrameRecordGameArea) {
    Machine m;
    // Listed in record order, not address order. The value 0x40 + i names the source: $F4 is entry
    // 4, so 0x44 must appear in byte 4. The last four entries land in bytes 12-15, after the
    // sprite.
    const uint16_t addrs[] = {0x14, 0x16, 0x31, 0x46, 0xF4, 0xF5, 0x22, 0xA0, 0xFF, 0xFE, 0xAE, 0xF6};
    for (size_t i = 0; i < sizeof addrs / sizeof addrs[0]; ++i) g_ram[addrs[i]] = static_cast<uint8_t>(0x40 + i);
    g_ppu_oam[0] = 0x11;  // Y
    g_ppu_oam[1] = 0x22;  // tile
    g_ppu_oam[2] = 0x33;  // attributes
    g_ppu_oam[3] = 0x44;  // X
    nes_write(0xA000, 1);  // horizontal mirroring
    // The $8000 write selects register r and the $8001 write fills it, so register 5 ends as 0x15,
    // expected in byte 23.
    for (int r = 0; r < 6; ++r) {
        nes_write(0x8000, static_cast<uint8_t>(r));
        nes_write(0x8001, static_cast<uint8_t>(0x10 + r));
    }
    nes_write(0x8000, 0x45);  // bank select last written: PRG mode 1, register 5
    uint8_t area[32];
    std::memset(area, 0, sizeof area);
    game_fill_frame_record(area);
    // The sprite bytes are recorded as Y, X, tile, attributes, which differs from their OAM order.
    // Only 24 values are listed; bytes 24-31 must stay zero.
    const uint8_t expected[32] = {0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47,
                                  0x11, 0x44, 0x22, 0x33,
                                  0x48, 0x49, 0x4A, 0x4B,
                                  static_cast<uint8_t>(mapper_get_mirroring()), 0x45,
                                  0x10, 0x11, 0x12, 0x13, 0x14, 0x15};
    for (int i = 0; i < 32; ++i) EXPECT_EQ(area[i], expected[i]) << "byte " << i;
    // The table takes this byte from mapper_get_mirroring() itself, so the literal is what pins
    // the value.
    EXPECT_EQ(area[16], 3);  // horizontal
}

namespace {
std::string dump_text() {
    ScratchDir dir("dump");
    const auto path = dir / "d.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    write_sched_trace(f);
    // Closing flushes the buffered text, so it must come before the read.
    std::fclose(f);
    return read_text(path);
}
}  // namespace

TEST(GameHooks, SchedulerDumpWithAnEmptyTrace) {
    Machine m;
    g_frame_count = 9;
    // Channel n shows the four bytes from $80 + 4n, the first two in decimal and the others in
    // hex: channel 3 gives 12, 13, $0E, $0F.
    for (int i = 0; i < 16; ++i) g_ram[0x80 + i] = static_cast<uint8_t>(i);
    // With S at $FF nothing lies above it in the stack page, so the dump ends after the heading.
    g_cpu.S = 0xFF;
    g_cpu.I = 1;
    EXPECT_EQ(dump_text(),
              "Scheduler trace at exit (frame 9, 0 events):\n"
              "Channel table: [ch0: st=0 tm=1 b82=$02 b83=$03] [ch1: st=4 tm=5 b82=$06 b83=$07] "
              "[ch2: st=8 tm=9 b82=$0A b83=$0B] [ch3: st=12 tm=13 b82=$0E b83=$0F] \n"
              "SP=$FF I=1\n"
              "Stack (from SP=$FF):\n");
    // S = $C0: the 32 bytes $01C1-$01E0.
    for (int a = 0x1C1; a <= 0x1FF; ++a) g_ram[a] = static_cast<uint8_t>(a - 0x100);
    g_cpu.S = 0xC0;
    std::string text = dump_text();
    std::string line = "Stack (from SP=$C0):";
    for (int b = 0xC1; b <= 0xE0; ++b) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
    }
    // The newline right after E0 proves the 32-byte limit, since RAM is filled up to $01FF.
    EXPECT_NE(text.find(line + "\n"), std::string::npos) << text;
}

namespace {
// Outside the test because the handler that counts here captures nothing.
int s_nmi_runs = 0;
}  // namespace

// What the layers below ask of the game is registered in one place at start.
TEST(GameHooks, InstallRegistersTheAnswersWithTheLayersBelow) {
    Machine m;
    // Emptied first, so the later checks can pass only through what host_install_hooks registers.
    debug_server_set_game_hooks(DebugGameHooks{});
    runtime_set_dispatch_override(nullptr);
    verify_mode_set_native_nmi([] { s_nmi_runs += 1; });
    s_nmi_runs = 0;
    EXPECT_EQ(verify_mode_run_nmi(), 1);
    EXPECT_EQ(s_nmi_runs, 1);
    verify_mode_set_native_nmi(nullptr);
    EXPECT_EQ(verify_mode_run_nmi(), 1);  // nothing to run
    EXPECT_EQ(s_nmi_runs, 1);

    host_install_hooks();
    const DebugGameHooks& debug = debug_server_game_hooks();
    EXPECT_EQ(debug.name, &game_get_name);
    EXPECT_EQ(debug.handle_command, &game_handle_debug_cmd);
    EXPECT_EQ(debug.fill_frame_record, &game_fill_frame_record);
    EXPECT_EQ(debug.screenshot_in, &runner_screenshot_in);
    runtime_reset_miss_state();
    nes_log_dispatch_miss(0x0400);  // below the cartridge: silent again
    EXPECT_EQ(g_miss_unique_count, 0);
    // The native NMI is the game's: it runs translated instructions as the frame callback's
    // NMI step does, after the interrupt frame.
    cpu_push_interrupt_frame();
    const uint32_t before = g_clock.instr_count;
    EXPECT_EQ(verify_mode_run_nmi(), 1);
    EXPECT_GT(g_clock.instr_count, before);
}
