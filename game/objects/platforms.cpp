// Platform objects ($F97E-$FAE1): the player's tests against solid and one-way objects and
// the pushes that move it back out of them. The movers with background collision call
// these for slot 0 only, after moving it and before probing the terrain.
#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/cpu.h"
#include "runtime/kit.h"

namespace {
// Fixed-bank ROM tables indexed by obj_hit_attr AND $1F: half sizes of the contact box.
constexpr uint16_t contact_box_height = 0xFB3B;
constexpr uint16_t contact_box_width = 0xFB5B;
}  // namespace

// $F97E: vertical platform test for object X. The highest slot 31..1 that is in use, on
// screen, tangible and a platform (one-way ones only while X falls and from above) whose
// box holds the player (|dx| < width, |dy| <= height) is hit: carry set, tmp_11 = the
// vertical overlap (at most 8), platform_slot = it, and for type $14 platform_dir and
// platform_speed from it. None (or X off screen): carry clear. Y kept.
BODY(func_F97E_body) {
    switch (entry) {
    case 1: goto l_F983;
    case 2: goto l_F989;
    case 3: goto l_F9A7;
    case 4: goto l_F9B6;
    case 6: goto l_F9DA;
    case 7: goto l_F9F0;
    case 8: goto l_F9F4;
    case 9: goto l_F9F5;
    case 10: goto l_F9F6;
    case 13: goto l_F9F8;
    case 14: goto l_F9FC;
    case 16: goto l_F9FE;
    default: break;
    }
    lda_absx(obj_sprite_flags);
    if (bpl()) goto l_F9FE;
l_F983:
    sty_zp(tmp_00);
    ldy_imm(0x1F);
    sty_zp(tmp_01);
l_F989:
    lda_absy(obj_flags);
    if (bpl()) goto l_F9F6;
    lda_absy(obj_sprite_flags);
    if (bpl()) goto l_F9F6;
    and_imm(0x04);
    if (bne()) goto l_F9F6;
    lda_absy(obj_sprite_flags);
    and_imm(0x03);
    if (beq()) goto l_F9F6;
    and_imm(0x01);
    if (beq()) goto l_F9A7;
    lda_absx(obj_yspeed);
    if (bpl()) goto l_F9F6;
l_F9A7:
    if (!jsr(0xF9A7, func_FA53)) return;
    if (!jsr(0xF9AA, func_FA6C)) return;
    if (bcc()) goto l_F9B6;
    lda_absy(obj_sprite_flags);
    and_imm(0x01);
    if (bne()) goto l_F9F6;
l_F9B6:
    lda_absy(obj_hit_attr);
    and_imm(0x1F);
    tay();
    lda_absy(contact_box_width);
    sec();
    sbc_zp(tmp_10);
    if (bcc()) goto l_F9F6;
    if (beq()) goto l_F9F6;
    lda_absy(contact_box_height);
    sec();
    sbc_zp(tmp_11);
    if (bcc()) goto l_F9F6;
    ldy_zp(tmp_01);
    sta_zp(tmp_11);
    cmp_imm(0x09);
    if (bcc()) goto l_F9DA;
    lda_imm(0x08);
    sta_zp(tmp_11);
l_F9DA:
    lda_absy(obj_type);
    cmp_imm(0x14);
    if (bne()) goto l_F9F0;
    lda_absy(obj_dir);
    sta_zp(platform_dir);
    lda_absy(obj_xspeed_sub);
    sta_zp(platform_speed);
    lda_absy(obj_xspeed);
    sta_zp(platform_speed + 1);
l_F9F0:
    sty_zp(platform_slot);
    ldy_zp(tmp_00);
l_F9F4:
    sec();
l_F9F5:
    return rts();
l_F9F6:
    dec_zp(tmp_01);
l_F9F8:
    ldy_zp(tmp_01);
    if (bne_back()) goto l_F989;
l_F9FC:
    ldy_zp(tmp_00);
l_F9FE:
    clc();
    return rts();
}
ENTRY(func_F97E, func_F97E_body, 0);
ENTRY(func_F983, func_F97E_body, 1);
ENTRY(func_F9F8, func_F97E_body, 13);

// $F989: the vertical test's slot loop from slot Y (also in tmp_01), caller's Y in tmp_00.
ENTRY(func_F989, func_F97E_body, 2);

// $F9F0: end of a vertical hit: platform_slot = Y, Y = tmp_00, carry set.
ENTRY(func_F9F0, func_F97E_body, 7);

// $F9F4: carry set and return.
ENTRY(func_F9F4, func_F97E_body, 8);

// $F9F5: the return of a vertical hit.
ENTRY(func_F9F5, func_F97E_body, 9);

// $F9FC: no platform: Y = tmp_00, carry clear.
ENTRY(func_F9FC, func_F97E_body, 14);

// $F9FE: carry clear and return.
ENTRY(func_F9FE, func_F97E_body, 16);

