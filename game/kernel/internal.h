// Kernel routines and ROM tables shared between the kernel's own files (and their tests).
#pragma once
#include <cstdint>

#include "game/kernel/kernel.h"

// irq_handler_table: the raster-effect handler of effect e, low byte at $C4C8 + e and high
// byte at $C4DA + e (fixed bank).
constexpr uint16_t irq_handler_table_lo = 0xC4C8;
constexpr uint16_t irq_handler_table_hi = 0xC4DA;

// Bank switching and CHR bank shadows.
// $FF41: when chr_update_flag is set, clear it and write the six CHR banks R0-R5.
void func_FF41();
// $FF45: clear chr_update_flag and write the six CHR banks at once (mid-frame changes).
void func_FF45();

// Task services and frame waits.
// $FEF2: create a task on channel A at the entry address in sched_arg.
void func_FEF2();
// $FF02: free channel A.
void func_FF02();
// $FF0A: end the running task and go back to the scheduler, which drops its fiber.
void func_FF0A();
// $FF14: X := current_channel * 4; $FF16: X := A * 4 (A = X on return).
void func_FF14();
void func_FF16();
// $FF25: sleep sched_arg frames (0 means 256).
void func_FF25();
// $FF5B: end of frame from the caller's oam_index.
void func_FF5B();
// $FD52: frame wait of the bank 3 screens.
void func_FD52();
// $FD8C: start message text_index on the text engine of bank 14; caller's X and bank kept.
void func_FD8C();
// $FDA6: print the next character of the current message; caller's X and bank kept.
void func_FDA6();

// PPU services.
// $C4F8: write the ppu_update_buffer records into VRAM; $C4FC: from record offset X.
void func_C4F8();
void func_C4FC();

// $C545: read both joypads. Returns X = $FF and Y = the raw byte of pad 1.
void func_C545();

// $C7E5: jump through entry Y of the table at A (low) and the pulled high byte.
void func_C7E5();
// $C7F0: jump to A (high) : X (low) with X = tmp_0e and Y = tmp_0f.
void func_C7F0();
// $C811: the random step's shift loop from its increment.
void func_C811();

// $FF90: per-frame sound service.
void func_FF90();

// $C4BA: common exit of the raster-effect handlers: interrupt off, then as $C4BD;
// $C4BD: Y, X, A and P back, RTI.
void func_C4BA();
void func_C4BD();
