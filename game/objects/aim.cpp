// Facing, distance and aim ($F869-$F97D, $FC63-$FD51): object X against the player.
// Facing the player, the two distances to the player, the direction to the player in
// sixteen steps and the one-step turn toward it, the aim that splits a speed into x and y
// components, and the two unsigned divides the aim uses. Distances use the pixel bytes
// only: the horizontal one is the low byte of the screen:pixel difference, the vertical
// one ignores obj_y_screen.
#include "game/objects/internal.h"
#include "runtime/cpu.h"
#include "runtime/kit.h"

namespace {
// Sixteen-step directions, 8 groups of 4 indexed by octant * 4 + ratio class (ROM data).
constexpr uint16_t aim_direction_table = 0xF934;
}  // namespace

// $F869: obj_dir,X := 1 when the player is right of X, else 2 (carry set exactly then).
// Fractions are ignored. A clobbered, X and Y kept.
ROUTINE(func_F869) {
    lda_imm(0x01);
    sta_absx(obj_dir);
    lda_absx(obj_x);
    sec();
    sbc_abs(obj_x);
    lda_absx(obj_x_screen);
    sbc_abs(obj_x_screen);
    if (bcc()) goto l_F882;
    lda_imm(0x02);
    sta_absx(obj_dir);
l_F882:
    return rts();
}

// $F882: the RTS that ends face-the-player.
ROUTINE(func_F882) {
    return rts();
}

// $F883: bit 6 of obj_sprite_flags,X := bit 0 of obj_dir,X. A, tmp_00 and carry clobbered.
BODY(func_F883_body) {
    switch (entry) {
    case 1: goto l_F886;
    case 2: goto l_F888;
    case 3: goto l_F88D;
    default: break;
    }
    lda_absx(obj_dir);
l_F886:
    ror_a();
    ror_a();
l_F888:
    ror_a();
    and_imm(0x40);
    sta_zp(tmp_00);
l_F88D:
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    ora_zp(tmp_00);
    sta_absx(obj_sprite_flags);
    return rts();
}
ENTRY(func_F883, func_F883_body, 0);
ENTRY(func_F886, func_F883_body, 1);
ENTRY(func_F888, func_F883_body, 2);
ENTRY(func_F88D, func_F883_body, 3);

// $F890: obj_sprite_flags,X := (A AND $BF) OR tmp_00.
ROUTINE(func_F890) {
    and_imm(0xBF);
    ora_zp(tmp_00);
    sta_absx(obj_sprite_flags);
    return rts();
}

// $F8B3: A := |player obj_y - obj_y,X|; carry set when the player is below or level,
// clear when above. obj_y_screen is not looked at. X and Y kept.
BODY(func_F8B3_body) {
    switch (entry) {
    case 2: goto l_F8BA;
    case 3: goto l_F8C1;
    default: break;
    }
    lda_abs(obj_y);
    sec();
    sbc_absx(obj_y);
l_F8BA:
    if (bcs()) goto l_F8C1;
    eor_imm(0xFF);
    adc_imm(0x01);
    clc();
l_F8C1:
    return rts();
}
ENTRY(func_F8B3, func_F8B3_body, 0);
ENTRY(func_F8BA, func_F8B3_body, 2);

// $F8BE: A + 1 with the caller's carry, then carry clear (the end of the negation).
ROUTINE(func_F8BE) {
    adc_imm(0x01);
    clc();
    return rts();
}

// $F8C0: carry clear.
ROUTINE(func_F8C0) {
    clc();
    return rts();
}

// $F8C1: the RTS that ends the vertical distance.
ENTRY(func_F8C1, func_F8B3_body, 3);

