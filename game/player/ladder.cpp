// Ladders ($D47E-$D5B9): the grab test the vertical motion runs after its fall step, and
// player_state 3, climbing at 1.30 px/frame on the centre of the ladder's 16-px column,
// shooting to either side, released with A, left at the bottom and climbed out at the top.
// Ladder terrain is type $20, the ladder top (a floor for the player) $40. Slot 0, X = 0.
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_D5AD();
void func_D5B4();

// $D47E: grab test (on the visible screen only): Up grabs a ladder at column set 4's points
// 2 or 1; Down grabs from above on a ladder top ($40 at point 1 of the last floor probe) or
// else as Up. A grab: player_state 3, climb speed, shoot_timer 0, carry clear; no grab:
// carry as it came. $D4EB: the per-frame handler of player_state 3.
BODY(func_D47E_body) {
    switch (entry) {
    case 1: goto l_D483;
    case 2: goto l_D485;
    case 3: goto l_D49F;
    case 4: goto l_D4A3;
    case 5: goto l_D4A8;
    case 6: goto l_D4AA;
    case 7: goto l_D4AD;
    case 8: goto l_D4C8;
    case 9: goto l_D4CA;
    case 10: goto l_D4CE;
    case 11: goto l_D4D1;
    case 12: goto l_D4D3;
    case 13: goto l_D4D5;
    case 14: goto l_D4EB;
    case 15: goto l_D4FA;
    case 16: goto l_D503;
    case 17: goto l_D508;
    case 18: goto l_D50B;
    case 19: goto l_D50F;
    case 20: goto l_D513;
    case 21: goto l_D515;
    case 22: goto l_D521;
    case 23: goto l_D522;
    case 24: goto l_D52C;
    case 25: goto l_D53B;
    case 26: goto l_D53D;
    case 27: goto l_D542;
    case 28: goto l_D54D;
    case 29: goto l_D568;
    case 30: goto l_D57A;
    case 31: goto l_D57F;
    case 32: goto l_D583;
    case 33: goto l_D588;
    case 34: goto l_D5A4;
    case 35: goto l_D5A9;
    default: break;
    }
    lda_abs(obj_y_screen);
    if (bne()) goto l_D4C7;
l_D483:
    lda_zp(joy1_held);
l_D485:
    and_imm(0x08);
    if (beq()) goto l_D4C8;
    php();
l_D48A:
    ldy_imm(0x04);
    if (!jsr(0xD48C, func_E9E3)) return;
    lda_zp(probe_types + 2);
    cmp_imm(0x20);
    if (beq()) goto l_D4A3;
    cmp_imm(0x40);
    if (beq()) goto l_D4A3;
    lda_zp(probe_types + 1);
    cmp_imm(0x20);
    if (beq()) goto l_D4A3;
l_D49F:
    cmp_imm(0x40);
    if (bne()) goto l_D4C6;
l_D4A3:
    plp();
    lda_zp(tmp_12);
    and_imm(0xF0);
l_D4A8:
    ora_imm(0x08);
l_D4AA:
    sta_abs(obj_x);
l_D4AD:
    lda_imm(0x0A);
l_D4AF:
    if (!jsr(0xD4AF, func_F835)) return;
    lda_imm(0x03);
    sta_zp(player_state);
    lda_imm(0x4C);
    sta_abs(obj_yspeed_sub);
    lda_imm(0x01);
    sta_abs(obj_yspeed);
    lda_imm(0x00);
    sta_zp(shoot_timer);
    clc();
    return rts();
l_D4C6:
    plp();
l_D4C7:
    return rts();
l_D4C8:
    lda_zp(joy1_held);
l_D4CA:
    and_imm(0x04);
    if (beq_back()) goto l_D4C7;
l_D4CE:
    php();
    lda_zp(probe_types + 1);
l_D4D1:
    cmp_imm(0x40);
l_D4D3:
    if (bne_back()) goto l_D48A;
l_D4D5:
    plp();
    lda_abs(obj_x);
    and_imm(0xF0);
    ora_imm(0x08);
    sta_abs(obj_x);
    lda_zp(tmp_11);
    and_imm(0xF0);
    sta_abs(obj_y);
    lda_imm(0x14);
    if (bne_back()) goto l_D4AF;  // always

    // Climbing, each frame.
l_D4EB:
    if (!jsr(0xD4EB, func_D355)) return;
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) goto l_D50B;
    lda_zp(joy1_held);
    and_imm(0x03);
    if (beq()) goto l_D508;
l_D4FA:
    cmp_zp(game_mode);
    if (beq()) goto l_D508;
    sta_zp(game_mode);
    lda_abs(obj_sprite_flags);
l_D503:
    eor_imm(0x40);
    sta_abs(obj_sprite_flags);
l_D508:
    if (!jsr(0xD508, func_D0DA)) return;
l_D50B:
    lda_zp(shoot_timer);
    if (bne()) goto l_D54C;
l_D50F:
    lda_zp(joy1_held);
    and_imm(0x0C);
l_D513:
    if (bne()) goto l_D521;
l_D515:
    lda_zp(joy1_pressed);
    and_imm(0x80);
    if (beq()) goto l_D51E;
    return jmp(func_D5AD);
l_D51E:
    return jmp(func_D5B4);
l_D521:
    pha();
