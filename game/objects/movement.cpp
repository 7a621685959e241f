// Simple movement and gravity ($F71D-$F82E): the four movers, the vertical step with gravity.
// Movers that ignore the background: x and y by the object's 8.8 speed, the vertical
// step with gravity with its two halves, the gravity step and the landing speed reset.
// All take the slot in X and keep X and Y; none uses a scratch byte. A y position never
// stays at lines $F0-$FF: crossing the bottom or top of a screen skips those 16 lines.
// The down movers see a crossing only by the new line being $F0 or more, so a fall of
// 16 pixels or more per frame can jump over that test.
#include "game/objects/internal.h"
#include "runtime/cpu.h"
#include "runtime/kit.h"

// $F71D: x position += x speed (8.8 magnitude). A clobbered, X and Y kept.
BODY(func_F71D_body) {
    switch (entry) {
    case 1: goto l_F720;
    case 5: goto l_F724;
    case 3: goto l_F72A;
    case 2: goto l_F730;
    default: break;
    }
    lda_absx(obj_x_sub);
l_F720:
    clc();
    adc_absx(obj_xspeed_sub);
l_F724:
    sta_absx(obj_x_sub);
    lda_absx(obj_x);
l_F72A:
    adc_absx(obj_xspeed);
    sta_absx(obj_x);
l_F730:
    if (bcc()) goto l_F73A;
    lda_absx(obj_x_screen);
    adc_imm(0x00);
    sta_absx(obj_x_screen);
l_F73A:
    return rts();
}
ENTRY(func_F71D, func_F71D_body, 0);
ENTRY(func_F720, func_F71D_body, 1);
ENTRY(func_F724, func_F71D_body, 5);
ENTRY(func_F72A, func_F71D_body, 3);
ENTRY(func_F730, func_F71D_body, 2);

// $F735: obj_x_screen,X += the caller's A plus carry (the right mover's screen add).
ROUTINE(func_F735) {
    adc_imm(0x00);
    sta_absx(obj_x_screen);
    return rts();
}

// $F73B: x position -= x speed (8.8 magnitude). A clobbered, X and Y kept.
BODY(func_F73B_body) {
    switch (entry) {
    case 4: goto l_F742;
    case 1: goto l_F745;
    case 2: goto l_F750;
    default: break;
    }
    lda_absx(obj_x_sub);
    sec();
    sbc_absx(obj_xspeed_sub);
l_F742:
    sta_absx(obj_x_sub);
l_F745:
    lda_absx(obj_x);
    sbc_absx(obj_xspeed);
    sta_absx(obj_x);
    if (bcs()) goto l_F758;
l_F750:
    lda_absx(obj_x_screen);
    sbc_imm(0x00);
    sta_absx(obj_x_screen);
l_F758:
    return rts();
}
ENTRY(func_F73B, func_F73B_body, 0);
ENTRY(func_F742, func_F73B_body, 4);
ENTRY(func_F745, func_F73B_body, 1);
ENTRY(func_F750, func_F73B_body, 2);

// $F755: obj_x_screen,X := A (the left mover's screen store).
ROUTINE(func_F755) {
    sta_absx(obj_x_screen);
    return rts();
}

// $F759: y position += y speed (8.8 magnitude); a new line of $F0 or more goes on 16 lines
// and one screen down. A clobbered, X and Y kept.
BODY(func_F759_body) {
    switch (entry) {
    case 2: goto l_F75D;
    case 1: goto l_F770;
    default: break;
    }
    lda_absx(obj_y_sub);
    clc();
l_F75D:
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    cmp_imm(0xF0);
    if (bcc()) goto l_F778;
l_F770:
    adc_imm(0x0F);  // with the set carry of the comparison: + $10
    sta_absx(obj_y);
    inc_absx(obj_y_screen);
l_F778:
    return rts();
}
ENTRY(func_F759, func_F759_body, 0);
ENTRY(func_F75D, func_F759_body, 2);
ENTRY(func_F770, func_F759_body, 1);

// $F775: obj_y_screen,X + 1 (the down mover's screen step).
ROUTINE(func_F775) {
    inc_absx(obj_y_screen);
    return rts();
}

