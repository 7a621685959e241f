// Hooks through which the generic runner reaches this game.
#pragma once
#include <cstdint>
#include <cstdio>

uint32_t game_get_expected_crc32();  // 0: the ROM is taken without a checksum test
const char* game_get_name();
// The game's own options: 1 when taken (a value offered with it is then consumed).
int game_handle_arg(const char* option, const char* value);
const char* game_arg_usage();
// Registers the host's and this game's answers with the layers below that ask for them: the
// clock's frame callback, the dispatch-miss override and the trap pause of the runtime's
// policies, the debug server's game name, commands, frame-record area and screenshots, and
// the native NMI of the verify mode. Run once at start, before anything else.
void host_install_hooks();
// Starts the debug server, registers the scheduler dump at exit, and the verify mode.
void game_on_init();
// Enters the game's reset vector; does not return while the game runs.
void game_run_main();
// Runs the game's NMI vector (through the verify mode, which runs it natively).
void game_run_nmi();
// Silent dispatch misses (the policies' override): every address below $8000.
int game_dispatch_override(uint16_t addr);
// Fills the 32-byte game area of a debug-history frame record (cleared by the caller):
// bytes 0-23 as below, 24-31 stay 0.
void game_fill_frame_record(uint8_t* game_area);
// The game's own debug-server commands: 1 when answered, 0 to leave it to the server.
int game_handle_debug_cmd(const char* command, int id, const char* line);
uint8_t game_ram_read_hook(uint16_t addr, int unused, uint8_t value);
void game_on_frame(uint64_t frame);
uint64_t game_post_nmi(uint64_t frame);
void game_post_render(uint32_t* framebuffer);

// Writes "C:/temp/sched_trace_dump.txt" (registered to run at exit); does nothing when the
// file cannot be created.
void dump_sched_trace_on_exit();
// The dump text itself, written to an open file.
void write_sched_trace(FILE* f);