// $FA00: sideways platform test for object X. The highest slot 31..1 in use, tangible and
// solid (its on-screen bit and X's speed are not looked at) whose box holds the player
// (|dy| < height, |dx| <= width) is hit: carry set, tmp_10 = the sideways overlap (at most
// 8), platform_slot = it. None (or X off screen): carry clear. Y kept.
BODY(func_FA00_body) {
    switch (entry) {
    case 7: goto l_FA03;
    case 5: goto l_FA05;
    case 1: goto l_FA10;
    case 6: goto l_FA15;
    case 4: goto l_FA17;
    case 8: goto l_FA2C;
    case 10: goto l_FA49;
    case 11: goto l_FA0B;
    case 12: goto l_FA41;
    case 13: goto l_FA51;
    default: break;
    }
    lda_absx(obj_sprite_flags);
l_FA03:
    if (bpl()) goto l_FA51;
l_FA05:
    sty_zp(tmp_00);
    ldy_imm(0x1F);
    sty_zp(tmp_01);
l_FA0B:
    lda_absy(obj_flags);
    if (bpl()) goto l_FA49;
l_FA10:
    lda_absy(obj_sprite_flags);
    and_imm(0x04);
l_FA15:
    if (bne()) goto l_FA49;
l_FA17:
    lda_absy(obj_sprite_flags);
    and_imm(0x02);
    if (beq()) goto l_FA49;
    if (!jsr(0xFA1E, func_FA53)) return;
    if (!jsr(0xFA21, func_FA6C)) return;
    lda_absy(obj_hit_attr);
    and_imm(0x1F);
    tay();
    lda_zp(tmp_11);
l_FA2C:
    cmp_absy(contact_box_height);
    if (bcs()) goto l_FA49;
    lda_absy(contact_box_width);
    sec();
    sbc_zp(tmp_10);
    if (bcc()) goto l_FA49;
    ldy_zp(tmp_01);
    cmp_imm(0x09);
    if (bcc()) goto l_FA41;
    lda_imm(0x08);
l_FA41:
    sta_zp(tmp_10);
    sty_zp(platform_slot);
    ldy_zp(tmp_00);
    sec();
    return rts();
l_FA49:
    dec_zp(tmp_01);
    ldy_zp(tmp_01);
    if (bne_back()) goto l_FA0B;
    ldy_zp(tmp_00);
l_FA51:
    clc();
    return rts();
}
ENTRY(func_FA00, func_FA00_body, 0);
ENTRY(func_FA03, func_FA00_body, 7);
ENTRY(func_FA05, func_FA00_body, 5);
ENTRY(func_FA10, func_FA00_body, 1);
ENTRY(func_FA15, func_FA00_body, 6);
ENTRY(func_FA17, func_FA00_body, 4);
ENTRY(func_FA2C, func_FA00_body, 8);
ENTRY(func_FA49, func_FA00_body, 10);

// $FA0B: the sideways test's slot loop from slot Y (also in tmp_01), caller's Y in tmp_00.
ENTRY(func_FA0B, func_FA00_body, 11);

// $FA41: end of a sideways hit: tmp_10 = A, platform_slot = Y, Y = tmp_00, carry set.
ENTRY(func_FA41, func_FA00_body, 12);

// $FA43: platform_slot = Y, Y = tmp_00, carry set.
ROUTINE(func_FA43) {
    sty_zp(platform_slot);
    ldy_zp(tmp_00);
    sec();
    return rts();
}

// $FA51: carry clear and return.
ENTRY(func_FA51, func_FA00_body, 13);

// $FA53: tmp_10 = A = low byte of |x of slot 0 - x of slot Y| (screen:pixel); carry set
// when slot 0 is right of or level with Y, clear when left. X and Y kept.
BODY(func_FA53_body) {
    switch (entry) {
    case 2: goto l_FA61;
    case 3: goto l_FA69;
    default: break;
    }
    lda_abs(obj_x);
    sec();
    sbc_absy(obj_x);
    pha();
    lda_abs(obj_x_screen);
    sbc_absy(obj_x_screen);
l_FA61:
    pla();
    if (bcs()) goto l_FA69;
    eor_imm(0xFF);
    adc_imm(0x01);
    clc();
l_FA69:
    sta_zp(tmp_10);
    return rts();
}
ENTRY(func_FA53, func_FA53_body, 0);
ENTRY(func_FA61, func_FA53_body, 2);

// $FA66: finish negating A (+1, carry cleared) and store it in tmp_10.
ROUTINE(func_FA66) {
    adc_imm(0x01);
    clc();
    sta_zp(tmp_10);
    return rts();
}

// $FA69: tmp_10 = A.
ENTRY(func_FA69, func_FA53_body, 3);

// $FA6C: tmp_11 = A = |obj_y of slot 0 - obj_y of slot Y| (obj_y_screen ignored); carry
// set when slot 0 is below or level with Y, clear when above. X and Y kept.
ROUTINE(func_FA6C) {
    lda_abs(obj_y);
    sec();
    sbc_absy(obj_y);
    if (bcs()) goto l_FA7A;
    eor_imm(0xFF);
    adc_imm(0x01);
    clc();
l_FA7A:
    sta_zp(tmp_11);
    return rts();
}

