// Sound driver (8 KB bank 22 at $8000): routines and helpers that the driver's own files
// share. One line per routine, in the order they were added.
#pragma once
#include <cstdint>

#include "runtime/bus.h"
#include "runtime/cpu.h"

// The table choice that stands for the jump-table routine at $8023: what that routine
// leaves when it jumps to entry `index` of the table behind its JSR, whose handler lies at
// `handler`: Y = 2 * index + 2, sound_data_ptr = handler, A = its low byte (N, Z from A).
// Call it on the line of the choice with the comment `// layout: 0 bytes`.
inline void sound_table_choice(uint8_t index, uint16_t handler) {
    uint8_t lo = static_cast<uint8_t>(handler);
    nes_write(0xC1, lo);
    nes_write(0xC2, static_cast<uint8_t>(handler >> 8));
    g_cpu.Y = static_cast<uint8_t>(2 * index + 2);
    g_cpu.A = lo;
    g_cpu.N = lo >> 7;
    g_cpu.Z = lo == 0;
}

void func_8006_b11();  // $8006
void func_8012_b11();  // $8012
void func_801F_b11();  // $801F
void func_803A_b11();  // $803A
void func_80D8_b11();  // $80D8
void func_80D8_b11_body(int entry);  // $80D8
void func_80E8_b11();  // $80E8
void func_80EC_b11();  // $80EC
void func_8386_b11();  // $8386
void func_8390_b11();  // $8390
void func_8118_b11();  // $8118
void func_81C8_b11();  // $81C8
void func_81D4_b11();  // $81D4
void func_81F1_b11();  // $81F1
void func_806C_b11();  // $806C
void func_80FE_b11();  // $80FE
void func_8106_b11();  // $8106
void func_8023_b11();  // $8023
