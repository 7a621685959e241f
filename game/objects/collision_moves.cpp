// Movement with background collision ($EDCB-$EE30, $F580-$F71C): the push-outs, the four
// movers and the vertical step with gravity that stop an object at solid terrain, and the
// drawing priority that follows the terrain after each probe. For the player (slot 0) each
// mover also meets platform objects right after the move. Carry set: stopped or landed.
// Labels that the game reaches as routines of their own (the wall, floor and ceiling tails,
// the platform subroutines, the bare returns) are extra entries of the body they lie in.
#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

// Tails and platform subroutines, called or jumped to within this file.
void func_F5AA();
void func_F5EE();
void func_F628();
void func_F664();
void func_F6A4();
void func_F6E3();
void func_F5B2();
void func_F5F4();
void func_F630();
void func_F66A();
void func_F700();
void func_EDCB();
void func_EDE3();
void func_EDF9();

// $EDCB: push X out to the left: tmp_12 := tmp_12 AND $0F; obj_x_screen:obj_x -= tmp_12.
// $EDCF takes the amount in A. X and Y kept.
BODY(func_EDCB_body) {
    switch (entry) {
    case 1: goto l_EDCF;
    default: break;
    }
    lda_zp(tmp_12);
    and_imm(0x0F);
l_EDCF:
    sta_zp(tmp_12);
    lda_absx(obj_x);
    sec();
    sbc_zp(tmp_12);
    sta_absx(obj_x);
    lda_absx(obj_x_screen);
    sbc_imm(0x00);
    sta_absx(obj_x_screen);
    return rts();
}
ENTRY(func_EDCB, func_EDCB_body, 0);
ENTRY(func_EDCF, func_EDCB_body, 1);

// $EDE3: push X out to the right: obj_x_screen:obj_x += 16 - (tmp_12 AND $0F); tmp_12 kept.
// $EDE5 takes A in place of tmp_12. X and Y kept.
BODY(func_EDE3_body) {
    switch (entry) {
    case 1: goto l_EDE5;
    default: break;
    }
    lda_zp(tmp_12);
l_EDE5:
    and_imm(0x0F);
    eor_imm(0x0F);
    sec();
    adc_absx(obj_x);
    sta_absx(obj_x);
    lda_absx(obj_x_screen);
    adc_imm(0x00);
    sta_absx(obj_x_screen);
    return rts();
}
ENTRY(func_EDE3, func_EDE3_body, 0);
ENTRY(func_EDE5, func_EDE3_body, 1);

// $EDF9: push X out downward: obj_y += 16 - (tmp_11 AND $0F); a line of $F0 or more goes
// on 16 lines into the next screen (obj_y_screen + 1). The carry of the first add is
// dropped. X and Y kept.
BODY(func_EDF9_body) {
    switch (entry) {
    case 1: goto l_EE03;
    case 2: goto l_EE06;
    case 3: goto l_EE0C;
    case 4: goto l_EE12;
    default: break;
    }
    lda_zp(tmp_11);
    and_imm(0x0F);
    eor_imm(0x0F);
    sec();
    adc_absx(obj_y);
l_EE03:
    sta_absx(obj_y);
l_EE06:
    cmp_imm(0xF0);
    if (bcc()) goto l_EE12;
    adc_imm(0x0F);  // carry set: + $10
l_EE0C:
    sta_absx(obj_y);
    inc_absx(obj_y_screen);
l_EE12:
    return rts();
}
ENTRY(func_EDF9, func_EDF9_body, 0);
ENTRY(func_EE03, func_EDF9_body, 1);
ENTRY(func_EE06, func_EDF9_body, 2);
ENTRY(func_EE0C, func_EDF9_body, 3);
ENTRY(func_EE12, func_EDF9_body, 4);

// $EE13: push X out upward: obj_y -= tmp_11 AND $0F; a borrow goes 16 more lines up into
// the previous screen (obj_y_screen - 1). tmp_11 kept (saved on the stack). X, Y kept.
BODY(func_EE13_body) {
    switch (entry) {
    case 1: goto l_EE15;
    case 2: goto l_EE16;
    case 4: goto l_EE18;
    case 3: goto l_EE20;
    case 5: goto l_EE2D;
    default: break;
    }
    lda_zp(tmp_11);
l_EE15:
    pha();
l_EE16:
    and_imm(0x0F);
l_EE18:
    sta_zp(tmp_11);
    lda_absx(obj_y);
    sec();
    sbc_zp(tmp_11);
l_EE20:
    sta_absx(obj_y);
    if (bcs()) goto l_EE2D;
    sbc_imm(0x0F);  // carry clear: - $10
    sta_absx(obj_y);
    dec_absx(obj_y_screen);
l_EE2D:
    pla();
    sta_zp(tmp_11);
    return rts();
}
ENTRY(func_EE13, func_EE13_body, 0);
ENTRY(func_EE15, func_EE13_body, 1);
ENTRY(func_EE16, func_EE13_body, 2);
ENTRY(func_EE20, func_EE13_body, 3);
ENTRY(func_EE18, func_EE13_body, 4);
ENTRY(func_EE2D, func_EE13_body, 5);