l_D522:
    lda_abs(obj_x);
    and_imm(0xF0);
    ora_imm(0x08);
    sta_abs(obj_x);
l_D52C:
    pla();
    and_imm(0x04);  // Down wins over Up
    if (beq()) goto l_D568;
    lda_imm(0x0A);
    cmp_abs(obj_anim);
    if (beq()) goto l_D53B;
    if (!jsr(0xD538, func_F835)) return;
l_D53B:
    ldy_imm(0x00);
l_D53D:
    if (!jsr(0xD53D, func_F606)) return;
    if (bcs()) return tail(func_D5AD);
l_D542:
    lda_abs(obj_y_screen);
    if (beq()) goto l_D54D;
    lda_imm(0x00);
    sta_abs(obj_y);
l_D54C:
    return rts();
l_D54D:
    ldy_imm(0x04);
    if (!jsr(0xD54F, func_E9E3)) return;
    lda_zp(probe_types + 2);
    cmp_imm(0x20);
    if (beq_back()) goto l_D54C;
    cmp_imm(0x40);
    if (beq_back()) goto l_D54C;
    lda_zp(probe_types + 1);
    cmp_imm(0x20);
    if (beq_back()) goto l_D54C;
    cmp_imm(0x40);
    if (beq_back()) goto l_D54C;
    if (bne()) return tail(func_D5AD);  // always: off the bottom of the ladder
l_D568:
    ldy_imm(0x01);
    if (!jsr(0xD56A, func_F642)) return;
    if (bcs()) return tail(func_D5B4);
    lda_abs(obj_y_screen);
    if (beq()) goto l_D57A;
    lda_imm(0xEF);
    sta_abs(obj_y);
l_D579:
    return rts();
l_D57A:
    lda_abs(obj_y);
    cmp_imm(0x10);
l_D57F:
    if (bcc_back()) goto l_D579;
    ldy_imm(0x04);
l_D583:
    if (!jsr(0xD583, func_E9E3)) return;
    lda_zp(probe_types + 2);
l_D588:
    cmp_imm(0x20);
    if (beq_back()) goto l_D579;
    cmp_imm(0x40);
    if (beq_back()) goto l_D579;
    lda_zp(probe_types + 1);
    cmp_imm(0x20);
    if (beq_back()) goto l_D579;
    cmp_imm(0x40);
    if (beq_back()) goto l_D579;
    lda_imm(0x14);
    cmp_abs(obj_anim);
    if (beq()) goto l_D5A4;
    if (!jsr(0xD5A1, func_F835)) return;
l_D5A4:
    lda_abs(obj_y);
    and_imm(0x0F);
l_D5A9:
    cmp_imm(0x0C);
    if (bcs_back()) goto l_D579;
    return fall_into(0xD5AD);
}
ENTRY(func_D47E, func_D47E_body, 0);
ENTRY(func_D483, func_D47E_body, 1);
ENTRY(func_D485, func_D47E_body, 2);
ENTRY(func_D49F, func_D47E_body, 3);
ENTRY(func_D4A3, func_D47E_body, 4);
ENTRY(func_D4A8, func_D47E_body, 5);
ENTRY(func_D4AA, func_D47E_body, 6);
ENTRY(func_D4AD, func_D47E_body, 7);
ENTRY(func_D4C8, func_D47E_body, 8);
ENTRY(func_D4CA, func_D47E_body, 9);
ENTRY(func_D4CE, func_D47E_body, 10);
ENTRY(func_D4D1, func_D47E_body, 11);
ENTRY(func_D4D3, func_D47E_body, 12);
ENTRY(func_D4D5, func_D47E_body, 13);
ENTRY(func_D4EB, func_D47E_body, 14);
ENTRY(func_D4FA, func_D47E_body, 15);
ENTRY(func_D503, func_D47E_body, 16);
ENTRY(func_D508, func_D47E_body, 17);
ENTRY(func_D50B, func_D47E_body, 18);
ENTRY(func_D50F, func_D47E_body, 19);
ENTRY(func_D513, func_D47E_body, 20);
ENTRY(func_D515, func_D47E_body, 21);
ENTRY(func_D521, func_D47E_body, 22);
ENTRY(func_D522, func_D47E_body, 23);
ENTRY(func_D52C, func_D47E_body, 24);
ENTRY(func_D53B, func_D47E_body, 25);
ENTRY(func_D53D, func_D47E_body, 26);
ENTRY(func_D542, func_D47E_body, 27);
ENTRY(func_D54D, func_D47E_body, 28);
ENTRY(func_D568, func_D47E_body, 29);
ENTRY(func_D57A, func_D47E_body, 30);
ENTRY(func_D57F, func_D47E_body, 31);
ENTRY(func_D583, func_D47E_body, 32);
ENTRY(func_D588, func_D47E_body, 33);
ENTRY(func_D5A4, func_D47E_body, 34);
ENTRY(func_D5A9, func_D47E_body, 35);

// $D5AD: leave the ladder: player_state 0, then the landing reset's small downward speed.
ROUTINE(func_D5AD) {
    lda_imm(0x00);
    sta_zp(player_state);
    return jmp(func_F81B);
}

// $D5B4: hang still on the ladder: hold the climbing animation on its frame.
ROUTINE(func_D5B4) {
    lda_imm(0x00);
    sta_abs(obj_anim_timer);
    return rts();
}
