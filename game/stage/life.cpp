// Restart from a checkpoint and the energy fill ($CC18-$CCF7).
// Restart of a stage after a lost life, from the last checkpoint the player has reached,
// and the energy fill helper that sits beside it.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "runtime/kit.h"

namespace {
}  // namespace

// $CC18: restart from the last checkpoint screen the player reached. Progress through the
// stage (furthest screen, used-up placements) and the lives are kept; with no checkpoint
// reached it is the stage set-up from its second step.
BODY(func_CC18_body) {
    switch (entry) {
    case 1: goto l_CCB9;
    case 2: goto l_CC33;
    case 3: goto l_CCCC;
    case 4: goto l_CCBD;
    case 5: goto l_CC8E;
    case 6: goto l_CC80;
    case 7: goto l_CCBF;
    case 8: goto l_CCCA;
    case 9: goto l_CCB3;
    case 10: goto l_CC45;
    case 11: goto l_CC51;
    case 12: goto l_CC56;
    case 13: goto l_CC7C;
    case 14: goto l_CC82;
    case 15: goto l_CCCB;
    case 16: goto l_CC1F;
    case 17: goto l_CCA9;
    case 18: goto l_CCA5;
    case 19: goto l_CC84;
    case 20: goto l_CCC2;
    case 21: goto l_CC2C;
    case 22: goto l_CC43;
    case 23: goto l_CC47;
    case 24: goto l_CC99;
    case 0xCC36: goto l_CC36;
    case 0xCC40: goto l_CC40;
    case 0xCCCA: goto l_CCCA;
    case 0xCCDA: goto l_CCDA;
    case 0xCCDD: goto l_CCDD;
    default: break;
    }
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xCC1C, func_FF6B)) return;
l_CC1F:
    ldy_imm(0x00);
l_CC21:
    lda_zp(furthest_screen);
    cmp_absy(checkpoint_screens);
    if (bcc()) goto l_CC2B;
    iny();
    if (bne_back()) goto l_CC21;
l_CC2B:
    dey();
l_CC2C:
    if (bpl()) goto l_CC31;
    return jmp(func_C909);
l_CC31:
    tya();
    pha();
l_CC33:
    if (!jsr(0xCC33, func_C752)) return;
l_CC36:
    lda_imm(0x04);
    sta_zp(oam_index);
    if (!jsr(0xCC3A, func_C5E9)) return;
    jsr_task(0xCC3D, func_FF21);
l_CC40:
    if (!jsr(0xCC40, func_C628)) return;
l_CC43:
    lda_imm(0x00);
l_CC45:
    sta_zp(screen_mode);
l_CC47:
    sta_zp(scroll_nt);
    sta_zp(zp_71);
    sta_zp(zp_72);
    sta_zp(scroll_x);
    sta_zp(scroll_y);
l_CC51:
    sta_zp(prev_scroll_x);
    sta_abs(obj_y_screen);
l_CC56:
    sta_zp(meter_slots);
    sta_zp(meter_slots + 1);
    sta_zp(meter_slots + 2);
    sta_zp(sequence_flag);
    sta_zp(weapon);
    sta_zp(menu_page);
    sta_zp(menu_cursor);
    pla();
    tay();
    lda_absy(checkpoint_screens);
    sta_zp(stream_screen);
    sta_zp(camera_screen);
    sta_abs(obj_x_screen);
    lda_absy(checkpoint_spawn_index);
    sta_zp(spawn_index_right);
    sta_zp(spawn_index_left);
    ldx_absy(checkpoint_rooms);
    stx_zp(room_index);
    // The checkpoint's room: a horizontal room keeps only its scroll bit, any other its
    // vertical links; mirroring and the menu's hidden area follow the scroll axis.
l_CC7C:
    lda_absx(room_table);
    pha();
l_CC80:
    sta_zp(tmp_00);
l_CC82:
    and_imm(0x20);
l_CC84:
    sta_zp(room_flags);
    if (bne()) goto l_CC8E;
    lda_zp(tmp_00);
    and_imm(0xC0);
    sta_zp(room_flags);
l_CC8E:
    ldx_imm(0x01);
    ldy_imm(0x2A);
    and_imm(0x20);
    if (bne()) goto l_CC99;
    dex();
    ldy_imm(0x26);
