// TCP JSON debug server on the local machine, with the frame history.
//
// One client at a time on 127.0.0.1; requests are newline-terminated lines (a bare command
// word, or text carrying "cmd", "id" and the command's arguments); every reply is one line.
// Everything runs on the game's thread, inside the frame callback.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tools/frame_history.h"  // debug_server_record_frame and the ring

extern int g_debug_pause_flag;

// Control state shared by the control commands, the frame recording and the input path.
struct DebugControl {
    int input_override;      // player-1 byte to force, -1 for none
    int input_frames;        // frames left for the override, 0 = until cleared
    int step_count;          // frames still to step, 0 = none
    uint32_t run_to_target;  // frame to stop at, 0 = none
};
extern DebugControl g_debug_control;

constexpr int kDebugDefaultPort = 4370;
constexpr int kDebugRecvBufSize = 8192;  // holds at most 8,191 bytes of pending text
constexpr int kDebugCmdNameMax = 63;

// What the server and its frame history ask of the game, registered by the host at start.
// A hook left null: no game commands, "game" in default screenshot names, the game area of
// frame records left 0, and screenshots refused.
struct DebugGameHooks {
    const char* (*name)() = nullptr;
    // The game's own commands: 1 when answered, 0 to leave the line to the server.
    int (*handle_command)(const char* command, int id, const char* line) = nullptr;
    // Fills the 32-byte game area of a frame record (cleared by the caller).
    void (*fill_frame_record)(uint8_t* game_area) = nullptr;
    // Writes the current picture at `name` inside `dir` as a PNG; 1 when written.
    int (*screenshot_in)(const char* dir, const char* name, const char* tag) = nullptr;
};
void debug_server_set_game_hooks(const DebugGameHooks& hooks);
const DebugGameHooks& debug_server_game_hooks();

// Opens the listener (a port of 0 or less keeps the stored one, 4370 at first) and, once
// the port is bound, reserves the frame history.
void debug_server_init(int port);
// Accepts a client, receives what has arrived and answers every complete line.
void debug_server_poll();
// 1 once after `restore_frame` has put a frame's record back, else 0. The record holds the
// state that frame had after its NMI, so the frame callback that served the request runs no
// NMI of its own: the game goes on as it did after the restored frame. A restore asked for
// inside a nested frame is put back here, in the next frame callback that is not nested.
int debug_server_take_restored();
// Player-1 override byte, or -1; an override with a frame count is counted down here.
int debug_server_get_input_override();
void debug_server_send_line(const char* text);

// Where replies go instead of the client socket, when set (null: the socket again). Lets a
// tool drive the command handlers in-process, e.g. the fuzzing harness.
using DebugReplySink = void (*)(const char* text, size_t len, void* user);
void debug_server_set_sink(DebugReplySink sink, void* user);
// Answers one request line (without its newline) as if the client had sent it; a line
// that looks like HTTP is ignored.
void debug_server_handle_line(const char* line);
void debug_server_send_fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void debug_server_shutdown();
int debug_server_is_connected();
void debug_server_wait_if_paused();

// Trap entry of the miss and BRK policies: prints the TRAP line once and sets the pause flag.
void debug_server_request_pause(const char* reason);

// --- Request and reply helpers for the command handlers -------------------------------

// Value of "key" in the request line (see the protocol notes in debug_server.cpp), copied
// into out (at most size - 1 characters); null when the key is absent.
const char* json_get_str(const char* line, const char* key, char* out, size_t size);
// The key's value read as hexadecimal (optional 0x/0X prefix). 1 when the key is present.
int json_get_hex(const char* line, const char* key, long long* out);
// The key's value read as a decimal number (no digits give 0). 1 when the key is present.
int json_get_dec(const char* line, const char* key, long long* out);
// The key's value read strictly as one whole number, for the requests that change the
// game: base 10 is an optional '-' and digits, base 16 an optional 0x/0X and hex digits (no
// sign); the value must lie in lo..hi. 1 read, 0 when the key is absent, -1 when the value
// is anything else (a word, a JSON literal, empty text, blanks, text after the digits, a
// number outside lo..hi); *out is set only on 1.
int json_get_number(const char* line, const char* key, int base, long long lo, long long hi, long long* out);
// Copies s into out with the characters JSON requires escaped and every byte that starts
// no well-formed UTF-8 sequence replaced by U+FFFD; cut (never mid-escape, never
// mid-character) to fit size - 1 characters. Returns out.
char* json_escape(const char* s, char* out, size_t size);

