// Companion launcher (8 KB bank 28, $9B44-$9C18): wakes when the player comes within 117 px,
// drops to the floor, calls up a type-$24 companion at the top of the screen, plays $39 when
// the companion comes within 47 px of its height, and calls the next one 120 frames later.
#include "game/enemies/bank28/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_9BE2_b14();

// $9B44: state 0 waits for a distance of 117 px or less (else returns through $9B43), then
// state 1 and the sprite facing. $9B58: shows itself. $9B67: falling (state bit 1 clear) by
// the gravity step with probe sets $24/$25 until it lands (state 2). $9B78: faces the player,
// flipping the sprite when the heading changes. $9B8D: with obj_work_b at 0 a companion
// ($9BE2) whose slot, as the search left Y, goes to obj_work_a; 120 frames, not arrived.
// $9BA6: until arrival, the slot's |obj_y - obj_y,X| below 48 ($9BBD) plays $39 once and
// marks it arrived. $9BD1: counts obj_work_b and restarts $38 whenever the animation wraps.
// $9BE1: returns.
BODY(func_9B44_b14_body) {
    switch (entry) {
    case 1: goto l_9B58;
    case 2: goto l_9B67;
    case 3: goto l_9B78;
    case 4: goto l_9B8D;
    case 5: goto l_9BA6;
    case 6: goto l_9BBD;
    case 7: goto l_9BD1;
    case 8: goto l_9BE1;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_9B58;
    if (!jsr(0x9B4B, func_F8C2)) return;
    cmp_imm(0x76);
    if (bcs_back()) return tail(func_9B43_b14);
    inc_absx(obj_flags);
    if (!jsr(0x9B55, func_F883)) return;
l_9B58:
    lda_absx(obj_sprite_flags);
    and_imm(0x04);
    if (beq()) goto l_9B67;
    lda_absx(obj_sprite_flags);
    and_imm(0xFB);
    sta_absx(obj_sprite_flags);
l_9B67:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_9B78;
    ldy_imm(0x24);
    if (!jsr(0x9B70, func_F67C)) return;
    if (bcc()) goto l_9BE1;
    inc_absx(obj_flags);
l_9B78:
    lda_absx(obj_dir);
    pha();
    if (!jsr(0x9B7C, func_F869)) return;
    pla();
    cmp_absx(obj_dir);
    if (beq()) goto l_9B8D;
    lda_absx(obj_sprite_flags);
    eor_imm(0x40);
    sta_absx(obj_sprite_flags);
l_9B8D:
    lda_absx(obj_work_b);
    if (bne()) goto l_9BA6;
    if (!jsr(0x9B92, func_9BE2_b14)) return;
    sty_zp(tmp_00);
    lda_zp(tmp_00);
    sta_absx(obj_work_a);
    lda_imm(0x78);
    sta_absx(obj_work_b);
    lda_imm(0x00);
    sta_absx(obj_work_c);
l_9BA6:
    lda_absx(obj_work_c);
    if (bne()) goto l_9BD1;
    lda_absx(obj_work_a);
    tay();
    lda_absy(obj_y);
    sec();
    sbc_absx(obj_y);
    if (bcs()) goto l_9BBD;
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
l_9BBD:
    cmp_imm(0x30);
    if (bcs()) goto l_9BE1;
    lda_absx(obj_anim);
    cmp_imm(0x39);
    if (beq()) goto l_9BD1;
    lda_imm(0x39);
    if (!jsr(0x9BCA, func_F835)) return;
    inc_absx(obj_work_c);
    return rts();
l_9BD1:
    dec_absx(obj_work_b);
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_9BE1;
    lda_imm(0x38);
    if (!jsr(0x9BDE, func_F835)) return;
l_9BE1:
    return rts();
}
ENTRY(func_9B44_b14, func_9B44_b14_body, 0);
ENTRY(func_9B58_b14, func_9B44_b14_body, 1);
ENTRY(func_9B67_b14, func_9B44_b14_body, 2);
ENTRY(func_9B78_b14, func_9B44_b14_body, 3);
ENTRY(func_9B8D_b14, func_9B44_b14_body, 4);
ENTRY(func_9BA6_b14, func_9B44_b14_body, 5);
ENTRY(func_9BBD_b14, func_9B44_b14_body, 6);
ENTRY(func_9BD1_b14, func_9B44_b14_body, 7);
ENTRY(func_9BE1_b14, func_9B44_b14_body, 8);

// $9BE2: the companion (X = the launcher, kept): a free slot Y (none: returns with Y = 15)
// takes the launcher's obj_dir and x, y 4, obj_work_a = the launcher's y, animation $94,
// hit $CA, type $24 and 8 hit points. $9C18: returns.
BODY(func_9BE2_b14_body) {
    switch (entry) { case 1: goto l_9C18; default: break; }
    if (!jsr(0x9BE2, func_FC53)) return;
    if (bcs()) goto l_9C18;
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_imm(0x04);
    sta_absy(obj_y);
    lda_absx(obj_y);
    sta_absy(obj_work_a);
    lda_imm(0x94);
    if (!jsr(0x9C06, func_F846)) return;
    lda_imm(0xCA);
    sta_absy(obj_hit_attr);
    lda_imm(0x24);
    sta_absy(obj_type);
    lda_imm(0x08);
    sta_absy(obj_hp);
l_9C18:
    return rts();
}
ENTRY(func_9BE2_b14, func_9BE2_b14_body, 0);
ENTRY(func_9C18_b14, func_9BE2_b14_body, 1);
