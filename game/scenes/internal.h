// Declarations the scene files share (append-only, one line each).
#pragma once
#include <cstdint>

// Bank 11 flight screen: its frame code is held in segments of func_A006_b5_body, whose entries
// $8252, $838B, $8393 and $8422 lie inside it; func_A23D_b5, func_A2E2_b5 and func_A3EA_b5 enter
// the same segments at their own addresses (all in game/scenes/flight_frames.cpp).
void flight_climb_segment(uint16_t at);      // $823D-$82E1: climb frame, departure set-up ($823D, $8252)
void flight_departure_segment(uint16_t at);  // $82E2-$83A7: departure frame, state 0 ($82E2, $838B, $8393)
void flight_row_segment(uint16_t at);        // $83EA-$8438: row frame, frame end ($83EA, $8422)
void func_A006_b5_body(int entry);           // $8006: the teleport-out scene and its labels (bank 11)
void message_setup_segment(uint16_t at);     // $8006-$80CA: message screen set-up ($8006)
void flight_setup_segment(uint16_t at);      // $81B4-$823C: flight screen set-up ($81B4, $81DD)

// Final sequence (8 KB bank 12 at $8000).
void func_85F3_b6();  // $85F3: copy record list X into the PPU update buffer, tmp_10 ORed into the address highs
void func_80F6_b6();  // $80F6: top of the opening's frame loop
void func_81AA_b6();  // $81AA: the opening's colour step and end of frame
void func_81E1_b6();  // $81E1: the gallery; never returns
void func_82B6_b6();  // $82B6: top of the gallery's frame loop
void func_8354_b6();  // $8354: the gallery's end of frame
void func_85BD_b6();  // $85BD: one strip step of the gallery's scroll
void func_836D_b6();  // $836D: the closing scenes; never return
