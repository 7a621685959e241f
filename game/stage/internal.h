// Stage-engine routines and tables shared between the stage folder's own files (and their
// tests): the game flow's entries, the restart and the energy fill, the ROM tables they read.
#pragma once
#include <cstdint>

// ---- ROM tables (fixed bank) -------------------------------------------------------------
constexpr uint16_t stage_start_sprites = 0xCCF8;  // 5 OAM entries {y, tile, attr, x}
constexpr uint16_t stage_music_table = 0xCD0C;    // music id per stage
constexpr uint16_t menu_lock_by_state = 0xCD1E;   // bit 7: no weapon menu in this player state
// ---- stage data (8 KB bank `stage` at $A000) ---------------------------------------------
constexpr uint16_t room_table = 0xAA40;             // per room: scroll axis, links, last screen
constexpr uint16_t checkpoint_rooms = 0xAAF0;       // room of each restart point
constexpr uint16_t checkpoint_screens = 0xAAF8;     // camera screen of each restart point
constexpr uint16_t checkpoint_spawn_index = 0xABC0; // placement cursor of each restart point

// $C8FF: the game flow from $C8FF on, the copy the later parts of the flow jump back into.
void func_C8FF();
// $C909: the stage set-up; $C9B3: the start of a life.
void func_C909();
void func_C9B3();
// $CA73: one pass of the stage loop.
void func_CA73();
// $CB4C: the end-of-pass tests of the stage loop (front end, lost life, exit).
void func_CB4C();
// $CBCE: after-stage exit, A = exit reason.
void func_CBCE();

// $CC18: restart from the last checkpoint screen the player reached.
void func_CC18();
// $CCEF: weapon_energy[Y] down to [0] := $9C (full); $CCF1 stores the caller's A instead.
void func_CCEF();
void func_CCF1();

// Later stage services the game flow calls directly.
void func_E16A();  // camera
void func_E4F1();  // stream one background column

// ---- func_DBB3_body: the fixed-bank code $DBB3-$EC11 in segments -------------------------
// Enters the segment that holds label `at` (fixed_code.cpp keeps the table of segments).
void fixed_code(uint16_t at);
// The address of entry selector `selector` of func_DBB3_body.
uint16_t fixed_code_label(int selector);
// Segments, each in the file of its topic (first address in the name's comment).
void stage_clear_head_segment(uint16_t at);  // $DBB3