l_CC99:
    stx_abs(MMC3_MIRRORING);
    sty_zp(menu_nt_hi);
    pla();
    and_imm(0x1F);
    sta_zp(room_last_offset);
    lda_imm(0x00);
l_CCA5:
    sta_zp(room_screen);
    ldy_zp(stage);
l_CCA9:
    lda_absy(stage_music_table);
    if (!jsr(0xCCAC, func_F898)) return;
    lda_imm(0x01);
    sta_zp(game_mode);
l_CCB3:
    sta_zp(stream_dir);
    sta_zp(scroll_dir);
    dec_zp(stream_screen);
l_CCB9:
    lda_imm(0x1F);
    sta_zp(stream_column);
    // 33 columns, one a frame, the count on the stack: the whole checkpoint screen and
    // column 0 of the next.
l_CCBD:
    lda_imm(0x21);
l_CCBF:
    pha();
    lda_imm(0x01);
l_CCC2:
    sta_zp(tmp_10);
    if (!jsr(0xCCC4, func_E4F1)) return;
    jsr_task(0xCCC7, func_FF21);
l_CCCA:
    pla();
l_CCCB:
    sec();
l_CCCC:
    sbc_imm(0x01);
    if (bne_back()) goto l_CCBF;
    if (!jsr(0xCCD0, func_C816)) return;
    lda_imm(0x00);
    sta_zp(palette_upload_flag);
    jsr_task(0xCCD7, func_FF21);
l_CCDA:
    if (!jsr(0xCCDA, func_C74C)) return;
l_CCDD:
    lda_imm(0x80);
    sta_abs(obj_x);
    return jmp(func_C9B3);
}
ENTRY(func_CC18, func_CC18_body, 0);
ENTRY(func_CCB9, func_CC18_body, 1);
ENTRY(func_CC33, func_CC18_body, 2);
ENTRY(func_CCCC, func_CC18_body, 3);
ENTRY(func_CCBD, func_CC18_body, 4);
ENTRY(func_CC8E, func_CC18_body, 5);
ENTRY(func_CC80, func_CC18_body, 6);
ENTRY(func_CCBF, func_CC18_body, 7);
ENTRY(func_CCCA, func_CC18_body, 8);
ENTRY(func_CCB3, func_CC18_body, 9);
ENTRY(func_CC45, func_CC18_body, 10);
ENTRY(func_CC51, func_CC18_body, 11);
ENTRY(func_CC56, func_CC18_body, 12);
ENTRY(func_CC7C, func_CC18_body, 13);
ENTRY(func_CC82, func_CC18_body, 14);
ENTRY(func_CCCB, func_CC18_body, 15);
ENTRY(func_CC1F, func_CC18_body, 16);
ENTRY(func_CCA9, func_CC18_body, 17);
ENTRY(func_CCA5, func_CC18_body, 18);
ENTRY(func_CC84, func_CC18_body, 19);
ENTRY(func_CCC2, func_CC18_body, 20);
ENTRY(func_CC2C, func_CC18_body, 21);
ENTRY(func_CC43, func_CC18_body, 22);
ENTRY(func_CC47, func_CC18_body, 23);
ENTRY(func_CC99, func_CC18_body, 24);
RESUME(func_CC18_body, 0xCC36);
RESUME(func_CC18_body, 0xCC40);
RESUME(func_CC18_body, 0xCCCA);
RESUME(func_CC18_body, 0xCCDA);
RESUME(func_CC18_body, 0xCCDD);


// $CCEF: weapon_energy[Y] down to [0] := $9C (full); $CCF1 stores the caller's A instead.
// Returns with Y = $FF.
ROUTINE(func_CCEF) {
    lda_imm(0x9C);
l_CCF1:
    sta_absy(weapon_energy);
    dey();
    if (bpl_back()) goto l_CCF1;
    return rts();
}
BODY(func_CCF1_body) {
    (void)entry;
l_CCF1:
    sta_absy(weapon_energy);
    dey();
    if (bpl_back()) goto l_CCF1;
    return rts();
}
ENTRY(func_CCF1, func_CCF1_body, 0);
ROUTINE(func_CCF7) {
    return rts();
}