// $F580: move X right by its x speed, facing right (obj_sprite_flags bit 6), and stop at a
// wall on the right (column set Y); carry set when stopped. $F588: the same, facing kept.
// Slot 0 meets platforms first. X kept; A, Y, tmp_00-tmp_13 clobbered.
BODY(func_F580_body) {
    switch (entry) {
    case 2: goto l_F585;
    case 10: goto l_F588;
    case 8: goto l_F596;
    case 3: goto l_F5A5;
    case 6: goto l_F5A9;
    case 11: goto l_F5AA;
    case 4: goto l_F5AE;
    case 12: goto l_F5B2;
    case 1: goto l_F5B9;
    case 5: goto l_F5BD;
    case 7: goto l_F5C2;
    case 9: goto l_F5C3;
    default: break;
    }
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
l_F585:
    sta_absx(obj_sprite_flags);
l_F588:
    cpx_imm(0x00);
    if (bne()) goto l_F596;
    lda_abs(obj_x);
    sta_zp(tmp_02);
    lda_abs(obj_x_screen);
    sta_zp(tmp_03);
l_F596:
    if (!jsr(0xF596, func_F71D)) return;
    cpx_imm(0x00);
    if (bne()) goto l_F5B2;
    if (!jsr(0xF59D, func_FA00)) return;
    if (bcc()) goto l_F5B2;
    if (!jsr(0xF5A2, func_FA7D)) return;
l_F5A5:
    if (!jsr(0xF5A5, func_F5AA)) return;
    sec();
l_F5A9:
    return rts();
l_F5AA:
    // Platform push made: back to the right wall, or, moved left of the start, the left.
    if (beq()) goto l_F5B2;
    if (bcc()) goto l_F5B2;
l_F5AE:
    iny();
    return jmp(func_F5F4);
l_F5B2:
    // Right wall tail.
    if (!jsr(0xF5B2, func_E9E3)) return;
    if (!jsr(0xF5B5, func_F700)) return;
    clc();
l_F5B9:
    lda_zp(tmp_10);
    and_imm(0x10);
l_F5BD:
    if (beq()) goto l_F5C3;
    if (!jsr(0xF5BF, func_EDCB)) return;
l_F5C2:
    sec();
l_F5C3:
    return rts();
}
ENTRY(func_F580, func_F580_body, 0);
ENTRY(func_F5B9, func_F580_body, 1);
ENTRY(func_F585, func_F580_body, 2);
ENTRY(func_F5A5, func_F580_body, 3);
ENTRY(func_F5AE, func_F580_body, 4);
ENTRY(func_F5BD, func_F580_body, 5);
ENTRY(func_F5A9, func_F580_body, 6);
ENTRY(func_F5C2, func_F580_body, 7);
ENTRY(func_F596, func_F580_body, 8);
ENTRY(func_F5C3, func_F580_body, 9);
ENTRY(func_F588, func_F580_body, 10);
ENTRY(func_F5AA, func_F580_body, 11);
ENTRY(func_F5B2, func_F580_body, 12);

