// Walker tails and the forward shot (8 KB bank 29, $A4AF-$A4B9, $A561-$A56F, $A698-$A6BC,
// $AA55-$AA71 and $AA9A-$AADB, offsets $AADC-$AADF): the ends of the walkers at $A498, $A66B
// and $AA0A after their sideways moves, and the shot the walker at $AA0A launches.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t forward_shot_offsets = 0xAADC;  // 16-bit x offsets: facing right, left
}  // namespace

// $A4AF: next state when the player is under $40 px away (low byte of the distance).
// $A4B9: the RTS. X kept.
BODY(func_A4AF_b14_body) {
    switch (entry) { case 1: goto l_A4B9; default: break; }
    if (!jsr(0xA4AF, func_F8C2)) return;
    cmp_imm(0x40);
    if (bcs()) goto l_A4B9;
    inc_absx(obj_flags);
l_A4B9:
    return rts();
}
ENTRY(func_A4AF_b14, func_A4AF_b14_body, 0);
ENTRY(func_A4B9_b14, func_A4AF_b14_body, 1);

// $A561: y speed $03:$00, then up by it without collision. X kept.
ROUTINE(func_A561_b14) {
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absx(obj_yspeed);
    return jmp(func_F779);
}

// $A698 (C = the sideways move was blocked): a blocked frame counts obj_work_c and moves
// down by the y speed ($A69D); $A6A0: once counted it moves down on every frame; otherwise,
// once only (obj_work_b), the player under 8 px away gives the next state and animation
// $33. $A6BC: the RTS. X kept.
BODY(func_A698_b14_body) {
    switch (entry) { case 1: goto l_A6A0; case 2: goto l_A6BC; case 3: goto l_A69D; default: break; }
    if (bcc()) goto l_A6A0;
    inc_absx(obj_work_c);
l_A69D:
    return jmp(func_F759);
l_A6A0:
    lda_absx(obj_work_c);
    if (bne_back()) goto l_A69D;
    lda_absx(obj_work_b);
    if (bne()) goto l_A6BC;
    if (!jsr(0xA6AA, func_F8C2)) return;
    cmp_imm(0x08);
    if (bcs()) goto l_A6BC;
    inc_absx(obj_flags);
    inc_absx(obj_work_b);
    lda_imm(0x33);
    if (!jsr(0xA6B9, func_F835)) return;
l_A6BC:
    return rts();
}
ENTRY(func_A698_b14, func_A698_b14_body, 0);
ENTRY(func_A6A0_b14, func_A698_b14_body, 1);
ENTRY(func_A6BC_b14, func_A698_b14_body, 2);
ENTRY(func_A69D_b14, func_A698_b14_body, 3);

// $AA55: fall step (probe sets $20/$21); landed: y speed $03:$44 up, next state,
// animation $3D; in the air animation $3C ($AA6D); $AA6F: animation A. X kept.
BODY(func_AA55_b14_body) {
    switch (entry) { case 1: goto l_AA6D; case 2: goto l_AA6F; default: break; }
    ldy_imm(0x20);
    if (!jsr(0xAA57, func_F67C)) return;
    if (bcc()) goto l_AA6D;
    lda_imm(0x44);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    lda_imm(0x3D);
    if (bne()) goto l_AA6F;
l_AA6D:
    lda_imm(0x3C);
l_AA6F:
    return jmp(func_F835);
}
ENTRY(func_AA55_b14, func_AA55_b14_body, 0);
ENTRY(func_AA6D_b14, func_AA55_b14_body, 1);
ENTRY(func_AA6F_b14, func_AA55_b14_body, 2);

// $AA9A: a shot (type $1D, animation $3E, hit_attr $C0, 1 hp) in a free slot 31..16, facing
// and y of X, x = X's x + the 16-bit offset for obj_dir AND 2; none free: C = 1 and nothing
// changed ($AADB: the RTS). X kept.
BODY(func_AA9A_b14_body) {
    switch (entry) { case 1: goto l_AADB; default: break; }
    if (!jsr(0xAA9A, func_FC53)) return;
    if (bcs()) goto l_AADB;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(forward_shot_offsets);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(forward_shot_offsets + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(0x3E);
    if (!jsr(0xAACE, func_F846)) return;
    lda_imm(0x1D);
    sta_absy(obj_type);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
l_AADB:
    return rts();
}
ENTRY(func_AA9A_b14, func_AA9A_b14_body, 0);
ENTRY(func_AADB_b14, func_AA9A_b14_body, 1);
