// Room transitions ($E228-$E3B3, $E3C7-$E459), part of func_DBB3_body.
// When the view stands at a screen boundary the camera ends here: the horizontal exit check
// moves the player into the next room of room_table with a 64-frame scroll (and the strip
// redraws around it), the vertical check looks for a linked room above or below and runs
// the 80-frame vertical scroll. The bytes $E3B4-$E3C6 and $E45A-$E466 are never entered.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

// $E228: horizontal exit check at a screen boundary (scroll_x = 0, player at x $E5 or more):
// into the next room when both rooms scroll horizontally and no blocker holds, with the
// strip redraws, 64 scroll frames and the stage 0 palette reload; otherwise on to the
// vertical check $E33C. A, X, Y, tmp_00, tmp_10 clobbered.
SEGMENT(room_exit_segment, 0xE228) {
    switch (at) {
    case 0xE228: goto l_E228;
    case 0xE22D: goto l_E22D;
    case 0xE239: goto l_E239;
    case 0xE23C: goto l_E23C;
    case 0xE249: goto l_E249;
    case 0xE270: goto l_E270;
    case 0xE277: goto l_E277;
    case 0xE28C: goto l_E28C;
    case 0xE29A: goto l_E29A;
    case 0xE2A4: goto l_E2A4;
    case 0xE2D6: goto l_E2D6;
    case 0xE2E8: goto l_E2E8;
    case 0xE2F4: goto l_E2F4;
    case 0xE2F7: goto l_E2F7;
    case 0xE2FD: goto l_E2FD;
    case 0xE308: goto l_E308;
    case 0xE32A: goto l_E32A;
    case 0xE338: goto l_E338;
    case 0xE33B: goto l_E33B;
    case 0xE33C: goto l_E33C;
    case 0xE359: goto l_E359;
    case 0xE372: goto l_E372;
    case 0xE39A: goto l_E39A;
    case 0xE3B3: goto l_E3B3;
    case 0xE310: goto l_E310;
    case 0xE388: goto l_E388;
    default: return segment_miss(at);
    }
l_E228:
    lda_zp(scroll_x);
    if (beq()) goto l_E22D;
    return rts();
l_E22D:
    lda_abs(obj_x);
    cmp_imm(0x10);
    if (bcs()) goto l_E23C;
    lda_imm(0x10);
    sta_abs(obj_x);
l_E239:
    jmp_label();
    goto l_E33C;
l_E23C:
    cmp_imm(0xE5);
    if (bcc_back()) goto l_E239;
    cmp_imm(0xF0);
    if (bcc()) goto l_E249;
    lda_imm(0xF0);
    sta_abs(obj_x);
l_E249:
    // Both rooms scroll horizontally and the next one has no vertical link.
    ldy_zp(room_index);
    lda_absy(room_table);
    and_imm(0x20);
    if (beq_back()) goto l_E239;
    lda_absy(room_table + 1);
    and_imm(0xC0);
    if (bne_back()) goto l_E239;
    lda_absy(room_table + 1);
    and_imm(0x20);
    if (beq_back()) goto l_E239;
    // Blockers: stage 7 at screens $14 and $19 while slot 31 holds type $FB ...
    lda_zp(stage);
    cmp_imm(0x07);
    if (bne()) goto l_E277;
    lda_zp(camera_screen);
    cmp_imm(0x14);
    if (beq()) goto l_E270;
    cmp_imm(0x19);
    if (bne()) goto l_E277;
l_E270:
    lda_abs(obj_type + 31);
    cmp_imm(0xFB);
    if (beq_back()) goto l_E239;
l_E277:
    // ... the third screen of the strip redraw while slot 31 lives or the player is in
    // state $0C or later ...
    lda_zp(camera_screen);
    sec();
    sbc_abs(transition_screens_a);
    cmp_imm(0x02);
    if (bne()) goto l_E28C;
    lda_abs(obj_flags + 31);
    if (bmi_back()) goto l_E239;
    lda_zp(player_state);
    cmp_imm(0x0C);
    if (bcs_back()) goto l_E239;
l_E28C:
    // ... and stage 15 at screen 8 while any of slots 31-16 lives.
    lda_zp(stage);
    cmp_imm(0x0F);
    if (bne()) goto l_E2A4;
    lda_zp(camera_screen);
    cmp_imm(0x08);
    if (bne()) goto l_E2A4;
    ldx_imm(0x1F);
l_E29A:
    lda_absx(obj_flags);
    if (bmi_back()) goto l_E239;
    dex();
    cpx_imm(0x0F);
    if (bne_back()) goto l_E29A;
l_E2A4:
    // Enter the next room at its first screen.
    lda_imm(0x20);
    sta_zp(room_flags);
    lda_absy(room_table + 1);
    and_imm(0x1F);
    sta_zp(room_last_offset);
    lda_imm(0x00);
    sta_zp(room_screen);
    inc_zp(room_index);
    lda_zp(screen_mode);
    pha();
    lda_imm(0x00);
    sta_zp(screen_mode);
    sta_zp(zp_76);
    sta_zp(meter_slots + 2);
    sta_zp(sequence_flag);
    lda_imm(0xE8);
    sta_zp(irq_scanline);
    pla();
    cmp_imm(0x02);
    if (bne()) goto l_E2D6;
    lda_imm(0x42);
    sta_zp(chr_bank_shadow + 1);
    lda_imm(0x09);
    sta_zp(stream_screen);
    if (!jsr(0xE2D3, func_C83D)) return;
l_E2D6:
    // Strip redraw before the scroll, for the first three screens of either table.
    lda_zp(camera_screen);
    sec();
    sbc_abs(transition_screens_a);
    if (bcc()) goto l_E2F7;
    cmp_imm(0x03);
    if (bcs()) goto l_E2E8;
    tax();
    ldy_absx(transition_screens_a + 1);
    if (bcc()) goto l_E2F4;  // always: the compare left the carry clear
l_E2E8:
    lda_zp(camera_screen);
    sec();
    sbc_abs(transition_screens_b);
    if (bcc()) goto l_E2F7;
    tax();
    ldy_absx(transition_screens_b + 1);
l_E2F4:
    if (!jsr(0xE2F4, func_EE31)) return;
l_E2F7:
    // Stage 0 takes background palette 3 of the new room from the stage data.
    lda_zp(stage);
    if (bne()) goto l_E308;
    ldx_imm(0x03);
l_E2FD:
    lda_absx(stage0_room_palette);
    sta_absx(palette_buffer + 0x0C);
    dex();
    if (bpl_back()) goto l_E2FD;
    stx_zp(palette_upload_flag);
l_E308:
    lda_imm(0xE4);
    sta_abs(obj_x);
    if (!jsr(0xE30D, func_E5D1)) return;
l_E310:
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xE314, func_FF6B)) return;
    // Strip redraw after the scroll (camera_screen is one higher now).
    lda_zp(camera_screen);
    sec();
    sbc_abs(transition_screens_a);
    if (bcc()) goto l_E33B;
    cmp_imm(0x05);
    if (bcs()) goto l_E32A;
    tax();
    ldy_absx(transition_screens_a);
    jmp_label();
    goto l_E338;