// $F5C4: move X left by its x speed, facing left (obj_sprite_flags bit 6 clear), and stop
// at a wall on the left (column set Y); carry set when stopped. $F5CC: facing kept.
// Slot 0 meets platforms first. X kept; A, Y, tmp_00-tmp_13 clobbered.
BODY(func_F5C4_body) {
    switch (entry) {
    case 16: goto l_F5CC;
    case 1: goto l_F5D0;
    case 7: goto l_F5D5;
    case 14: goto l_F5DA;
    case 4: goto l_F5DD;
    case 11: goto l_F5DF;
    case 5: goto l_F5EC;
    case 6: goto l_F5ED;
    case 17: goto l_F5EE;
    case 2: goto l_F5F0;
    case 3: goto l_F5F1;
    case 18: goto l_F5F4;
    case 10: goto l_F5F7;
    case 13: goto l_F5FA;
    case 9: goto l_F5FB;
    case 12: goto l_F5FD;
    case 8: goto l_F5FF;
    case 15: goto l_F605;
    default: break;
    }
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
l_F5CC:
    cpx_imm(0x00);
    if (bne()) goto l_F5DA;
l_F5D0:
    lda_abs(obj_x);
    sta_zp(tmp_02);
l_F5D5:
    lda_abs(obj_x_screen);
    sta_zp(tmp_03);
l_F5DA:
    if (!jsr(0xF5DA, func_F73B)) return;
l_F5DD:
    cpx_imm(0x00);
l_F5DF:
    if (bne()) goto l_F5F4;
    if (!jsr(0xF5E1, func_FA00)) return;
    if (bcc()) goto l_F5F4;
    if (!jsr(0xF5E6, func_FA91)) return;
    if (!jsr(0xF5E9, func_F5EE)) return;
l_F5EC:
    sec();
l_F5ED:
    return rts();
l_F5EE:
    // Platform push made: back to the left wall, or, moved right of the start, the right.
    if (bcs()) goto l_F5F4;
l_F5F0:
    dey();
l_F5F1:
    return jmp(func_F5B2);
l_F5F4:
    // Left wall tail.
    if (!jsr(0xF5F4, func_E9E3)) return;
l_F5F7:
    if (!jsr(0xF5F7, func_F700)) return;
l_F5FA:
    clc();
l_F5FB:
    lda_zp(tmp_10);
l_F5FD:
    and_imm(0x10);
l_F5FF:
    if (beq()) goto l_F605;
    if (!jsr(0xF601, func_EDE3)) return;
    sec();
l_F605:
    return rts();
}
ENTRY(func_F5C4, func_F5C4_body, 0);
ENTRY(func_F5D0, func_F5C4_body, 1);
ENTRY(func_F5F0, func_F5C4_body, 2);
ENTRY(func_F5F1, func_F5C4_body, 3);
ENTRY(func_F5DD, func_F5C4_body, 4);
ENTRY(func_F5EC, func_F5C4_body, 5);
ENTRY(func_F5ED, func_F5C4_body, 6);
ENTRY(func_F5D5, func_F5C4_body, 7);
ENTRY(func_F5FF, func_F5C4_body, 8);
ENTRY(func_F5FB, func_F5C4_body, 9);
ENTRY(func_F5F7, func_F5C4_body, 10);
ENTRY(func_F5DF, func_F5C4_body, 11);
ENTRY(func_F5FD, func_F5C4_body, 12);
ENTRY(func_F5FA, func_F5C4_body, 13);
ENTRY(func_F5DA, func_F5C4_body, 14);
ENTRY(func_F605, func_F5C4_body, 15);
ENTRY(func_F5CC, func_F5C4_body, 16);
ENTRY(func_F5EE, func_F5C4_body, 17);
ENTRY(func_F5F4, func_F5C4_body, 18);

// $F606: move X down by its y speed and land on a floor (row set Y); carry set when
// landed (slot 0: or on a platform). X kept; A, Y, tmp_00-tmp_13 clobbered.
BODY(func_F606_body) {
    switch (entry) {
    case 3: goto l_F614;
    case 4: goto l_F620;
    case 1: goto l_F628;
    case 5: goto l_F630;
    case 2: goto l_F641;
    default: break;
    }
    cpx_imm(0x00);
    if (bne()) goto l_F614;
    lda_abs(obj_y);
    sta_zp(tmp_02);
    lda_abs(obj_y_screen);
    sta_zp(tmp_03);
l_F614:
    if (!jsr(0xF614, func_F759)) return;
    cpx_imm(0x00);
    if (bne()) goto l_F630;
    if (!jsr(0xF61B, func_F97E)) return;
    if (bcc()) goto l_F630;
l_F620:
    if (!jsr(0xF620, func_FAAE)) return;
    if (!jsr(0xF623, func_F628)) return;
    sec();
    return rts();
l_F628:
    // Platform push made: back to the floor, or, moved above the start, the ceiling.
    if (beq()) goto l_F630;
    if (bcc()) goto l_F630;
    iny();
    return jmp(func_F66A);
l_F630:
    // Floor tail.
    if (!jsr(0xF630, func_E8D6)) return;
    if (!jsr(0xF633, func_F700)) return;
    clc();
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_F641;
    if (!jsr(0xF63D, func_EE13)) return;
    sec();
l_F641:
    return rts();
}
ENTRY(func_F606, func_F606_body, 0);
ENTRY(func_F628, func_F606_body, 1);
ENTRY(func_F641, func_F606_body, 2);
ENTRY(func_F614, func_F606_body, 3);
ENTRY(func_F620, func_F606_body, 4);
ENTRY(func_F630, func_F606_body, 5);

