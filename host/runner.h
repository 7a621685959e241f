// Runner entry: options, ROM loading, machine start-up and the SDL window, renderer and
// audio queue; then the game is entered through its reset hook.
#pragma once
#include <cstdint>

#include <SDL.h>

// Options (pointers into the argument vector, or null).
extern const char* script_path;
extern const char* record_path;
extern const char* loadstate_path;
extern const char* smoke_output_path;
extern int smoke_frames;       // 0: no smoke run
extern int s_smoke_interval;   // hash every n-th frame (100)
extern uint8_t debug_mode;

// ROM data.
extern uint8_t* prg_rom;
extern int prg_bank_count;
extern uint8_t* chr_rom;
extern const char* g_rom_path_for_extras;

// SDL handles (null / 0 when not open).
extern SDL_Window* main_window;
extern SDL_Renderer* main_renderer;
extern SDL_Texture* main_texture;
extern SDL_AudioDeviceID audio_device;
extern SDL_Window* oam_window;
extern SDL_Renderer* oam_renderer;
extern SDL_Texture* oam_texture;
extern SDL_Window* watch_window;
extern SDL_Renderer* watch_renderer;

// argv[0] the program path, argv[1] the ROM path, options from argv[2]. Returns only if
// the game's reset hook returns.
void kestrin_runner_run(int argc, char** argv);

// Reads the options from argv[2] on; returns how many arguments nobody took.
int runner_parse_options(int argc, char** argv);
// Options back to their start values.
void runner_reset_options();
// Loads an iNES file into the PRG and CHR buffers and sets up the mapper; 1 when loaded,
// 0 with a one-line message on standard error when the file is refused.
int runner_load_rom(const char* path);
// SDL, pads, audio queue, main window, renderer and texture (and the --debug windows);
// 1 when the window is up, 0 with a message when a required step failed.
int runner_open_sdl();
// A save state asked for on the command line is applied by the frame callback at the first
// frame, since the game's reset clears the RAM it would restore. Defer names the file
// (null: none); take hands it over once and forgets it.
void runner_defer_loadstate(const char* path);
const char* runner_take_pending_loadstate();
