// Debug-server commands that change the running game: RAM and SRAM pokes, the player-1
// override, the pause, step and run-to flags, screenshots and quitting.
//
// The pause flag is only set, cleared and reported: nothing waits on it, so the game keeps
// running while "paused". Steps and run-tos are finished by the frame recording, which
// sends their event lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/cpu.h"
#include "runtime/written.h"
#include "tools/debug_server.h"

namespace {

// Ranges of the number arguments. A value outside its range, or one that is no number,
// is refused with the command's error before anything changes.
constexpr long long kInt32Min = -0x7FFFFFFFLL - 1;
constexpr long long kInt32Max = 0x7FFFFFFFLL;
constexpr long long kUint32Max = 0xFFFFFFFFLL;

}  // namespace

void cmd_write_ram(int id, const char* line) {
    long long addr = 0, val = 0;
    if (json_get_number(line, "addr", 16, 0, kUint32Max, &addr) != 1) {
        send_error(id, "missing addr");
        return;
    }
    if (json_get_number(line, "val", 16, 0, kUint32Max, &val) != 1) {
        send_error(id, "missing val");
        return;
    }
    const uint8_t byte = static_cast<uint8_t>(val);
    if (addr >= 0 && addr < 0x2000) g_ram[addr & 0x7FF] = byte;
    else if (addr >= 0x6000 && addr < 0x8000) {
        g_sram[addr - 0x6000] = byte;
        runtime_mark_sram_written(static_cast<size_t>(addr - 0x6000));
    }
    // Anything else is not memory the tools may poke: answered ok, nothing written.
    send_ok(id);
}

void cmd_set_input(int id, const char* line) {
    long long buttons = 0;
    if (json_get_number(line, "buttons", 16, 0, kUint32Max, &buttons) != 1) {
        send_error(id, "missing buttons");
        return;
    }
    // A value that reads as a negative 32-bit number means no override.
    g_debug_control.input_override = static_cast<int>(static_cast<uint32_t>(buttons));
    g_debug_control.input_frames = 0;
    send_ok(id);
}

void cmd_press(int id, const char* line) {
    long long buttons = 0, frames = 2;
    if (json_get_number(line, "buttons", 10, 0, kInt32Max, &buttons) != 1) {
        send_error(id, "missing buttons");
        return;
    }
    if (json_get_number(line, "frames", 10, kInt32Min, kInt32Max, &frames) < 0) {
        send_error(id, "invalid frames");
        return;
    }
    // The override is read before the poll, so n frames give n - 1 frames of input,
    // starting with the frame after this one.
    g_debug_control.input_override = static_cast<int>(buttons);
    g_debug_control.input_frames = static_cast<int>(frames);
    send_ok(id);
}

void cmd_clear_input(int id, const char*) {
    g_debug_control.input_override = -1;
    g_debug_control.input_frames = 0;
    send_ok(id);
}

void cmd_pause(int id, const char*) {
    g_debug_pause_flag = 1;
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"paused\":true,\"frame\":%llu}", id,
                          static_cast<unsigned long long>(g_frame_count));
}

void cmd_continue(int id, const char*) {
    g_debug_pause_flag = 0;
    g_debug_control.step_count = 0;
    g_debug_control.run_to_target = 0;
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"paused\":false}", id);
}

void cmd_step(int id, const char* line) {
    long long count = 1;
    if (json_get_number(line, "count", 10, kInt32Min, kInt32Max, &count) < 0) {
        send_error(id, "invalid count");
        return;
    }
    if (count < 1) count = 1;
    g_debug_control.step_count = static_cast<int>(count);
    g_debug_pause_flag = 0;
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"stepping\":%d}", id, static_cast<int>(count));
}

void cmd_run_to_frame(int id, const char* line) {
    long long target = 0;
    if (json_get_number(line, "frame", 10, kInt32Min, kInt32Max, &target) < 0) {
        send_error(id, "invalid frame");
        return;
    }
    const int32_t now = static_cast<int32_t>(static_cast<uint32_t>(g_frame_count));
    if (!(now < static_cast<int32_t>(target))) {
        send_error(id, "target frame already passed");
        return;
    }
    g_debug_control.run_to_target = static_cast<uint32_t>(target);
    g_debug_pause_flag = 0;
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"running_to\":%d}", id, static_cast<int>(target));
}

void cmd_screenshot(int id, const char* line) {
    // One character more than a name may have, so that a longer one shows.
    char name[kDebugShotNameMax + 2], path[kDebugShotNameMax + 1];
    const DebugGameHooks& game = debug_server_game_hooks();
    // An absent or empty path takes the default name; a client's name must be a picture in
    // the working directory.
    if (!json_get_str(line, "path", name, sizeof name) || name[0] == '\0') {
        std::snprintf(path, sizeof path, "%s_shot_%04llu.png", game.name ? game.name() : "game",
                      static_cast<unsigned long long>(g_frame_count));
    } else if (const char* refused = debug_screenshot_refusal(name, "", path, sizeof path)) {
        send_error(id, refused);
        return;
    }
    if (!game.screenshot_in || !game.screenshot_in(".", path, "[debug]")) {
        send_error(id, "cannot write screenshot");
        return;
    }
    char esc[6 * sizeof path];
    debug_server_send_fmt("{\"id\":%d,\"ok\":true,\"path\":\"%s\"}", id, json_escape(path, esc, sizeof esc));
}

void cmd_quit(int id, const char*) {
    send_ok(id);
    debug_server_shutdown();
    std::exit(0);
}
