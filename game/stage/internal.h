// Stage-engine routines and tables shared between the stage folder's own files (and their
// tests): the game flow's entries, the restart and the energy fill, the ROM tables they read.
#pragma once
#include <cstdint>

#include "game/stage/stage.h"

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

// ---- func_DBB3_body: the fixed-bank code $DBB3-$EC11 in segments -------------------------
// (fixed_code.cpp keeps the body's label table and the table of segments.)
// Segments, each in the file of its topic (first address in the name's comment).
void stage_clear_head_segment(uint16_t at);  // $DBB3

// ---- stage hooks and palette cycler: ROM tables of 8 KB bank 9, at its run addresses ($8000)
constexpr uint16_t tile_anim_metatiles = 0x8105;      // metatile ids, 12 per animation step
constexpr uint16_t tile_anim_step_base = 0x8135;      // per step 0-3: first metatile list index
constexpr uint16_t tile_anim_group_base = 0x8139;     // per group 0-3: offset within the step
constexpr uint16_t tile_anim_buffer_offset = 0x813D;  // per group 0-3: buffer offset of its tiles
constexpr uint16_t tile_anim_addr_hi = 0x8141;        // per record 0-5: PPU address high byte
constexpr uint16_t tile_anim_addr_lo = 0x8147;        // per record 0-5: PPU address low byte
constexpr uint16_t tile_anim_object_y = 0x814D;       // 4 x step + 0-3: y of the moved objects
constexpr uint16_t burst_block_index = 0x81B2;        // per burst step 0-7: block of layout $1E
constexpr uint16_t burst_object_y = 0x81BA;           // per burst step 0-7: debris y
constexpr uint16_t burst_object_x = 0x81C2;           // per burst step 0-7: debris x
constexpr uint16_t bg_change_base = 0x8271;           // per stage: first list index
constexpr uint16_t bg_change_block = 0x8279;          // per list index: block id, $FF ends
constexpr uint16_t bg_change_block_index = 0x828F;    // per list index: where the block goes
constexpr uint16_t bg_change_object_y = 0x82A5;       // per list index: debris y
constexpr uint16_t bg_change_object_x = 0x82BB;       // per list index: debris x
constexpr uint16_t hook_spawn_x_limit = 0x83E6;       // k 0-3: x pixel of a position limit
constexpr uint16_t hook_spawn_screen_limit = 0x83EA;  // k 0-3: x screen of a position limit
constexpr uint16_t hook_spawn_passes = 0x83EE;        // per phase 0-4: groups in one pass
constexpr uint16_t hook_spawn_start = 0x83F3;         // per phase 0-4: first list index
constexpr uint16_t hook_spawn_x = 0x83F8;             // group head (count - 1) or object x
constexpr uint16_t hook_spawn_screen = 0x8430;        // object x screen
constexpr uint16_t hook_spawn_y = 0x8468;             // object y
constexpr uint16_t hook_object_x = 0x8500;            // type-$EB row, object 0-7: x
constexpr uint16_t hook_object_y = 0x8508;            // type-$EB row, object 0-7: y
constexpr uint16_t hook_object_hp = 0x8510;           // type-$EB row, object 0-7: obj_hp
constexpr uint16_t palette_cycle_colours = 0x858E;    // 3 colour bytes per colour set
constexpr uint16_t palette_cycle_descriptors = 0x8600; // per descriptor id: offset d
constexpr uint16_t palette_cycle_descriptor = 0x860E;  // descriptor d: L, H, p, colour sets
// Stage data read by the background change on stage 2: palette record 3, cycle bytes after it.
constexpr uint16_t stage_palette_record_3 = 0xAABE;

// The stage hooks' routines that the tests and the hooks call by name (8 KB bank 9).
void func_A0ED_b4();  // y of objects X..X+3 from the tile animation's step
void func_A15D_b4();  // block burst step
void func_A53F_b4();  // palette cycle entry X: one frame

// ---- camera and column streaming (segments of func_DBB3_body and their named entries) ----
void camera_segment(uint16_t at);             // $E16A-$E226
void column_streaming_segment(uint16_t at);   // $E467-$E5C2
// $E467: the streaming step: queue the column a horizontal scroll uncovered (tmp_10 = 1 / 2).
void func_E467();
// $E4AF: the streaming step's scroll measure, on into the column queue.
void func_E4AF();

// Metatile strip redraw, the far calls (Y = table entry; 16 frames): $EE31 the first
// variant, up the screen; $EE44 the second, down.
void func_EE31();
void func_EE44();