l_E32A:
    lda_zp(camera_screen);
    sec();
    sbc_abs(transition_screens_b);
    if (bcc()) goto l_E33B;
    if (beq()) goto l_E33B;
    tax();
    ldy_absx(transition_screens_b);
l_E338:
    if (!jsr(0xE338, func_EE44)) return;
l_E33B:
    return rts();

    // $E33C: vertical exit check: down from y $E8 or more (unless above the screen), up
    // from y below 9 in player state 3, into the linked room found by $E3C7, with the
    // 80-frame scroll; horizontal mirroring and the room's graphics again afterwards, and
    // player state 0 when nothing is under the player. A, X, Y, tmp_00, tmp_10 clobbered.
l_E33C:
    lda_abs(obj_y);
    cmp_imm(0xE8);
    if (bcc()) goto l_E359;
    lda_abs(obj_y_screen);
    if (bmi_back()) goto l_E33B;
    lda_imm(0x40);
    sta_zp(tmp_10);
    if (!jsr(0xE34C, func_E3C7)) return;
    if (bcc_back()) goto l_E33B;
    lda_imm(0x40);
    sta_zp(tmp_10);
    lda_imm(0x04);
    if (bne()) goto l_E372;  // always
l_E359:
    cmp_imm(0x09);
    if (bcs()) goto l_E3B3;
    lda_zp(player_state);
    cmp_imm(0x03);
    if (bne()) goto l_E3B3;
    lda_imm(0x80);
    sta_zp(tmp_10);
    if (!jsr(0xE367, func_E3C7)) return;
    if (bcc_back()) goto l_E33B;
    lda_imm(0x80);
    sta_zp(tmp_10);
    lda_imm(0x08);