// $F8C2: A := low byte of |player x - x of X| (screen:pixel); carry set when the player
// is right or level, clear when left. Uses one stack byte. X and Y kept.
BODY(func_F8C2_body) {
    switch (entry) {
    case 3: goto l_F8C5;
    case 4: goto l_F8C6;
    case 1: goto l_F8D0;
    case 2: goto l_F8D1;
    case 5: goto l_F8D8;
    default: break;
    }
    lda_abs(obj_x);
l_F8C5:
    sec();
l_F8C6:
    sbc_absx(obj_x);
    pha();
    lda_abs(obj_x_screen);
    sbc_absx(obj_x_screen);
l_F8D0:
    pla();
l_F8D1:
    if (bcs()) goto l_F8D8;
    eor_imm(0xFF);
    adc_imm(0x01);
    clc();
l_F8D8:
    return rts();
}
ENTRY(func_F8C2, func_F8C2_body, 0);
ENTRY(func_F8C5, func_F8C2_body, 3);
ENTRY(func_F8C6, func_F8C2_body, 4);
ENTRY(func_F8D0, func_F8C2_body, 1);
ENTRY(func_F8D1, func_F8C2_body, 2);

// $F8D8: the RTS that ends the horizontal distance.
ENTRY(func_F8D8, func_F8C2_body, 5);

// $F8D9: A := the sixteen-step direction from X to the player, read from the table at
// Y := octant * 4 + class; octant = 4 * above + 2 * left + 1 * (|dy| > |dx|). tmp_00 :=
// the smaller distance, tmp_01 := the larger, tmp_02 := class (0: smaller <= larger / 4,
// 1: <= (larger / 4) * 2, 2: more). Uses one stack byte. X kept.
BODY(func_F8D9_body) {
    switch (entry) {
    case 1: goto l_F8E8;
    case 2: goto l_F8F0;
    case 3: goto l_F901;
    case 4: goto l_F907;
    case 5: goto l_F90D;
    case 6: goto l_F916;
    case 7: goto l_F91E;
    case 8: goto l_F921;
    case 9: goto l_F928;
    case 10: goto l_F92A;
    case 23: goto l_F92B;
    case 16: goto l_F930;
    default: break;
    }
    ldy_imm(0x00);
    lda_abs(obj_y);
    sec();
    sbc_absx(obj_y);
    sta_zp(tmp_00);
    sty_zp(tmp_02);
    if (bcs()) goto l_F8F0;
l_F8E8:
    eor_imm(0xFF);  // the player is above
    adc_imm(0x01);
    sta_zp(tmp_00);
    ldy_imm(0x04);
l_F8F0:
    lda_abs(obj_x);
    sec();
    sbc_absx(obj_x);
    pha();
    lda_abs(obj_x_screen);
    sbc_absx(obj_x_screen);
    pla();
    if (bcs()) goto l_F907;
l_F901:
    eor_imm(0xFF);  // the player is left
    adc_imm(0x01);
    iny();
    iny();
l_F907:
    sta_zp(tmp_01);
    cmp_zp(tmp_00);
    if (bcs()) goto l_F916;
l_F90D:
    pha();  // steep: swap so that tmp_01 holds the larger distance
    lda_zp(tmp_00);
    sta_zp(tmp_01);
    pla();
    sta_zp(tmp_00);
    iny();
l_F916:
    lda_zp(tmp_01);
    lsr_a();
    lsr_a();
    cmp_zp(tmp_00);
    if (bcc()) goto l_F921;
l_F91E:
    tya();  // class 0
    if (bcs()) goto l_F92B;
l_F921:
    inc_zp(tmp_02);
    asl_a();
    cmp_zp(tmp_00);
    if (bcs()) goto l_F92A;
l_F928:
    inc_zp(tmp_02);
l_F92A:
    tya();
l_F92B:
    asl_a();
    asl_a();
    ora_zp(tmp_02);
    tay();
l_F930:
    lda_absy(aim_direction_table);
    return rts();
}
ENTRY(func_F8D9, func_F8D9_body, 0);
ENTRY(func_F8E8, func_F8D9_body, 1);
ENTRY(func_F8F0, func_F8D9_body, 2);
ENTRY(func_F901, func_F8D9_body, 3);
ENTRY(func_F907, func_F8D9_body, 4);
ENTRY(func_F90D, func_F8D9_body, 5);
ENTRY(func_F916, func_F8D9_body, 6);
ENTRY(func_F91E, func_F8D9_body, 7);
ENTRY(func_F921, func_F8D9_body, 8);
ENTRY(func_F928, func_F8D9_body, 9);
ENTRY(func_F92A, func_F8D9_body, 10);
ENTRY(func_F92B, func_F8D9_body, 23);