// $F779: y position -= y speed (8.8 magnitude); a borrow out of the line goes on 16 lines
// and one screen up. A clobbered, X and Y kept.
BODY(func_F779_body) {
    switch (entry) {
    case 3: goto l_F780;
    case 4: goto l_F783;
    case 2: goto l_F786;
    case 1: goto l_F789;
    default: break;
    }
    lda_absx(obj_y_sub);
    sec();
    sbc_absx(obj_yspeed_sub);
l_F780:
    sta_absx(obj_y_sub);
l_F783:
    lda_absx(obj_y);
l_F786:
    sbc_absx(obj_yspeed);
l_F789:
    sta_absx(obj_y);
    if (bcs()) goto l_F796;
    sbc_imm(0x0F);  // with the clear carry of the borrow: - $10
    sta_absx(obj_y);
    dec_absx(obj_y_screen);
l_F796:
    return rts();
}
ENTRY(func_F779, func_F779_body, 0);
ENTRY(func_F780, func_F779_body, 3);
ENTRY(func_F783, func_F779_body, 4);
ENTRY(func_F786, func_F779_body, 2);
ENTRY(func_F789, func_F779_body, 1);

// $F797: y position -= the signed y speed (up positive), then the gravity step. A
// clobbered, X and Y kept.
BODY(func_F797_body) {
    switch (entry) {
    case 2: goto l_F7A2;
    default: break;
    }
    lda_absx(obj_yspeed);
    if (bpl()) goto l_F7A2;
    if (!jsr(0xF79C, func_F7A8)) return;
    return jmp(func_F7E6);
l_F7A2:
    if (!jsr(0xF7A2, func_F7C8)) return;
    return jmp(func_F7E6);
}
ENTRY(func_F797, func_F797_body, 0);
ENTRY(func_F7A2, func_F797_body, 2);

// $F79F: the jump into the gravity step after the falling half.
ROUTINE(func_F79F) {
    return jmp(func_F7E6);
}

// $F7A5: the jump into the gravity step after the rising half.
ROUTINE(func_F7A5) {
    return jmp(func_F7E6);
}

// $F7A8: y position -= a negative y speed (moves down); a new line of $F0 or more goes on
// 16 lines and one screen down. A clobbered, X and Y kept.
BODY(func_F7A8_body) {
    switch (entry) {
    case 2: goto l_F7AB;
    case 4: goto l_F7AF;
    case 3: goto l_F7BD;
    case 1: goto l_F7BF;
    default: break;
    }
    lda_absx(obj_y_sub);
l_F7AB:
    sec();
    sbc_absx(obj_yspeed_sub);
l_F7AF:
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    sbc_absx(obj_yspeed);
    sta_absx(obj_y);
    cmp_imm(0xF0);
l_F7BD:
    if (bcc()) goto l_F7C7;
l_F7BF:
    adc_imm(0x0F);  // with the set carry of the comparison: + $10
    sta_absx(obj_y);
    inc_absx(obj_y_screen);
l_F7C7:
    return rts();
}
ENTRY(func_F7A8, func_F7A8_body, 0);
ENTRY(func_F7AB, func_F7A8_body, 2);
ENTRY(func_F7AF, func_F7A8_body, 4);
ENTRY(func_F7BD, func_F7A8_body, 3);
ENTRY(func_F7BF, func_F7A8_body, 1);

// $F7C7: the RTS that ends the falling half.
ROUTINE(func_F7C7) {
    return rts();
}

// $F7C8: y position -= a positive y speed, the up mover's code. A clobbered, X and Y kept.
BODY(func_F7C8_body) {
    switch (entry) {
    case 2: goto l_F7CB;
    case 5: goto l_F7D5;
    case 1: goto l_F7DB;
    case 3: goto l_F7DD;
    default: break;
    }
    lda_absx(obj_y_sub);
l_F7CB:
    sec();
    sbc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
l_F7D5:
    sbc_absx(obj_yspeed);
    sta_absx(obj_y);
l_F7DB:
    if (bcs()) goto l_F7E5;
l_F7DD:
    sbc_imm(0x0F);  // with the clear carry of the borrow: - $10
    sta_absx(obj_y);
    dec_absx(obj_y_screen);
l_F7E5:
    return rts();
}
ENTRY(func_F7C8, func_F7C8_body, 0);
ENTRY(func_F7CB, func_F7C8_body, 2);
ENTRY(func_F7D5, func_F7C8_body, 5);
ENTRY(func_F7DB, func_F7C8_body, 1);
ENTRY(func_F7DD, func_F7C8_body, 3);

