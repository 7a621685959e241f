// Projectile motions (8 KB bank 28, $9776-$9C55): the move along obj_dir, the straight
// projectile with a signed y velocity, the falling bomb and the descend-then-aim object.
#include "game/enemies/bank28/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $9776: one horizontal step by the x speed without collision: right when obj_dir bit 1 is
// clear ($9780), left otherwise; the mover's RTS returns to the caller of $9776.
BODY(func_9776_b14_body) {
    switch (entry) { case 1: goto l_9780; default: break; }
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_9780;
    return jmp(func_F73B);
l_9780:
    return jmp(func_F71D);
}
ENTRY(func_9776_b14, func_9776_b14_body, 0);
ENTRY(func_9780_b14, func_9776_b14_body, 1);

// $9885: straight projectile: y += the signed y speed (down positive, no 240-line wrap);
// when the sum leaves the 256-line page (obj_y_screen + sign + carry != 0, not stored) the
// slot is freed ($98AD), else one x step along obj_dir ($9776). $9890: from the y add.
BODY(func_9885_b14_body) {
    switch (entry) { case 1: goto l_9890; case 2: goto l_98AD; default: break; }
    lda_imm(0x00);
    sta_zp(tmp_00);
    lda_absx(obj_yspeed);
    if (bpl()) goto l_9890;
    dec_zp(tmp_00);
l_9890:
    clc();
    lda_absx(obj_y_sub);
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    lda_absx(obj_y_screen);
    adc_zp(tmp_00);
    if (bne()) goto l_98AD;
    return jmp(func_9776_b14);
l_98AD:
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
}
ENTRY(func_9885_b14, func_9885_b14_body, 0);
ENTRY(func_9890_b14, func_9885_b14_body, 1);
ENTRY(func_98AD_b14, func_9885_b14_body, 2);

// $999B: falling bomb: gravity step (probe sets 8/9); landed: explode ($99B9). Otherwise
// the wall move along obj_dir bit 1 (left, probe set 7, then $99AE's jump; right, set 8,
// from $99B1) and at $99B6 the blocked test on the mover's carry: blocked explodes (type 0
// with animation $71), else the RTS at $99B8.
BODY(func_999B_b14_body) {
    switch (entry) {
    case 1: goto l_99AE;
    case 2: goto l_99B1;
    case 3: goto l_99B6;
    case 4: goto l_99B9;
    default: break;
    }
    ldy_imm(0x08);
    if (!jsr(0x999D, func_F67C)) return;
    if (bcs()) goto l_99B9;
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_99B1;
    ldy_imm(0x07);
    if (!jsr(0x99AB, func_F5C4)) return;
l_99AE:
    jmp_label();
    goto l_99B6;
l_99B1:
    ldy_imm(0x08);
    if (!jsr(0x99B3, func_F580)) return;
l_99B6:
    if (bcs()) goto l_99B9;
    return rts();
l_99B9:
    lda_imm(0x00);
    sta_absx(obj_type);
    lda_imm(0x71);
    return jmp(func_F835);
}
ENTRY(func_999B_b14, func_999B_b14_body, 0);
ENTRY(func_99AE_b14, func_999B_b14_body, 1);
ENTRY(func_99B1_b14, func_999B_b14_body, 2);
ENTRY(func_99B6_b14, func_999B_b14_body, 3);
ENTRY(func_99B9_b14, func_999B_b14_body, 4);

// $9C19: descend at 4 px/frame (set up in state 0) until obj_y is within $20 of the line in
// obj_work_a (8-bit distance), then aim at the player at $04:$80 and become type $0B with
// obj_dir = the direction bits. $9C2B: from the move; $9C3C: the distance test on A.
BODY(func_9C19_b14_body) {
    switch (entry) { case 1: goto l_9C2B; case 2: goto l_9C3C; case 3: goto l_9C55; default: break; }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_9C2B;
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
l_9C2B:
    if (!jsr(0x9C2B, func_F759)) return;
    lda_absx(obj_y);
    sec();
    sbc_absx(obj_work_a);
    if (bcs()) goto l_9C3C;
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
l_9C3C:
    cmp_imm(0x20);
    if (bcs()) goto l_9C55;
    lda_imm(0x80);
    sta_zp(tmp_02);
    lda_imm(0x04);
    sta_zp(tmp_03);
    if (!jsr(0x9C48, func_FC63)) return;
    lda_zp(tmp_0c);
    sta_absx(obj_dir);
    lda_imm(0x0B);
    sta_absx(obj_type);
l_9C55:
    return rts();
}
ENTRY(func_9C19_b14, func_9C19_b14_body, 0);
ENTRY(func_9C2B_b14, func_9C19_b14_body, 1);
ENTRY(func_9C3C_b14, func_9C19_b14_body, 2);
ENTRY(func_9C55_b14, func_9C19_b14_body, 3);
