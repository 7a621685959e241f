// Runner entry: options, ROM loading, machine start-up and the SDL window, renderer and
// audio queue; then the game is entered through its reset hook.
#pragma once
#include "host/host_state.h"  // options, ROM data and SDL handles, shared with the frame callback

// argv[0] the program path, argv[1] the ROM path, options from argv[2]. Returns only if
// the game's reset hook returns.
void kestrin_runner_run(int argc, char** argv);

// Reads the options from argv[2] on; returns how many arguments nobody took (each reported
// on standard error), or -1 after reporting a numeric option whose value is missing or not
// a positive number (the program then ends with status 1).
int runner_parse_options(int argc, char** argv);
// Options back to their start values.
void runner_reset_options();
// Loads an iNES file into the PRG and CHR buffers and sets up the mapper; 1 when loaded,
// 0 with a one-line message on standard error when the file is refused.
int runner_load_rom(const char* path);
// SDL, pads, audio queue, main window, renderer and texture (and the --debug windows);
// 1 when the window is up, 0 with a message when a required step failed.
int runner_open_sdl();
// Names the save state the frame callback loads at the first frame (null: none); the
// callback takes it with runner_take_pending_loadstate (host/host_state.h).
void runner_defer_loadstate(const char* path);
