// The per-frame host callback, called by the cycle clock at each vblank with the NMI on.
#pragma once
#include <cstdint>

#include "host/host_state.h"  // the picture and smoke results, shared with the runner

struct ChangeLogEntry {
    char name[32];
    int32_t value;
    uint8_t valid;
};

// The callback itself (registered with the clock as its default at start).
void nes_vblank_callback();
// The NMI step of the callback: the game's NMI taken as the console's CPU would take it.
void frame_run_nmi();

// Writes the smoke report to the --smoke-output file, or standard output (with a line on
// standard error when that file cannot be written).
void smoke_write_results();
// Prints "[LOG] name = value" when the value differs from the one last printed for it.
void log_on_change(const char* name, int32_t value);
void log_reset_frame();
void zapper_on_demand_render();

const uint32_t* runner_get_framebuffer();
void runner_present_framebuf(const uint32_t* pixels);
uint8_t* runner_get_prg_bank_rw(int n);

// Loads a save state as the F7 key does; with a recording open, the recording gets the
// load (only when it took effect, at the frame it took effect). 1 loaded, 2 kept for the
// next frame (asked for inside a nested frame), 0 not.
int frame_quick_load(const char* path);
// Writes the current picture as a PNG for a script screenshot: "[Shot] path" when the file
// was written, an error line otherwise. 1 written, 0 not.
int frame_script_screenshot(const char* path);
// Counters, change log, smoke results and pacing back to their start values (tests).
void frame_callback_reset();