// Places a screenshot name a client sent under `dir` ("" for the working directory) into
// out. The debug port is open to every local process, so only plain relative names of
// pictures are taken: not empty, not starting with '/', without ".." segments, drive forms
// (any ':') or backslashes, ending in ".png" (any case), and fitting size - 1 characters
// with the directory. 1 placed, 0 refused. The file itself is then written by the host's
// screenshot hook, which follows no link at the name and leaves `dir` through none.
int debug_screenshot_path(const char* name, const char* dir, char* out, size_t size);
// The error texts of a refused screenshot name, and of one longer than a name may be.
extern const char* const kDebugShotPathError;
extern const char* const kDebugShotTooLongError;
constexpr size_t kDebugShotNameMax = 255;
// A client's screenshot name placed under `dir` as debug_screenshot_path places it, with
// names over kDebugShotNameMax characters refused first: null when placed, else the error
// text to answer.
const char* debug_screenshot_refusal(const char* name, const char* dir, char* out, size_t size);

// "{"id":N,"ok":true}"
void send_ok(int id);
// The one error form: {"id":N,"ok":false,"error":"text"} (the text escaped).
void send_error(int id, const char* text);

// --- Command table ---------------------------------------------------------------------

using DebugHandler = void (*)(int id, const char* line);
struct DebugCommand {
    const char* name;
    const char* summary;
    DebugHandler handler;
};
constexpr int kDebugCommandCount = 38;
// The built-in commands in the order `help` lists them.
const DebugCommand* debug_server_commands();

// Handlers of the built-in commands, in debug_server.cpp, debug_control.cpp, debug_live.cpp
// and debug_history.cpp.
void cmd_ping(int id, const char* line);
void cmd_help(int id, const char* line);
void cmd_frame(int id, const char* line);
void cmd_get_registers(int id, const char* line);
void cmd_read_ram(int id, const char* line);
void cmd_dump_ram(int id, const char* line);
void cmd_write_ram(int id, const char* line);
void cmd_read_ppu(int id, const char* line);
void cmd_mapper_state(int id, const char* line);
void cmd_read_frame_ram(int id, const char* line);
void cmd_restore_frame(int id, const char* line);
void cmd_set_input(int id, const char* line);
void cmd_press(int id, const char* line);
void cmd_clear_input(int id, const char* line);
void cmd_pause(int id, const char* line);
void cmd_continue(int id, const char* line);
void cmd_step(int id, const char* line);
void cmd_run_to_frame(int id, const char* line);
void cmd_history(int id, const char* line);
void cmd_get_frame(int id, const char* line);
void cmd_frame_range(int id, const char* line);
void cmd_frame_timeseries(int id, const char* line);
void cmd_first_failure(int id, const char* line);
void cmd_ppu_state(int id, const char* line);
void cmd_watchdog_status(int id, const char* line);
void cmd_call_stack(int id, const char* line);
void cmd_dispatch_miss_info(int id, const char* line);
void cmd_quit(int id, const char* line);
void cmd_screenshot(int id, const char* line);
void cmd_scroll_trace(int id, const char* line);
void cmd_frame_diff(int id, const char* line);
void cmd_read_nametable(int id, const char* line);
void cmd_read_oam(int id, const char* line);
void cmd_read_palette(int id, const char* line);
void cmd_memory_diff(int id, const char* line);
void cmd_read_chr(int id, const char* line);
void cmd_scroll_info(int id, const char* line);
void cmd_dump_nametables(int id, const char* line);
