// This game's answers to the runner's hooks, and the scheduler dump written at exit.
#include "host/game_hooks.h"

#include <cstdlib>
#include <cstring>

#include "game/ram.h"
#include "game/vectors.h"
#include "host/frame_callback.h"
#include "host/game_debug.h"
#include "host/runner.h"
#include "host/screenshot.h"
#include "nes/mapper.h"
#include "runtime/clock.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/policy.h"
#include "tools/debug_server.h"
#include "tools/verify.h"
#include "util/safe_file.h"

uint32_t game_get_expected_crc32() { return 0; }

const char* game_get_name() { return "Brivantis"; }

// Both options only set g_run_mode, so the later one wins when both are given; the offered value
// is ignored. The runner parses options before it calls game_on_init, which reads the mode.
int game_handle_arg(const char* option, const char*) {
    if (std::strcmp(option, "--verify") == 0) {
        g_run_mode = 1;
        return 1;
    }
    if (std::strcmp(option, "--emulated") == 0) {
        g_run_mode = 2;
        return 1;
    }
    return 0;
}

const char* game_arg_usage() {
    return "  --verify     Run both native + Nestopia, compare each frame\n"
           "  --emulated   Run Nestopia only (reference mode)\n";
}

void host_install_hooks() {
    runtime_set_default_vblank_callback(nes_vblank_callback);
    runtime_set_dispatch_override(game_dispatch_override);
    runtime_set_pause_request(debug_server_request_pause);
    DebugGameHooks debug;
    debug.name = game_get_name;
    debug.handle_command = game_handle_debug_cmd;
    debug.fill_frame_record = game_fill_frame_record;
    debug.screenshot_in = runner_screenshot_in;
    debug_server_set_game_hooks(debug);
    verify_mode_set_native_nmi([] { kit_run(func_NMI); });
}

void game_on_init() {
    debug_server_init(g_run_mode == 2 ? 4373 : 4372);
    // As an exit handler, the dump is also written when the runner ends a smoke run through
    // std::exit.
    std::atexit(dump_sched_trace_on_exit);
    // The runner has to set g_rom_path_for_extras before this call, as a null path skips the setup
    // without a message.
    if (g_run_mode != 0 && g_rom_path_for_extras) verify_mode_init(g_rom_path_for_extras);
}

void game_run_main() { kit_run(func_RESET); }

void game_run_nmi() { verify_mode_run_nmi(); }

int game_dispatch_override(uint16_t addr) { return addr < 0x8000 ? 1 : 0; }

void game_fill_frame_record(uint8_t* g) {
    static constexpr uint16_t ram_bytes[8] = {joy1_pressed, joy1_held, game_mode, sub_mode,
                                               prg_r6,       prg_r7,    stage,     weapon};
    for (int i = 0; i < 8; ++i) g[i] = g_ram[ram_bytes[i]];
    g[8] = g_ppu_oam[0];   // sprite 0: Y, X, tile, attributes
    // OAM keeps a sprite as Y, tile, attributes, X, so byte 3 is read ahead of 1 and 2 to put X
    // next to Y.
    g[9] = g_ppu_oam[3];
    g[10] = g_ppu_oam[1];
    g[11] = g_ppu_oam[2];
    g[12] = g_ram[nmi_enable];
    g[13] = g_ram[ppumask_shadow];
    g[14] = g_ram[lives];
    g[15] = g_ram[bank_switching];
    MapperState m;
    mapper_get_state(&m);
    g[16] = static_cast<uint8_t>(m.mirroring);
    g[17] = m.mmc3_bank_select;
    for (int i = 0; i < 6; ++i) g[18 + i] = m.mmc3_regs[i];
}

int game_handle_debug_cmd(const char* command, int id, const char* line) {
    return game_debug_command(command, id, line);
}

// This hook and the three after it change nothing: the value read and the frame number come back
// as given, and the other two are empty.
uint8_t game_ram_read_hook(uint16_t, int, uint8_t value) { return value; }
void game_on_frame(uint64_t) {}
uint64_t game_post_nmi(uint64_t frame) { return frame; }
void game_post_render(uint32_t*) {}

void write_sched_trace(FILE* f) {
    int count = 0, head = 0;
    coroutine_get_sched_trace(&count, &head);
    const SchedTraceEntry* ring = coroutine_get_sched_trace_buf();
    std::fprintf(f, "Scheduler trace at exit (frame %llu, %d events):\n",
                 static_cast<unsigned long long>(g_frame_count), count);
    std::fprintf(f, "Channel table: ");
    for (int ch = 0; ch < 4; ++ch) {
        // Four bytes per channel from $80, so channel 2 is read from $88 to $8B.
        const uint8_t* e = g_ram + 0x80 + 4 * ch;
        std::fprintf(f, "[ch%d: st=%d tm=%d b82=$%02X b83=$%02X] ", ch, e[0], e[1], e[2], e[3]);
    }
    std::fprintf(f, "\nSP=$%02X I=%d\n", g_cpu.S, g_cpu.I);
    static const char* const events[3] = {"START", "RESUME", "YIELD"};
    for (int i = 0; i < count && ring; ++i) {
        // The ring has 64 slots. Until it is full, the entries lie in order from slot 0; after
        // that the oldest is at head. With head at 10 the dump runs from slot 10 to 63, then 0 to
        // 9.
        const SchedTraceEntry& t = ring[count < 64 ? i : (head + i) % 64];
        // An event code without a name prints as ? rather than indexing past the table.
        std::fprintf(f, "  %s ch=%d f=%llu addr=$%04X sp=$%02X\n", t.event < 3 ? events[t.event] : "?",
                     t.channel, static_cast<unsigned long long>(t.frame), t.address, t.s);
    }
    std::fprintf(f, "Stack (from SP=$%02X):", g_cpu.S);
    // The 6502 stack lies in page $01 and S points at the next free byte, so the live bytes start
    // at S+1. With S at $FD the line shows $01FE and $01FF; with $FF it stays empty. The dump
    // stops after 32 bytes.
    for (int a = g_cpu.S + 1, n = 0; a <= 0xFF && n < 32; ++a, ++n) std::fprintf(f, " %02X", g_ram[0x100 + a]);
    std::fprintf(f, "\n");
}

void dump_sched_trace_on_exit() {
    FILE* f = safe_file_open("C:/temp", "sched_trace_dump.txt", SafeOpen::kTruncate, "[coroutine]");
    if (!f) return;
    write_sched_trace(f);
    std::fclose(f);
}