// $F7DF: obj_y,X := A and obj_y_screen,X - 1 (the rising half's screen step).
ROUTINE(func_F7DF) {
    sta_absx(obj_y);
    dec_absx(obj_y_screen);
    return rts();
}

// $F7E5: the RTS that ends the rising half.
ROUTINE(func_F7E5) {
    return rts();
}

// $F7E6: y speed -= gravity (16-bit, up positive); a fall faster than 7 pixels per frame
// is set to exactly -7.0 unless obj_anim is $13. The player (X = 0) gets no gravity while
// gravity_delay, counted down once per call, is not 0. A clobbered, X and Y kept.
BODY(func_F7E6_body) {
    switch (entry) {
    case 4: goto l_F7EA;
    case 3: goto l_F7EE;
    case 6: goto l_F7F0;
    case 11: goto l_F7F2;
    case 7: goto l_F7F5;
    case 9: goto l_F7FB;
    case 5: goto l_F7FE;
    case 8: goto l_F800;
    case 2: goto l_F803;
    case 10: goto l_F805;
    case 1: goto l_F810;
    default: break;
    }
    cpx_imm(0x00);
    if (bne()) goto l_F7F2;
l_F7EA:
    lda_zp(gravity_delay);
    if (beq()) goto l_F7F2;
l_F7EE:
    dec_zp(gravity_delay);
l_F7F0:
    if (bne()) goto l_F81A;
l_F7F2:
    lda_absx(obj_yspeed_sub);
l_F7F5:
    sec();
    sbc_zp(gravity);
    sta_absx(obj_yspeed_sub);
l_F7FB:
    lda_absx(obj_yspeed);
l_F7FE:
    sbc_imm(0x00);
l_F800:
    sta_absx(obj_yspeed);
l_F803:
    if (bpl()) goto l_F81A;
l_F805:
    cmp_imm(0xF9);
    if (bcs()) goto l_F81A;
    lda_absx(obj_anim);
    cmp_imm(0x13);
    if (beq()) goto l_F81A;
l_F810:
    lda_imm(0xF9);
    sta_absx(obj_yspeed);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
l_F81A:
    return rts();
}
ENTRY(func_F7E6, func_F7E6_body, 0);
ENTRY(func_F7EA, func_F7E6_body, 4);
ENTRY(func_F7EE, func_F7E6_body, 3);
ENTRY(func_F7F0, func_F7E6_body, 6);
ENTRY(func_F7F2, func_F7E6_body, 11);
ENTRY(func_F7F5, func_F7E6_body, 7);
ENTRY(func_F7FB, func_F7E6_body, 9);
ENTRY(func_F7FE, func_F7E6_body, 5);
ENTRY(func_F800, func_F7E6_body, 8);
ENTRY(func_F803, func_F7E6_body, 2);
ENTRY(func_F805, func_F7E6_body, 10);

// $F810: the clamp alone: y speed := -7.0 ($F9.00).
ROUTINE(func_F810) {
    lda_imm(0xF9);
    sta_absx(obj_yspeed);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    return rts();
}

// $F81A: the RTS that ends the gravity step.
ROUTINE(func_F81A) {
    return rts();
}

// $F81B: landing reset: y speed := $FF.C0 for the player (X = 0), $FF.AB for other slots.
// Returns A = $FF and carry set; X and Y kept.
BODY(func_F81B_body) {
    switch (entry) {
    case 1: goto l_F821;
    case 2: goto l_F829;
    case 3: goto l_F82A;
    default: break;
    }
    cpx_imm(0x00);
    if (beq()) goto l_F82A;
    lda_imm(0xAB);
l_F821:
    sta_absx(obj_yspeed_sub);
    lda_imm(0xFF);
    sta_absx(obj_yspeed);
l_F829:
    return rts();
l_F82A:
    lda_imm(0xC0);
    jmp_label();
    goto l_F821;
}
ENTRY(func_F81B, func_F81B_body, 0);

// $F821: y speed := $FF.A (the caller's A as the fraction); A = $FF.
ROUTINE(func_F821) {
    sta_absx(obj_yspeed_sub);
    lda_imm(0xFF);
    sta_absx(obj_yspeed);
    return rts();
}

// $F829: the RTS of the landing reset's other-slot path.
ROUTINE(func_F829) {
    return rts();
}

// $F82A: the player's landing values: y speed := $FF.C0, A = $FF.
ROUTINE(func_F82A) {
    lda_imm(0xC0);
    return jmp(func_F821);
}