l_E372:
    sta_zp(stream_dir);
    lda_imm(0x00);
    sta_abs(obj_y_screen);
    sta_abs(obj_y_sub);
    sta_zp(screen_mode);
    lda_imm(0xE8);
    sta_zp(irq_scanline);
    if (!jsr(0xE382, func_EB6D)) return;
    if (!jsr(0xE385, func_E614)) return;
l_E388:
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0xE38C, func_FF6B)) return;
    ldy_zp(room_index);
    lda_absy(room_table);
    and_imm(0x20);
    if (beq()) goto l_E39A;
    sta_zp(room_flags);
l_E39A:
    lda_imm(0x01);
    sta_abs(MMC3_MIRRORING);
    lda_imm(0x2A);
    sta_zp(menu_nt_hi);
    if (!jsr(0xE3A3, func_C83D)) return;
    ldx_imm(0x00);
    ldy_imm(0x04);
    if (!jsr(0xE3AA, func_E9E3)) return;
    lda_zp(tmp_10);
    if (bne()) goto l_E3B3;
    sta_zp(player_state);
l_E3B3:
    return rts();
}

// $E3C7: room search in direction tmp_10 ($40 down, $80 up) from the first or last screen
// of the room. Found: the room entered (room_flags, scroll_dir, room_index,
// room_last_offset, room_screen, stream_screen, camera_screen, the player's screen),
// vertical mirroring, menu_nt_hi = $26, carry set. None: carry clear. A, X, Y, tmp_00
// clobbered.
SEGMENT(room_search_segment, 0xE3C7) {
    switch (at) {
    case 0xE3C7: goto l_E3C7;
    case 0xE3D1: goto l_E3D1;
    case 0xE3E5: goto l_E3E5;
    case 0xE3EF: goto l_E3EF;
    case 0xE403: goto l_E403;
    case 0xE405: goto l_E405;
    case 0xE414: goto l_E414;
    case 0xE41E: goto l_E41E;
    case 0xE420: goto l_E420;
    case 0xE425: goto l_E425;
    case 0xE42F: goto l_E42F;
    case 0xE444: goto l_E444;
    default: return segment_miss(at);
    }
l_E3C7:
    lda_zp(room_screen);
    if (beq()) goto l_E3D1;
    cmp_zp(room_last_offset);
    if (beq()) goto l_E3D1;
    clc();
    return rts();
l_E3D1:
    lda_zp(camera_screen);
    sta_zp(tmp_00);
    ldy_zp(room_index);
    // A room with a vertical link goes forward when its link is the direction asked.
    lda_zp(room_flags);
    and_imm(0xC0);
    if (beq()) goto l_E3E5;
    lda_zp(room_flags);
    cmp_zp(tmp_10);
    if (beq()) goto l_E405;
    if (bne()) goto l_E414;  // always
l_E3E5:
    // A longer room: backward from its first screen, forward from its last.
    lda_zp(room_last_offset);
    if (beq()) goto l_E3EF;
    lda_zp(room_screen);
    if (beq()) goto l_E414;
    if (bne()) goto l_E405;  // always
l_E3EF:
    // A one-screen room: the next room's link, else the previous room's link reversed.
    lda_absy(room_table + 1);
    and_imm(0xC0);
    cmp_zp(tmp_10);
    if (beq()) goto l_E405;
    lda_absy(room_table - 1);
    and_imm(0xC0);
    eor_imm(0xC0);
    cmp_zp(tmp_10);
    if (beq()) goto l_E414;
l_E403:
    clc();
    return rts();
l_E405:
    iny();
    lda_absy(room_table);
    and_imm(0xC0);
    cmp_zp(tmp_10);
    if (bne_back()) goto l_E403;
    inc_zp(tmp_00);
    jmp_label();
    goto l_E425;
l_E414:
    lda_absy(room_table);
    and_imm(0xC0);
    if (beq()) goto l_E41E;
    dey();
    if (bpl()) goto l_E420;
l_E41E:
    clc();
    return rts();
l_E420:
    dec_zp(tmp_00);
    lda_absy(room_table);
l_E425:
    sta_zp(room_flags);
    ldx_imm(0x01);
    cpy_zp(room_index);
    if (bcs()) goto l_E42F;
    ldx_imm(0x02);
l_E42F:
    stx_zp(scroll_dir);
    sty_zp(room_index);
    lda_absy(room_table);
    and_imm(0x1F);
    sta_zp(room_last_offset);
    lda_zp(tmp_00);
    cmp_zp(camera_screen);
    lda_imm(0x00);
    if (bcs()) goto l_E444;
    lda_zp(room_last_offset);
l_E444:
    sta_zp(room_screen);
    lda_zp(tmp_00);
    sta_zp(stream_screen);
    sta_zp(camera_screen);
    sta_abs(obj_x_screen);
    lda_imm(0x00);
    sta_abs(MMC3_MIRRORING);
    lda_imm(0x26);
    sta_zp(menu_nt_hi);
    sec();
    return rts();
}

