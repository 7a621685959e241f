// Stage-engine routines that other subsystems call by name.
#pragma once
#include <cstdint>

// $DBB3-$EC11: the fixed-bank code of the stage entry, the sequences, the camera, the rooms,
// the streaming, the level-data decoding and the probes, entered at one of its labels.
void func_DBB3_body(int entry);

// Drawing services of the fixed bank that other code calls by name.
void func_E8B4();  // screen layout pointer: screen_ptr := layout A of the stage data
void func_EF8C();  // one screen draw step into name table tmp_10
void func_EEAB();  // queue one 32 x 32-pixel block at block_index of name table tmp_10
// $E4E5: queue the next background column when the scroll crossed a tile boundary
// (A = scroll position seen in the direction of travel, tmp_03 = pixels, tmp_10 = direction).
void func_E4E5();
// $E4F1: queue the next background column in direction tmp_10 (1 right, 2 left).
void func_E4F1();
void func_E8B1();  // screen_ptr := layout of stage screen Y
void func_E7F1();  // decode block block_index into tile_block_buffer; attribute in tmp_10
// $E11A: the special object of slot 14 at the entry point (object engine hit and defeat).
void func_E11A();
void func_E882();  // block pointer: tmp_00/tmp_01 := block_table entry of block block_index
void func_EE57();  // queue the erase of the metatile under object X; carry set: refused