// ---- room transitions, vertical scroll and row streaming ----------------------------------
// Stage data: the strip-redraw screens of the horizontal transitions (byte 0 the first
// screen, then one redraw entry per screen) and stage 0's new background palette 3.
constexpr uint16_t transition_screens_a = 0xAA30;
constexpr uint16_t transition_screens_b = 0xAA38;
constexpr uint16_t stage0_room_palette = 0xAAA2;     // bytes 12-15 of palette record 1
// Fixed-bank tables of the row streaming; d = direction (0 up, 1 down), r = tile row AND 3.
constexpr uint16_t row_stream_new_attr_mask = 0xE7D1;  // [r] half of the new block's byte
constexpr uint16_t row_stream_old_attr_mask = 0xE7D5;  // [r] half of the shadow kept
constexpr uint16_t row_stream_tile_offset = 0xE7D9;    // [r] tile_block_buffer row queued
constexpr uint16_t row_stream_saved_offset = 0xE7DD;   // [r] tile_block_buffer row saved
constexpr uint16_t row_stream_row_offset = 0xE7E1;     // [r] low address bits of the row
constexpr uint16_t row_stream_decode_parity = 0xE7E5;  // [d] row parity that decodes
constexpr uint16_t row_stream_wrap_row = 0xE7E7;       // [d] row after leaving 0-29
constexpr uint16_t row_stream_step = 0xE7E9;           // [d] row step
constexpr uint16_t row_stream_first_row = 0xE7EB;      // [d] stream_column seed
constexpr uint16_t row_stream_decode_end = 0xE7ED;     // [d] terminator offset after a decode
constexpr uint16_t row_stream_saved_end = 0xE7EF;      // [d] terminator offset, saved row
constexpr uint16_t block_row_addr_lo = 0xE8A1;         // [k] low byte of $2000 + 128k
constexpr uint16_t block_row_addr_hi = 0xE8A9;         // [k] high byte of $2000 + 128k
// The second tile row of a decoded pair, kept after the update list for the next crossing.
constexpr uint16_t row_saved_tiles = 0x07AF;           // $07AF-$07CE

void room_exit_segment(uint16_t at);          // $E228-$E3B3
void room_search_segment(uint16_t at);        // $E3C7-$E459
void transition_scroll_segment(uint16_t at);  // $E5D1-$E68E
void row_streaming_segment(uint16_t at);      // $E698-$E7C5
// $E228: horizontal exit check (the camera's end when the view did not scroll).
void func_E228();
// $E33C: vertical exit check; $E3C7: room search in direction tmp_10 ($40 / $80).
void func_E33C();
void func_E3C7();
// $E5D1: horizontal transition scroll, 64 frames.
void func_E5D1();
// $E614: vertical transition scroll, 80 frames (stream_dir 4 down, 8 up).
void func_E614();
// $E698: row streaming step of the vertical scroll.
void func_E698();

// ---- stage entry and scripted sequences (fixed-bank tables, one byte per entry point) ----
constexpr uint16_t entry_point_screen = 0xDE5E;       // stage screen of the entry point
constexpr uint16_t entry_point_x = 0xDE72;            // player x pixel
constexpr uint16_t entry_point_y = 0xDE86;            // player y pixel
constexpr uint16_t entry_point_spawn_index = 0xDE9A;  // enemy placement cursor
constexpr uint16_t entry_point_sprite_set = 0xDEAE;   // sprite set number
constexpr uint16_t entry_point_bits = 0xDEBF;         // bits ORed into entry_point_flags
constexpr uint16_t spawn_bit_masks = 0xDEC2;          // one-bit masks (stage-cleared bits)
void stage_clear_rise_segment(uint16_t at);    // $DC0F-$DC79
void scroll_in_segment(uint16_t at);           // $DD14-$DDA5
void stage_entry_segment(uint16_t at);         // $DDCC-$DE51
void weapon_energy_segment(uint16_t at);       // $DECE-$DF1A
void final_rise_segment(uint16_t at);          // $DF45-$DF8A
void scripted_sequences_segment(uint16_t at);  // $DFAC-$E165
// $DD83: the scroll-in followers (slots 28-31) from Y down to 0.
void func_DD83();
// $DFC5: the walk-and-meet sequence from its x $50 test.
void func_DFC5();
// $E7F4: block decode from the block pointer tmp_00/tmp_01 (no bank change).
void func_E7F4();
// $E88D: block pointer of block id A (tmp_01 = 0 on the way in).
void func_E88D();
// $E834: blank-metatile check of the block decode.
void func_E834();
// $EF68: queue the attribute table of name table tmp_10 from attribute_shadow.
void func_EF68();
void block_decode_segment(uint16_t at);  // $E7F1-$E89C
void screen_pointer_segment(uint16_t at);  // $E8B1-$E8C7
