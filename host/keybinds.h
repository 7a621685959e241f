// Keyboard bindings for two players, button bindings for two game controllers, and the
// controller slots with hot-plugging. Every result is a controller byte: bit 7 A, 6 B,
// 5 Select, 4 Start, 3 Up, 2 Down, 1 Left, 0 Right.
#pragma once
#include <cstdint>
#include <cstdio>

#include <SDL.h>

struct PadBinds {
    uint32_t buttons[8];  // per NES button: bit n = SDL game-controller button n
    int32_t deadzone;     // 0-32767
    int analog;           // 1: the left stick also moves the d-pad
};

struct KeyBinds {
    int32_t p1_keys[8];  // SDL scancodes in the order a, b, select, start, up, down, left, right
    int32_t p2_keys[8];
    int zapper_mouse;
    int zapper_crosshair;
    PadBinds pad1;
    PadBinds pad2;
};

// Settles the file path beside the program, then loads "keybinds.ini" or writes the defaults.
void keybinds_init(const char* program_path);
uint8_t keybinds_read_player(const uint8_t* keys, int player);
const PadBinds* keybinds_get_pad(int player);
int keybinds_zapper_mouse();
int keybinds_zapper_crosshair();
const KeyBinds* keybinds_get();
// The path in use ("" when the program path was too long to hold it).
const char* keybinds_path();
// Back to the built-in defaults (the file is not touched).
void keybinds_reset();

void trim(char* text);
void write_player(FILE* f, const char* section, const int32_t* keys);
void write_pad(FILE* f, const char* section, const PadBinds* pad);

// Game controllers.
void controller_init();
void controller_handle_event(const SDL_Event* event);
uint8_t controller_read_player(int player);
void open_device(int device_index);
int controller_count();
void controller_shutdown();
