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
void func_82DE_b11_body(int entry);  // $82DE
void note_start_segment(uint16_t at);  // $85A3-$8659
void instrument_pointer_segment(uint16_t at);  // $8684-$86A0
void func_85A3_b11();  // $85A3
void func_85AE_b11();  // $85AE
void func_85DE_b11();  // $85DE
void func_8636_b11();  // $8636
void func_8644_b11();  // $8644
void func_8684_b11();  // $8684
void voice_output_segment(uint16_t at);  // $86BA-$8914
void func_86BA_b11();  // $86BA
void func_86D1_b11();  // $86D1
void func_86E6_b11();  // $86E6
void func_8702_b11();  // $8702
void func_871A_b11();  // $871A
void func_8720_b11();  // $8720
void func_8914_b11();  // $8914
void func_88A0_b11();  // $88A0
void effect_voice_segment(uint16_t at);  // $82DE-$8385
void music_voice_segment(uint16_t at);  // $8393-$85A2
void voice_setting_segment(uint16_t at);  // $865A-$8683
void voice_pitch_setting_segment(uint16_t at);  // $86A1-$86B9
void func_8252_b11();  // $8252
void func_82DE_b11();  // $82DE
void func_8326_b11();  // $8326
void func_8393_b11();  // $8393
void func_8497_b11();  // $8497
void func_8592_b11();  // $8592
void func_865A_b11();  // $865A
void func_866F_b11();  // $866F
void func_86A1_b11();  // $86A1
void func_86A7_b11();  // $86A7
void func_86AD_b11();  // $86AD