// $F930: A := aim_direction_table[Y].
ENTRY(func_F930, func_F8D9_body, 16);

// $F954: turn obj_dir,X (a sixteen-step direction) one step toward the player: +1 when
// the target is 1-8 steps ahead (also exactly opposite), -1 when 1-7 behind, kept in
// 0-15; unchanged when already on it. A, Y and tmp_00-tmp_02 clobbered, X kept.
BODY(func_F954_body) {
    switch (entry) {
    case 1: goto l_F957;
    case 3: goto l_F972;
    case 4: goto l_F975;
    case 5: goto l_F97D;
    default: break;
    }
    if (!jsr(0xF954, func_F8D9)) return;
l_F957:
    sta_zp(tmp_00);
    lda_absx(obj_dir);
    clc();
    adc_imm(0x08);
    and_imm(0x0F);
    sec();
    sbc_zp(tmp_00);
    and_imm(0x0F);
    cmp_imm(0x08);
    if (beq()) goto l_F97D;
    if (bcs()) goto l_F972;
    inc_absx(obj_dir);
    jmp_label();
    goto l_F975;
l_F972:
    dec_absx(obj_dir);
l_F975:
    lda_absx(obj_dir);
    and_imm(0x0F);
    sta_absx(obj_dir);
l_F97D:
    return rts();
}
ENTRY(func_F954, func_F954_body, 0);
ENTRY(func_F957, func_F954_body, 1);
ENTRY(func_F972, func_F954_body, 3);

// $F975: obj_dir,X := obj_dir,X AND 15.
ENTRY(func_F975, func_F954_body, 4);

// $F978: obj_dir,X := A AND 15.
ROUTINE(func_F978) {
    and_imm(0x0F);
    sta_absx(obj_dir);
    return rts();
}

// $F97D: the RTS that ends the turn.
ENTRY(func_F97D, func_F954_body, 5);