// $F642: move X up by its y speed and stop under a ceiling (row set Y); carry set when
// stopped (slot 0: or at a platform). X kept; A, Y, tmp_00-tmp_13 clobbered.
BODY(func_F642_body) {
    switch (entry) {
    case 4: goto l_F650;
    case 3: goto l_F655;
    case 2: goto l_F664;
    case 1: goto l_F66A;
    case 5: goto l_F67B;
    default: break;
    }
    cpx_imm(0x00);
    if (bne()) goto l_F650;
    lda_abs(obj_y);
    sta_zp(tmp_02);
    lda_abs(obj_y_screen);
    sta_zp(tmp_03);
l_F650:
    if (!jsr(0xF650, func_F779)) return;
    cpx_imm(0x00);
l_F655:
    if (bne()) goto l_F66A;
    if (!jsr(0xF657, func_F97E)) return;
    if (bcc()) goto l_F66A;
    if (!jsr(0xF65C, func_FABF)) return;
    if (!jsr(0xF65F, func_F664)) return;
    sec();
    return rts();
l_F664:
    // Platform push made: back to the ceiling, or, moved below the start, the floor.
    if (bcs()) goto l_F66A;
    dey();
    return jmp(func_F630);
l_F66A:
    // Ceiling tail.
    if (!jsr(0xF66A, func_E8D6)) return;
    if (!jsr(0xF66D, func_F700)) return;
    clc();
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_F67B;
    if (!jsr(0xF677, func_EDF9)) return;
    sec();
l_F67B:
    return rts();
}
ENTRY(func_F642, func_F642_body, 0);
ENTRY(func_F66A, func_F642_body, 1);
ENTRY(func_F664, func_F642_body, 2);
ENTRY(func_F655, func_F642_body, 3);
ENTRY(func_F650, func_F642_body, 4);
ENTRY(func_F67B, func_F642_body, 5);

