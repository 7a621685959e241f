// Leaping walker (8 KB bank 28, $8CD3-$8DC3): patrols and turns at walls; a player within
// $40 px starts its wind-up (animation $6A), at that animation's frame 2 it leaps (animation
// $6B, 7.30 px/frame up) releasing one child (type 9), and after the landing it faces the
// player, pauses 16 frames and walks on at 2 px/frame. leap_child_x_offset_table ($8DC4-
// $8DC7) follows its RTS.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t leap_child_x_offset_table = 0x8DC4;  // (low, high) pairs by obj_dir AND 2

// Entry labels of the two bodies, by selector.
constexpr uint16_t k8CD3Labels[4] = {0x8CD3, 0x8CEF, 0x8CFE, 0x8D00};
constexpr uint16_t k8D03Labels[6] = {0x8D03, 0x8D05, 0x8D0D, 0x8D23, 0x8D9C, 0x8DC3};

// The leaping walker's frame from `at` on. $8CD3: the fall step (probe sets 0/1) with its
// landing rotated into tmp_0f bit 0; animation $6A goes to the turn at $8D03 with the carry
// set; the pause after the landing counts down. $8CEF: the walk by obj_dir bit 0 (right
// with wall set 0, left at $8CFE with set 1, $8D00: F5C4 with the caller's Y). $8D03: carry
// set turns obj_dir back ($8D05). $8D0D: state 0 starts the wind-up when the player is
// less than $40 px away. $8D23: at frame 2 of the wind-up the leap: animation $6B, hit
// attribute bits 6 and 5 exchanged, 16 px up at 7.30 px/frame, one child ahead by the table
// (none free: on to $8D9C). $8D9C: the landing after the leap: animation $6D, facing the
// player, x speed 2.00, a 16-frame pause. $8DC3: the RTS. X kept.
template <uint16_t kStart>
void leaper_code(uint16_t at) {
    switch (at) {
    case 0x8CD3: goto l_8CD3;
    case 0x8CEF: goto l_8CEF;
    case 0x8CFE: goto l_8CFE;
    case 0x8D00: goto l_8D00;
    case 0x8D03: goto l_8D03;
    case 0x8D05: goto l_8D05;
    case 0x8D0D: goto l_8D0D;
    case 0x8D23: goto l_8D23;
    case 0x8D9C: goto l_8D9C;
    case 0x8DC3: goto l_8DC3;
    default: break;
    }
l_8CD3:
    ldy_imm(0x00);
    if (!jsr(0x8CD5, func_F67C)) return;
    rol_zp(tmp_0f);
    lda_absx(obj_anim);
    cmp_imm(0x6A);
    if (beq()) goto l_8D03;
    lda_absx(obj_work_b);
    if (beq()) goto l_8CEF;
    lda_absx(obj_work_a);
    if (beq()) goto l_8CEF;
    dec_absx(obj_work_a);
    return rts();
l_8CEF:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8CFE;
    ldy_imm(0x00);
    if (!jsr(0x8CF8, func_F580)) return;
    jmp_label();
    goto l_8D03;
l_8CFE:
    ldy_imm(0x01);
l_8D00:
    if (!jsr(0x8D00, func_F5C4)) return;
l_8D03:
    if (bcc()) goto l_8D0D;
l_8D05:
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_8D0D:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8D23;
    if (!jsr(0x8D14, func_F8C2)) return;
    cmp_imm(0x40);
    if (bcs()) goto l_8D23;
    inc_absx(obj_flags);
    lda_imm(0x6A);
    if (!jsr(0x8D20, func_F835)) return;
l_8D23:
    lda_absx(obj_anim);
    cmp_imm(0x6A);
    if (bne()) goto l_8D9C;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_8D9C;
    lda_imm(0x6B);
    if (!jsr(0x8D33, func_F835)) return;
    lda_absx(obj_hit_attr);
    eor_imm(0x60);
    sta_absx(obj_hit_attr);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x10);
    sta_absx(obj_y);
    lda_imm(0x4D);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x07);
    sta_absx(obj_yspeed);
    if (!jsr(0x8D51, func_FC53)) return;
    if (bcs()) goto l_8D9C;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(leap_child_x_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(leap_child_x_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(0x6C);
    if (!jsr(0x8D82, func_F846)) return;
    lda_imm(0xC2);
    sta_absy(obj_hit_attr);
    lda_imm(0x44);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absy(obj_yspeed);
    lda_imm(0x09);
    sta_absy(obj_type);
    jmp_label();
    goto l_8DC3;
l_8D9C:
    lda_absx(obj_anim);
    cmp_imm(0x6B);
    if (bne()) goto l_8DC3;
    lda_zp(tmp_0f);
    and_imm(0x01);
    if (beq()) goto l_8DC3;
    lda_imm(0x6D);
    if (!jsr(0x8DAB, func_F835)) return;
    if (!jsr(0x8DAE, func_F869)) return;
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x02);
    sta_absx(obj_xspeed);
    lda_imm(0x10);
    sta_absx(obj_work_a);
    inc_absx(obj_work_b);
l_8DC3:
    return rts();
}
}  // namespace

// $8CD3: leaping walker step; the second body $8D03 enters the same code at the turn test.
BODY(func_8CD3_b14_body) { leaper_code<0x8CD3>(label_of(k8CD3Labels, 4, entry)); }
ENTRY(func_8CD3_b14, func_8CD3_b14_body, 0);
ENTRY(func_8CEF_b14, func_8CD3_b14_body, 1);
ENTRY(func_8CFE_b14, func_8CD3_b14_body, 2);
ENTRY(func_8D00_b14, func_8CD3_b14_body, 3);
BODY(func_8D03_b14_body) { leaper_code<0x8D03>(label_of(k8D03Labels, 6, entry)); }
ENTRY(func_8D03_b14, func_8D03_b14_body, 0);
ENTRY(func_8D05_b14, func_8D03_b14_body, 1);
ENTRY(func_8D0D_b14, func_8D03_b14_body, 2);
ENTRY(func_8D23_b14, func_8D03_b14_body, 3);
ENTRY(func_8D9C_b14, func_8D03_b14_body, 4);
ENTRY(func_8DC3_b14, func_8D03_b14_body, 5);
