// Dropper and stacking object (8 KB bank 28, $952F-$95E3): the dropper releases a falling
// platform (type $62) every 91 frames unless one rests at line $70 in its column; the
// stacking object is held at line $70 on an object resting at line $90.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_95B9_b14();

// $952F: asleep (state 0) until the player is within $3C px, then state 1. $9540: count
// obj_work_b down ($958F); at 0, unless the spot at line $70 is taken or no slot is free
// (both retried next frame, $9592), a child: animation $94, x and y copied, type $62,
// obj_hit_attr copied, sprite flags $B2, y speed $FF:$AB, hp 8; obj_work_b = $5B - 1.
BODY(func_952F_b14_body) {
    switch (entry) {
    case 1: goto l_9540;
    case 2: goto l_958F;
    case 3: goto l_9592;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_9540;
    if (!jsr(0x9536, func_F8C2)) return;
    cmp_imm(0x3C);
    if (bcs()) goto l_9592;
    inc_absx(obj_flags);
l_9540:
    lda_absx(obj_work_b);
    if (bne()) goto l_958F;
    lda_imm(0x70);
    sta_absx(obj_work_a);
    if (!jsr(0x954A, func_95B9_b14)) return;
    if (bcs()) goto l_9592;
    if (!jsr(0x954F, func_FC53)) return;
    if (bcs()) goto l_9592;
    lda_imm(0x94);
    if (!jsr(0x9556, func_F846)) return;
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x62);
    sta_absy(obj_type);
    lda_absx(obj_hit_attr);
    sta_absy(obj_hit_attr);
    lda_imm(0xB2);
    sta_absy(obj_sprite_flags);
    lda_imm(0x5B);
    sta_absx(obj_work_b);
    lda_imm(0xAB);
    sta_absy(obj_yspeed_sub);
    lda_imm(0xFF);
    sta_absy(obj_yspeed);
    lda_imm(0x08);
    sta_absy(obj_hp);
l_958F:
    dec_absx(obj_work_b);
l_9592:
    return rts();
}
ENTRY(func_952F_b14, func_952F_b14_body, 0);
ENTRY(func_9540_b14, func_952F_b14_body, 1);
ENTRY(func_958F_b14, func_952F_b14_body, 2);
ENTRY(func_9592_b14, func_952F_b14_body, 3);

// $9593: fall step (probe sets $1E/$1F); airborne at or below line $70 over an object
// resting at line $90 in its column: obj_y = $70. $95B0: sprite flags bit 5 set (behind).
BODY(func_9593_b14_body) {
    switch (entry) { case 1: goto l_95B0; default: break; }
    ldy_imm(0x1E);
    if (!jsr(0x9595, func_F67C)) return;
    if (bcs()) goto l_95B0;
    lda_absx(obj_y);
    cmp_imm(0x70);
    if (bcc()) goto l_95B0;
    lda_imm(0x90);
    sta_absx(obj_work_a);
    if (!jsr(0x95A6, func_95B9_b14)) return;
    if (bcc()) goto l_95B0;
    lda_imm(0x70);
    sta_absx(obj_y);
l_95B0:
    lda_absx(obj_sprite_flags);
    ora_imm(0x20);
    sta_absx(obj_sprite_flags);
    return rts();
}
ENTRY(func_9593_b14, func_9593_b14_body, 0);
ENTRY(func_95B0_b14, func_9593_b14_body, 1);

// $95B9: spot test: carry set with Y = the first slot of 31..16 other than X (kept in
// tmp_00) in use, tangible, at the same obj_x and at obj_y = obj_work_a,X; none: carry
// clear. $95BD loops from the slot in Y, $95DD steps to the next; $95E3: the RTS.
BODY(func_95B9_b14_body) {
    switch (entry) {
    case 1: goto l_95BD;
    case 2: goto l_95DD;
    case 3: goto l_95E3;
    default: break;
    }
    stx_zp(tmp_00);
    ldy_imm(0x1F);
l_95BD:
    cpy_zp(tmp_00);
    if (beq()) goto l_95DD;
    lda_absy(obj_flags);
    if (bpl()) goto l_95DD;
    lda_absy(obj_sprite_flags);
    and_imm(0x04);
    if (bne()) goto l_95DD;
    lda_absy(obj_x);
    cmp_absx(obj_x);
    if (bne()) goto l_95DD;
    lda_absy(obj_y);
    cmp_absx(obj_work_a);
    if (beq()) goto l_95E3;  // equal: carry set
l_95DD:
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_95BD;
    clc();
l_95E3:
    return rts();
}
ENTRY(func_95B9_b14, func_95B9_b14_body, 0);
ENTRY(func_95BD_b14, func_95B9_b14_body, 1);
ENTRY(func_95DD_b14, func_95B9_b14_body, 2);
ENTRY(func_95E3_b14, func_95B9_b14_body, 3);
