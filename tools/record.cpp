// Input recording: writes WAIT/HOLD/RELEASE/TURBO/LOAD_STATE lines as the live input changes.
//
// Replay timing. The frame callback reads the script's buttons before the script's tick, so
// the commands for a change the game saw in frame F must run in the tick of frame F - 1; a
// LOAD_STATE, which the live run performed before reading input, must run in the tick of
// the very frame it happened in. A WAIT n reached in the tick of frame T lets the following
// commands run in the tick of frame T + n - 1. The recorder therefore remembers in which
// tick the replay will stand after the last written line (`s_replay_tick`) and writes each
// wait so that the next line lands on its tick.
#include "tools/record.h"

#include <cstdio>

#include "runtime/cpu.h"

namespace {

std::FILE* s_file = nullptr;
uint8_t s_last_buttons = 0;
uint8_t s_last_turbo = 0;
uint64_t s_replay_tick = 0;  // tick in which the replay reaches the next line
bool s_first_event = false;  // no wait line written by record_tick since the file was opened
bool s_any_event = false;    // some group or load has been written

constexpr const char* kButtonNames[8] = {"A", "B", "SELECT", "START", "UP", "DOWN", "LEFT", "RIGHT"};

// Wait so that the next line runs in the tick of frame `target` (never earlier than the
// replay already stands).
void write_wait_until(uint64_t target) {
    uint64_t n = target >= s_replay_tick ? target - s_replay_tick + 1 : 0;
    std::fprintf(s_file, "WAIT %llu\n", static_cast<unsigned long long>(n));
    if (target > s_replay_tick) s_replay_tick = target;
}

}  // namespace

void record_open(const char* path) {
    std::FILE* f = std::fopen(path, "w");
    if (!f) {
        std::fprintf(stderr, "[Record] Cannot open: %s\n", path);
        return;
    }
    if (s_file) std::fclose(s_file);
    s_file = f;
    s_last_buttons = 0;
    s_last_turbo = 0;
    // The replay's first tick is the frame the run starts at (after any --loadstate).
    s_replay_tick = g_frame_count;
    s_first_event = true;
    s_any_event = false;
    std::fputs("# NES input recording\n", s_file);
    std::fflush(s_file);
    std::printf("[Record] Recording to %s\n", path);
}

void record_tick(uint64_t frame, uint8_t buttons, uint8_t turbo) {
    if (!s_file) return;
    uint8_t t = turbo ? 1 : 0;
    if (buttons == s_last_buttons && t == s_last_turbo) return;
    // A change on the very first frame cannot be replayed earlier than that frame's tick,
    // so its group is written without a wait line.
    if (!(s_first_event && frame == s_replay_tick)) {
        write_wait_until(frame > 0 ? frame - 1 : 0);
        s_first_event = false;
    }
    s_any_event = true;
    if (t != s_last_turbo) {
        std::fprintf(s_file, "TURBO %s\n", t ? "ON" : "OFF");
        s_last_turbo = t;
    }
    for (int bit = 7; bit >= 0; --bit) {
        uint8_t m = static_cast<uint8_t>(1u << bit);
        if ((buttons ^ s_last_buttons) & m)
            std::fprintf(s_file, "%s %s\n", (buttons & m) ? "HOLD" : "RELEASE", kButtonNames[7 - bit]);
    }
    s_last_buttons = buttons;
    std::fflush(s_file);
}

// The live run loaded the state before it read the frame's input, so the replay loads it in
// the tick of that same frame. (A button change in that very frame can only follow the load
// in the file and so reaches the replayed game one frame late.)
void record_loadstate(uint64_t frame, const char* path) {
    if (!s_file) return;
    write_wait_until(frame);
    s_any_event = true;
    std::fprintf(s_file, "LOAD_STATE %s\n", path);
    std::fflush(s_file);
}

void record_sync_frame(uint64_t frame) {
    // After the load the replay stands in the tick that now carries this frame number.
    s_replay_tick = frame;
}

void record_close() {
    if (!s_file) return;
    // Keep the replay running up to the frame the run ended on, so that the last change
    // reaches the game; a run without input stays header and EXIT only.
    if (s_any_event) write_wait_until(g_frame_count);
    std::fputs("EXIT 0\n", s_file);
    std::fflush(s_file);
    std::fclose(s_file);
    s_file = nullptr;
}
