// State the runner and the frame callback share: the runner sets it up (options, ROM, SDL
// handles, a save state to load), the frame callback uses it every frame and fills the
// picture and the smoke results. Calls go one way only, runner to frame callback; the
// callback reaches the runner's part through these variables alone.
#pragma once
#include <cstdint>

#include <SDL.h>

// Options (pointers into the argument vector, or null); defined by the runner.
extern const char* script_path;
extern const char* record_path;
extern const char* loadstate_path;
extern const char* smoke_output_path;
extern int smoke_frames;       // 0: no smoke run
extern int s_smoke_interval;   // hash every n-th frame (100)
extern uint8_t debug_mode;

// ROM data; defined by the runner.
extern uint8_t* prg_rom;
extern int prg_bank_count;
extern uint8_t* chr_rom;
extern const char* g_rom_path_for_extras;

// SDL handles (null / 0 when not open); defined by the runner.
extern SDL_Window* main_window;
extern SDL_Renderer* main_renderer;
extern SDL_Texture* main_texture;
extern SDL_AudioDeviceID audio_device;
extern SDL_Window* oam_window;
extern SDL_Renderer* oam_renderer;
extern SDL_Texture* oam_texture;
extern SDL_Window* watch_window;
extern SDL_Renderer* watch_renderer;

// A save state asked for on the command line, applied by the frame callback at the first
// frame since the game's reset clears the RAM it would restore (null: none). The runner
// sets it (runner_defer_loadstate); the callback takes it once.
extern const char* g_pending_loadstate;
inline const char* runner_take_pending_loadstate() {
    const char* p = g_pending_loadstate;
    g_pending_loadstate = nullptr;
    return p;
}

// The picture, the callback counters and the smoke results; defined by the frame callback.
extern uint32_t s_framebuf[512 * 240];
extern uint64_t callback_count;
extern uint32_t last_frame_ticks;
extern uint32_t s_smoke_hashes[10000];
extern uint32_t s_smoke_hash_frames[10000];
extern int smoke_hash_count;
extern uint64_t smoke_frames_run;  // frames this process has run in smoke mode
extern uint32_t s_dbg_buf[256 * 256];