// $FC63: aim X at the player with the speed tmp_03:tmp_02 (8.8): the major axis gets the
// speed, the minor one |minor| * 65536 / (|major| * 65536 / speed), both magnitudes (vertical
// major when |dy| >= |dx|). tmp_0a := |dx|, tmp_0b := |dy|, tmp_0c := direction bits (1
// right or level / 2 left, 4 below or level / 8 above); returns A = tmp_0c. Y, tmp_00-tmp_07
// and tmp_09 clobbered, X kept.
BODY(func_FC63_body) {
    switch (entry) {
    case 1: goto l_FC6A;
    case 2: goto l_FC6E;
    case 4: goto l_FC70;
    case 5: goto l_FC79;
    case 6: goto l_FC7D;
    case 7: goto l_FC7F;
    case 8: goto l_FC83;
    case 9: goto l_FC89;
    case 10: goto l_FC9E;
    case 12: goto l_FCAC;
    case 13: goto l_FCBA;
    case 14: goto l_FCCF;
    case 15: goto l_FCDD;
    case 11: goto l_FCE5;
    case 3: goto l_FCEA;
    default: break;
    }
    if (!jsr(0xFC63, func_F8C2)) return;
    sta_zp(tmp_0a);
    if (bcc()) goto l_FC6E;
l_FC6A:
    lda_imm(0x01);
    if (bne()) goto l_FC70;
l_FC6E:
    lda_imm(0x02);
l_FC70:
    sta_zp(tmp_0c);
    if (!jsr(0xFC72, func_F8B3)) return;
    sta_zp(tmp_0b);
    if (bcc()) goto l_FC7D;
l_FC79:
    lda_imm(0x04);
    if (bne()) goto l_FC7F;
l_FC7D:
    lda_imm(0x08);
l_FC7F:
    ora_zp(tmp_0c);
    sta_zp(tmp_0c);
l_FC83:
    lda_zp(tmp_0b);
    cmp_zp(tmp_0a);
    if (bcc()) goto l_FCBA;
l_FC89:
    lda_zp(tmp_02);  // vertical major: the y speed is the whole speed
    sta_absx(obj_yspeed_sub);
    lda_zp(tmp_03);
    sta_absx(obj_yspeed);
    lda_zp(tmp_0b);
    sta_zp(tmp_01);
    lda_imm(0x00);
    sta_zp(tmp_00);
    if (!jsr(0xFC9B, func_FD11)) return;  // frames to cover |dy|
l_FC9E:
    sta_zp(tmp_03);
    lda_zp(tmp_04);
    sta_zp(tmp_02);
    lda_zp(tmp_0a);
    sta_zp(tmp_01);
    lda_imm(0x00);
    sta_zp(tmp_00);
l_FCAC:
    if (!jsr(0xFCAC, func_FD11)) return;  // |dx| over that time
    sta_absx(obj_xspeed);
    lda_zp(tmp_04);
    sta_absx(obj_xspeed_sub);
    lda_zp(tmp_0c);
    return rts();
l_FCBA:
    lda_zp(tmp_02);  // horizontal major: the x speed is the whole speed
    sta_absx(obj_xspeed_sub);
    lda_zp(tmp_03);
    sta_absx(obj_xspeed);
    lda_zp(tmp_0a);
    sta_zp(tmp_01);
    lda_imm(0x00);
    sta_zp(tmp_00);
    if (!jsr(0xFCCC, func_FD11)) return;  // frames to cover |dx|
l_FCCF:
    sta_zp(tmp_03);
    lda_zp(tmp_04);
    sta_zp(tmp_02);
    lda_zp(tmp_0b);
    sta_zp(tmp_01);
    lda_imm(0x00);
    sta_zp(tmp_00);
l_FCDD:
    if (!jsr(0xFCDD, func_FD11)) return;  // |dy| over that time
    sta_absx(obj_yspeed);
    lda_zp(tmp_04);
l_FCE5:
    sta_absx(obj_yspeed_sub);
    lda_zp(tmp_0c);
l_FCEA:
    return rts();
}
ENTRY(func_FC63, func_FC63_body, 0);
ENTRY(func_FC6A, func_FC63_body, 1);
ENTRY(func_FC6E, func_FC63_body, 2);
ENTRY(func_FC70, func_FC63_body, 4);
ENTRY(func_FC79, func_FC63_body, 5);
ENTRY(func_FC7D, func_FC63_body, 6);
ENTRY(func_FC7F, func_FC63_body, 7);
ENTRY(func_FC83, func_FC63_body, 8);
ENTRY(func_FC89, func_FC63_body, 9);
ENTRY(func_FC9E, func_FC63_body, 10);
ENTRY(func_FCAC, func_FC63_body, 12);
ENTRY(func_FCBA, func_FC63_body, 13);
ENTRY(func_FCCF, func_FC63_body, 14);
ENTRY(func_FCDD, func_FC63_body, 15);

// $FCE5: obj_yspeed_sub,X := A; A := tmp_0c.
ENTRY(func_FCE5, func_FC63_body, 11);

// $FCEA: the RTS that ends the aim.
ENTRY(func_FCEA, func_FC63_body, 3);

// $FCEB: tmp_02 := tmp_00 / tmp_01, tmp_03 := the remainder (tmp_00 ends 0, Y ends 0);
// 0 / 0 = 0 (Y kept), n / 0 = $FF remainder n. X kept.
BODY(func_FCEB_body) {
    switch (entry) {
    case 7: goto l_FCED;
    case 5: goto l_FCFA;
    case 6: goto l_FCFE;
    case 4: goto l_FD00;
    case 3: goto l_FD02;
    case 2: goto l_FD03;
    case 1: goto l_FD05;
    case 8: goto l_FD0D;
    case 9: goto l_FCFC;
    default: break;
    }
    lda_imm(0x00);
l_FCED:
    sta_zp(tmp_02);
    sta_zp(tmp_03);
    lda_zp(tmp_00);
    ora_zp(tmp_01);
    if (bne()) goto l_FCFA;
    jmp_label();
    goto l_FD10;
l_FCFA:
    ldy_imm(0x08);
l_FCFC:
    asl_zp(tmp_02);
l_FCFE:
    rol_zp(tmp_00);
l_FD00:
    rol_zp(tmp_03);
l_FD02:
    sec();
l_FD03:
    lda_zp(tmp_03);
l_FD05:
    sbc_zp(tmp_01);
    if (bcc()) goto l_FD0D;
    sta_zp(tmp_03);
    inc_zp(tmp_02);
l_FD0D:
    dey();
    if (bne_back()) goto l_FCFC;
l_FD10:
    return rts();
}
ENTRY(func_FCEB, func_FCEB_body, 0);
ENTRY(func_FCED, func_FCEB_body, 7);
ENTRY(func_FCFA, func_FCEB_body, 5);
ENTRY(func_FCFE, func_FCEB_body, 6);
ENTRY(func_FD00, func_FCEB_body, 4);
ENTRY(func_FD02, func_FCEB_body, 3);
ENTRY(func_FD03, func_FCEB_body, 2);
ENTRY(func_FD05, func_FCEB_body, 1);
ENTRY(func_FD0D, func_FCEB_body, 8);

