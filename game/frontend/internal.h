// Front-end routines that the front end's own files call by name.
#pragma once
#include <cstdint>


// Weapon sub-screen window (8 KB bank 2 at $A000, prg_r7 = 2; names carry address - $2000).
void func_818E_b1();  // $A18E: open the window (15 frames from line $E8), return when open
void func_8251_b1();  // $A251: fill labels, meters and counters of opening step menu_split
void func_82EA_b1();  // $A2EA: one sub-screen frame (raster latch, sprites, wait, frame_counter + 1)
void func_830C_b1();  // $A30C: window sprites into oam_buffer
void func_850D_b1();  // $A50D: redraw one meter: X = weapon, menu_cursor = position
void func_80E6_b1();  // $A0E6: close the window, pull the sprite banks, load the weapon; returns to the entry's caller

// 8 KB bank 3 ($A000 window, prg_r7 = 3): the shared body and the segments of its code
// (game/frontend/bank3_code.cpp lists their labels and address ranges).
void func_A020_b1_body(int entry);         // bank 3 code entered at the label of a selector
void password_check_segment(uint16_t at);  // $A765-$A9B0: password check and display

// Used by the after-stage, phase and game-over screens (8 KB bank 24 unless _b1).
void func_9936_b12();  // $9936: front-end state clear; A = 0
void func_939E_b12();  // $939E: queue PPU record list X of bank 3 into name table tmp_10
void func_93E9_b12();  // $93E9: two-item cursor on the upper item
void func_93FE_b12();  // $93FE: move the two-item cursor with Up/Down
void func_9212_b12();  // $9212: screen 4, slide and the stage-select grid
void func_9ABC_b12();  // $9ABC: drop a return address, set up the final stage (never returns)
void func_A8DD_b1();  // $A8DD: mark the password grid of the current game state
void func_A879_b1();  // $A879: final exit to the after-stage transition (drops a return address)
void func_995C_b12();  // $995C: grid phase decorations and erased portraits
void func_99FA_b12();  // $99FA: grid portrait sprites
void func_970B_b12();  // $970B: frame templates from position Y, X frames apart
void func_9762_b12();  // $9762: corner pictures, X frames apart
void func_97EC_b12();  // $97EC: centre picture
void func_9A87_b12();  // $9A87: final-phase centre sprites; Y kept
void func_9258_b12();  // $9258: stage-select grid loop at cursor tmp_12 + tmp_13
void func_9581_b12();  // $9581: phase logic after a cleared stage (never returns here)

// 8 KB bank 24 at $8000 (prg_r6 = $18): entry targets and shared services.
void func_9410_b12();  // $9410: stage-clear screen, then the phase logic
void func_985D_b12();  // $985D: game-over screen
void func_9ABE_b12();  // $9ABE: set up the final stage, on to the start of a life; never returns
void func_938B_b12();  // $938B: sprite set A from 8 KB bank 1, back with prg_r7 = 3
void entrance_segment(uint16_t at);  // $A000-$A138: scripted entrance (segment of func_A020_b1_body)
void func_A000_b1();  // $A000: scripted entrance, Y = entry index (prg_r7 = 3)
void func_99DC_b12();  // $99DC: grid phase decorations (frame templates, corner pictures)

// Weapon menu (8 KB bank 2 at $A000, prg_r7 = 2; names carry address - $2000).
void func_8398_b1();  // $A398: cursor movement with auto-repeat, then the label redraw
void func_8477_b1();  // $A477: label redraw; pulls the cursor $A398 pushed and returns from its call
void password_entry_segment(uint16_t at);  // $A593-$A6F6: password entry screen (segment of func_A020_b1_body)
void func_A593_b1();  // $A593: password entry screen (prg_r7 = 3); never returns
void func_A681_b1();  // $A681: password cursor sprites at position tmp_10 + tmp_11
void func_A6AF_b1();  // $A6AF: move the password grid cursor by joy1_pressed
void func_A765_b1();  // $A765: password check of password_grid (never returns)
void func_9681_b12();  // $9681: grid cursor on the centre, then the grid loop
void func_968C_b12();  // $968C: password display, then $9212 on A or Start
void func_954A_b12();  // $954A: reveal background palette Y + 4 from palette Y in 4 steps
void func_A88E_b1();  // $A88E: weapons and lives from password_grid; Y kept
void func_A985_b1();  // $A985: mark password cell $A9B1[Y] with kind tmp_13; Y kept
void func_A988_b1();  // $A988: mark password cell A with kind tmp_13; Y kept
void func_9300_b12();  // $9300: confirm the grid position under the cursor
void func_9155_b12();  // $9155: slide by tmp_10 in direction tmp_11, then the grid or the second menu