// $FA7A: tmp_11 = A.
ROUTINE(func_FA7A) {
    sta_zp(tmp_11);
    return rts();
}

// $FA7D: push object X left by tmp_10 (screen:pixel), then compare with tmp_03:tmp_02.
BODY(func_FA7D_body) {
    switch (entry) {
    case 2: goto l_FA7E;
    case 3: goto l_FA83;
    case 1: goto l_FA86;
    default: break;
    }
    sec();
l_FA7E:
    lda_absx(obj_x);
    sbc_zp(tmp_10);
l_FA83:
    sta_absx(obj_x);
l_FA86:
    lda_absx(obj_x_screen);
    sbc_imm(0x00);
    sta_absx(obj_x_screen);
    return jmp(func_FAA2);
}
ENTRY(func_FA7D, func_FA7D_body, 0);
ENTRY(func_FA7E, func_FA7D_body, 2);
ENTRY(func_FA83, func_FA7D_body, 3);
ENTRY(func_FA86, func_FA7D_body, 1);

// $FA91: push object X right by tmp_10, then the compare at $FAA2: old x tmp_03:tmp_02 minus
// the new obj_x_screen:obj_x; carry set when old >= new, A = the high byte of the
// difference, Z and N from A alone.
BODY(func_FA91_body) {
    switch (entry) {
    case 3: goto l_FA92;
    case 1: goto l_FAA2;
    case 4: goto l_FAA3;
    case 2: goto l_FAA5;
    default: break;
    }
    clc();
l_FA92:
    lda_absx(obj_x);
    adc_zp(tmp_10);
    sta_absx(obj_x);
    lda_absx(obj_x_screen);
    adc_imm(0x00);
    sta_absx(obj_x_screen);
l_FAA2:
    sec();
l_FAA3:
    lda_zp(tmp_02);
l_FAA5:
    sbc_absx(obj_x);
    lda_zp(tmp_03);
    sbc_absx(obj_x_screen);
    return rts();
}
ENTRY(func_FA91, func_FA91_body, 0);
ENTRY(func_FA92, func_FA91_body, 3);
ENTRY(func_FAA2, func_FA91_body, 1);
ENTRY(func_FAA3, func_FA91_body, 4);
ENTRY(func_FAA5, func_FA91_body, 2);

// $FAAA: A = tmp_03 - obj_x_screen,X - borrow (the x compare's last step).
ROUTINE(func_FAAA) {
    sbc_absx(obj_x_screen);
    return rts();
}

// $FAAE: push object X up by tmp_11 (a borrow only decrements obj_y_screen), then the y
// compare at $FAD6.
BODY(func_FAAE_body) {
    switch (entry) {
    case 1: goto l_FAAF;
    default: break;
    }
    sec();
l_FAAF:
    lda_absx(obj_y);
    sbc_zp(tmp_11);
    sta_absx(obj_y);
    if (bcs()) goto l_FABC;
    dec_absx(obj_y_screen);
l_FABC:
    return jmp(func_FAD6);
}
ENTRY(func_FAAE, func_FAAE_body, 0);
ENTRY(func_FAAF, func_FAAE_body, 1);

// $FABF: push object X down by tmp_11 within the 240 lines of a screen, then the compare at
// $FAD6: old y tmp_03:tmp_02 minus the new obj_y_screen:obj_y, flags as the x compare.
BODY(func_FABF_body) {
    switch (entry) {
    case 4: goto l_FAC0;
    case 6: goto l_FAC3;
    case 3: goto l_FACA;
    case 2: goto l_FAD0;
    case 7: goto l_FAD3;
    case 1: goto l_FAD6;
    case 5: goto l_FAD7;
    default: break;
    }
    clc();
l_FAC0:
    lda_absx(obj_y);
l_FAC3:
    adc_zp(tmp_11);
    sta_absx(obj_y);
    if (bcs()) goto l_FAD0;
l_FACA:
    cmp_imm(0xF0);
    if (bcc()) goto l_FAD3;
    adc_imm(0x0F);  // carry set: +$10 skips the 16 lines below the screen
l_FAD0:
    inc_absx(obj_y_screen);
l_FAD3:
    sta_absx(obj_y);
l_FAD6:
    sec();
l_FAD7:
    lda_zp(tmp_02);
    sbc_absx(obj_y);
    lda_zp(tmp_03);
    sbc_absx(obj_y_screen);
    return rts();
}
ENTRY(func_FABF, func_FABF_body, 0);
ENTRY(func_FAC0, func_FABF_body, 4);
ENTRY(func_FAC3, func_FABF_body, 6);
ENTRY(func_FACA, func_FABF_body, 3);
ENTRY(func_FAD0, func_FABF_body, 2);
ENTRY(func_FAD3, func_FABF_body, 7);
ENTRY(func_FAD6, func_FABF_body, 1);
ENTRY(func_FAD7, func_FABF_body, 5);