ENTRY(func_E228, func_DBB3_body, 5);
ENTRY(func_E22D, func_DBB3_body, 74);
ENTRY(func_E239, func_DBB3_body, 75);
ENTRY(func_E23C, func_DBB3_body, 76);
ENTRY(func_E249, func_DBB3_body, 77);
ENTRY(func_E270, func_DBB3_body, 78);
ENTRY(func_E277, func_DBB3_body, 79);
ENTRY(func_E28C, func_DBB3_body, 82);
ENTRY(func_E29A, func_DBB3_body, 84);
ENTRY(func_E2A4, func_DBB3_body, 85);
ENTRY(func_E2D6, func_DBB3_body, 86);
ENTRY(func_E2E8, func_DBB3_body, 87);
ENTRY(func_E2F4, func_DBB3_body, 300);  // from the first strip redraw to the camera's end
ENTRY(func_E2F7, func_DBB3_body, 88);
ENTRY(func_E2FD, func_DBB3_body, 89);
ENTRY(func_E308, func_DBB3_body, 90);
ENTRY(func_E32A, func_DBB3_body, 91);
ENTRY(func_E338, func_DBB3_body, 301);  // the second strip redraw and the camera's RTS
ENTRY(func_E33B, func_DBB3_body, 302);  // the camera's RTS
ENTRY(func_E33C, func_DBB3_body, 303);
ENTRY(func_E359, func_DBB3_body, 92);
ENTRY(func_E372, func_DBB3_body, 93);
ENTRY(func_E39A, func_DBB3_body, 94);
ENTRY(func_E3B3, func_DBB3_body, 95);
ENTRY(func_E3C7, func_DBB3_body, 304);
ENTRY(func_E3D1, func_DBB3_body, 96);
ENTRY(func_E3E5, func_DBB3_body, 97);
ENTRY(func_E3EF, func_DBB3_body, 98);
ENTRY(func_E403, func_DBB3_body, 99);
ENTRY(func_E405, func_DBB3_body, 100);
ENTRY(func_E414, func_DBB3_body, 101);
ENTRY(func_E41E, func_DBB3_body, 102);
ENTRY(func_E420, func_DBB3_body, 305);  // the backward step from its decrement
ENTRY(func_E425, func_DBB3_body, 103);
ENTRY(func_E42F, func_DBB3_body, 104);
ENTRY(func_E444, func_DBB3_body, 105);