// $FCFC: the 8-bit divide's loop alone, for the caller's Y iterations.
ENTRY(func_FCFC, func_FCEB_body, 9);

// $FD11: tmp_05:tmp_04 := tmp_01:tmp_00 * 256 / tmp_03:tmp_02 (A = tmp_05, Y ends 0,
// remainder in tmp_07:tmp_01, X kept through tmp_09). Exact only while the dividend's high
// byte is below the divisor and the divisor is below $8000; 0 / 0 = 0 (Y kept), n / 0 =
// $FFFF.
BODY(func_FD11_body) {
    switch (entry) {
    case 4: goto l_FD15;
    case 6: goto l_FD17;
    case 9: goto l_FD26;
    case 2: goto l_FD28;
    case 8: goto l_FD2C;
    case 1: goto l_FD38;
    case 7: goto l_FD42;
    case 10: goto l_FD44;
    case 5: goto l_FD45;
    case 11: goto l_FD2A;
    default: break;
    }
    lda_imm(0x00);
    sta_zp(tmp_06);
l_FD15:
    sta_zp(tmp_07);
l_FD17:
    lda_zp(tmp_00);
    ora_zp(tmp_01);
    ora_zp(tmp_02);
    ora_zp(tmp_03);
    if (bne()) goto l_FD26;
    sta_zp(tmp_04);
    sta_zp(tmp_05);
    return rts();
l_FD26:
    stx_zp(tmp_09);
l_FD28:
    ldy_imm(0x10);
l_FD2A:
    asl_zp(tmp_06);
l_FD2C:
    rol_zp(tmp_00);
    rol_zp(tmp_01);
    rol_zp(tmp_07);  // the bit shifted out of the remainder is lost
    lda_zp(tmp_01);
    sec();
    sbc_zp(tmp_02);
    tax();
l_FD38:
    lda_zp(tmp_07);
    sbc_zp(tmp_03);
    if (bcc()) goto l_FD44;
    sta_zp(tmp_07);
    stx_zp(tmp_01);
l_FD42:
    inc_zp(tmp_06);
l_FD44:
    dey();
l_FD45:
    if (bne_back()) goto l_FD2A;
    lda_zp(tmp_06);
    sta_zp(tmp_04);
    ldx_zp(tmp_09);
    lda_zp(tmp_00);
    sta_zp(tmp_05);
    return rts();
}
ENTRY(func_FD11, func_FD11_body, 0);
ENTRY(func_FD15, func_FD11_body, 4);
ENTRY(func_FD17, func_FD11_body, 6);
ENTRY(func_FD26, func_FD11_body, 9);
ENTRY(func_FD28, func_FD11_body, 2);
ENTRY(func_FD2C, func_FD11_body, 8);
ENTRY(func_FD38, func_FD11_body, 1);
ENTRY(func_FD42, func_FD11_body, 7);
ENTRY(func_FD44, func_FD11_body, 10);
ENTRY(func_FD45, func_FD11_body, 5);

// $FD2A: the 16-bit divide's loop and result alone, for the caller's Y iterations.
ENTRY(func_FD2A, func_FD11_body, 11);

// $FD51: the RTS that ends the 16-bit divide.
ROUTINE(func_FD51) {
    return rts();
}
