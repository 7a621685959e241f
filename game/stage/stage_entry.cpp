// Stage entry at an entry point ($DDCC-$DE51, code of func_DBB3_body): the player is placed at
// the stage's entry point, the entry screen is streamed in one column a frame and the picture
// fades in. The entry-point tables follow at $DE5E.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

// $DDCC: reset the objects, place the player at entry point `entry_point` (its screen becomes
// camera, room and streaming screen; room_flags $20), load the entry's sprite set, queue the
// 33 columns of the entry screen and the next one (one a frame), fade in and hand the player
// over to state $12 with animation $13. 35 + 16 frames; returns A = $12, X = 0, prg_r7 = 1.
SEGMENT(stage_entry_segment, 0xDDCC) {
    switch (at) {
    case 0xDDCC: goto l_DDCC;
    case 0xDE03: goto l_DE03;
    case 0xDE05: goto l_DE05;
    case 0xDE10: goto l_DE10;
    case 0xDE16: goto l_DE16;
    case 0xDE1A: goto l_DE1A;
    case 0xDE1E: goto l_DE1E;
    case 0xDDD2: goto l_DDD2;
    case 0xDE29: goto l_DE29;
    case 0xDE43: goto l_DE43;
    case 0xDE46: goto l_DE46;
    default: return segment_miss(at);
    }
l_DDCC:
    if (!jsr(0xDDCC, func_C5E9)) return;
    jsr_task(0xDDCF, func_FF21);
l_DDD2:
    if (!jsr(0xDDD2, func_C628)) return;
    lda_imm(0x01);
    sta_zp(prg_r7);
    if (!jsr(0xDDD9, func_FF6B)) return;
    ldy_zp(entry_point);
    if (bne()) goto l_DDE2;
    sty_zp(entry_point_flags);  // entry point 0 starts with no entry-point bits
l_DDE2:
    // The entry screen is the camera's, the player's, the room's and the streaming screen.
    lda_absy(entry_point_screen);
    sta_zp(camera_screen);
    sta_abs(obj_x_screen);
    sta_zp(room_index);
    sta_zp(stream_screen);
    lda_imm(0x20);
    sta_zp(room_flags);
    lda_absy(entry_point_x);
    sta_abs(obj_x);
    lda_absy(entry_point_y);
    sta_abs(obj_y);
    lda_absy(entry_point_spawn_index);
    sta_zp(spawn_index_right);
l_DE03:
    sta_zp(spawn_index_left);
l_DE05:
    lda_absy(entry_point_sprite_set);
    if (!jsr_addr(0xDE08, 0xA000)) return;  // sprite set loader, 8 KB bank 1; reaches: func_A000_b0
    if (!jsr(0xDE0B, func_FF3C)) return;
    lda_imm(0x01);
l_DE10:
    sta_zp(game_mode);
    sta_zp(stream_dir);
    sta_zp(scroll_dir);
l_DE16:
    // One column before column 0 of the entry screen: the first call streams column 0.
    dec_zp(stream_screen);
    lda_imm(0x1F);
l_DE1A:
    sta_zp(stream_column);
    lda_imm(0x21);
l_DE1E:
    // 33 columns rightward, one a frame; the count waits on the stack across the calls.
    pha();
    lda_imm(0x01);
    sta_zp(tmp_10);
    if (!jsr(0xDE23, func_E4F1)) return;
    jsr_task(0xDE26, func_FF21);
l_DE29:
    pla();
    sec();
    sbc_imm(0x01);
    if (bne_back()) goto l_DE1E;
    sta_zp(room_last_offset);
    sta_zp(room_screen);
    sta_zp(sequence_flag);
    lda_zp(camera_screen);
    cmp_imm(0x08);
    if (bne()) goto l_DE40;
    lda_imm(0x0A);
    if (!jsr(0xDE3D, func_F898)) return;
l_DE40:
    jsr_task(0xDE40, func_FF21);
l_DE43:
    if (!jsr(0xDE43, func_C74C)) return;
l_DE46:
    ldx_imm(0x00);
    lda_imm(0x13);
    if (!jsr(0xDE4A, func_F835)) return;
    lda_imm(0x12);
    sta_zp(player_state);
    return rts();
}
ENTRY(func_DDCC, func_DBB3_body, 241);
ENTRY(func_DE03, func_DBB3_body, 140);
ENTRY(func_DE05, func_DBB3_body, 225);
ENTRY(func_DE10, func_DBB3_body, 125);
ENTRY(func_DE16, func_DBB3_body, 178);
ENTRY(func_DE1A, func_DBB3_body, 255);
ENTRY(func_DE1E, func_DBB3_body, 190);