// $F67C: one vertical step of X with gravity. obj_yspeed negative: fall, then land on the
// floor (row set Y; the player also on type $40) with carry set. Zero or positive: rise
// and stop under the ceiling (row set Y+1), carry clear. Slot 0 meets platforms (falling:
// carry set). Landing and head bumps reset the y speed. X kept; A, Y, tmp_00-tmp_13
// clobbered.
BODY(func_F67C_body) {
    switch (entry) {
    case 9: goto l_F688;
    case 10: goto l_F68A;
    case 1: goto l_F6A4;
    case 5: goto l_F6A6;
    case 11: goto l_F6A8;
    case 16: goto l_F6AC;
    case 13: goto l_F6B9;
    case 15: goto l_F6BB;
    case 7: goto l_F6BF;
    case 17: goto l_F6C5;
    case 2: goto l_F6C8;
    case 18: goto l_F6CD;
    case 3: goto l_F6D1;
    case 6: goto l_F6D5;
    case 21: goto l_F6E3;
    case 4: goto l_F6E6;
    case 19: goto l_F6E9;
    case 14: goto l_F6EC;
    case 8: goto l_F6F4;
    case 22: goto l_F6FB;
    case 20: goto l_F6FE;
    case 12: goto l_F6FF;
    default: break;
    }
    cpx_imm(0x00);
    if (bne()) goto l_F68A;
    lda_abs(obj_y);
    sta_zp(tmp_02);
    lda_abs(obj_y_screen);
l_F688:
    sta_zp(tmp_03);
l_F68A:
    lda_absx(obj_yspeed);
    if (bpl()) goto l_F6CD;
    // Falling.
    if (!jsr(0xF68F, func_F7A8)) return;
    cpx_imm(0x00);
    if (bne()) goto l_F6AC;
    if (!jsr(0xF696, func_F97E)) return;
    if (bcc()) goto l_F6AC;
    if (!jsr(0xF69B, func_FAAE)) return;
    if (!jsr(0xF69E, func_F6A4)) return;
    jmp_label();
    goto l_F6C8;
l_F6A4:
    // Platform push made: back to the falling tail, or, moved above the start, the ceiling.
    if (beq()) goto l_F6AC;
l_F6A6:
    if (bcc()) goto l_F6AC;
l_F6A8:
    iny();
    return jmp(func_F66A);
l_F6AC:
    // Falling tail: gravity, the floor probe; the player also lands on type $40.
    if (!jsr(0xF6AC, func_F7E6)) return;
    if (!jsr(0xF6AF, func_E8D6)) return;
    if (!jsr(0xF6B2, func_F700)) return;
    cpx_imm(0x00);
    if (bne()) goto l_F6BF;
l_F6B9:
    lda_zp(probe_max_type);
l_F6BB:
    cmp_imm(0x40);
    if (beq()) goto l_F6C5;
l_F6BF:
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_F6FE;
l_F6C5:
    if (!jsr(0xF6C5, func_EE13)) return;
l_F6C8:
    if (!jsr(0xF6C8, func_F81B)) return;
    sec();
    return rts();
l_F6CD:
    // Rising, against the ceiling set.
    iny();
    if (!jsr(0xF6CE, func_F7C8)) return;
l_F6D1:
    cpx_imm(0x00);
    if (bne()) goto l_F6E9;
l_F6D5:
    if (!jsr(0xF6D5, func_F97E)) return;
    if (bcc()) goto l_F6E9;
    if (!jsr(0xF6DA, func_FABF)) return;
    if (!jsr(0xF6DD, func_F6E3)) return;
    jmp_label();
    goto l_F6FB;
l_F6E3:
    // Platform push made: back to the rising tail, or, moved below the start, the floor.
    if (bcs()) goto l_F6E9;
    dey();
l_F6E6:
    return jmp(func_F630);
l_F6E9:
    // Rising tail: gravity, the ceiling probe; a head bump resets the speed.
    if (!jsr(0xF6E9, func_F7E6)) return;
l_F6EC:
    if (!jsr(0xF6EC, func_E8D6)) return;
    if (!jsr(0xF6EF, func_F700)) return;
    lda_zp(tmp_10);
l_F6F4:
    and_imm(0x10);
    if (beq()) goto l_F6FE;
    if (!jsr(0xF6F8, func_EDF9)) return;
l_F6FB:
    if (!jsr(0xF6FB, func_F81B)) return;
l_F6FE:
    clc();
l_F6FF:
    return rts();
}
ENTRY(func_F67C, func_F67C_body, 0);
ENTRY(func_F6A4, func_F67C_body, 1);
ENTRY(func_F6C8, func_F67C_body, 2);
ENTRY(func_F6D1, func_F67C_body, 3);
ENTRY(func_F6E6, func_F67C_body, 4);
ENTRY(func_F6A6, func_F67C_body, 5);
ENTRY(func_F6D5, func_F67C_body, 6);
ENTRY(func_F6BF, func_F67C_body, 7);
ENTRY(func_F6F4, func_F67C_body, 8);
ENTRY(func_F688, func_F67C_body, 9);
ENTRY(func_F68A, func_F67C_body, 10);
ENTRY(func_F6A8, func_F67C_body, 11);
ENTRY(func_F6FF, func_F67C_body, 12);
ENTRY(func_F6B9, func_F67C_body, 13);
ENTRY(func_F6EC, func_F67C_body, 14);
ENTRY(func_F6BB, func_F67C_body, 15);
ENTRY(func_F6AC, func_F67C_body, 16);
ENTRY(func_F6C5, func_F67C_body, 17);
ENTRY(func_F6CD, func_F67C_body, 18);
ENTRY(func_F6E9, func_F67C_body, 19);
ENTRY(func_F6FE, func_F67C_body, 20);
ENTRY(func_F6E3, func_F67C_body, 21);
ENTRY(func_F6FB, func_F67C_body, 22);

// $F700: drawing priority after a probe: unless tmp_10 has a solid point, obj_sprite_flags
// bit 5 (behind the background) := probe_max_type is $60. X, Y kept; the carry is
// kept only after a solid hit.
BODY(func_F700_body) {
    switch (entry) {
    case 3: goto l_F702;
    case 1: goto l_F710;
    case 2: goto l_F714;
    case 4: goto l_F71C;
    default: break;
    }
    lda_zp(tmp_10);
l_F702:
    and_imm(0x10);
    if (bne()) goto l_F71C;
    lda_absx(obj_sprite_flags);
    and_imm(0xDF);
    sta_absx(obj_sprite_flags);
    lda_zp(probe_max_type);
l_F710:
    cmp_imm(0x60);
    if (bne()) goto l_F71C;
l_F714:
    lda_absx(obj_sprite_flags);
    ora_imm(0x20);
    sta_absx(obj_sprite_flags);
l_F71C:
    return rts();
}
ENTRY(func_F700, func_F700_body, 0);
ENTRY(func_F710, func_F700_body, 1);
ENTRY(func_F714, func_F700_body, 2);
ENTRY(func_F702, func_F700_body, 3);
ENTRY(func_F71C, func_F700_body, 4);
