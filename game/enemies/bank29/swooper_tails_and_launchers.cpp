// Swooper tails and child launchers (8 KB bank 29, $AD65-$AD99, $ADC2-$ADD4, $ADD9-$AE27 and
// $AE42-$AEB3, row offsets $AEB4-$AEC2): the ambusher's hover trigger and hover timer, its
// one-child drop, and a launcher of up to five children placed by an offset table.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t child_x_offset_table = 0xA731;  // 16-bit x offsets by obj_dir AND 2
constexpr uint16_t row_x_offsets = 0xAEB4;         // 16-bit x offset of child i at 2i
constexpr uint16_t row_y_offsets = 0xAEBE;         // y offset of child i
}  // namespace

// $AD65 (after a horizontal move): once per object (obj_work_b), at $50 px or more from the
// player: next state, y speed $00:$80 and the sprite turned against the heading (heading
// right: facing left; $AD91: facing right). $AD99: the RTS. X kept.
BODY(func_AD65_b14_body) {
    switch (entry) { case 1: goto l_AD99; case 2: goto l_AD91; default: break; }
    lda_absx(obj_work_b);
    if (bne()) goto l_AD99;
    if (!jsr(0xAD6A, func_F8C2)) return;
    cmp_imm(0x50);
    if (bcc()) goto l_AD99;
    inc_absx(obj_flags);
    inc_absx(obj_work_b);
    lda_imm(0x80);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_yspeed);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_AD91;
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    sta_absx(obj_sprite_flags);
    return rts();
l_AD91:
    lda_absx(obj_sprite_flags);
    ora_imm(0x40);
    sta_absx(obj_sprite_flags);
l_AD99:
    return rts();
}
ENTRY(func_AD65_b14, func_AD65_b14_body, 0);
ENTRY(func_AD99_b14, func_AD65_b14_body, 1);
ENTRY(func_AD91_b14, func_AD65_b14_body, 2);

// $ADC2 (after a vertical move): obj_work_a counts down; at 0 it is reloaded with 60 and
// obj_dir turns (EOR 3). X kept.
ROUTINE(func_ADC2_b14) {
    dec_absx(obj_work_a);
    if (bne_back()) return tail(func_AD99_b14);
    lda_imm(0x3C);
    sta_absx(obj_work_a);
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    return rts();
}

// $ADD9: one child into a free slot 31..16 (none: nothing): obj_dir of the parent, x ahead by
// child_x_offset_table (16-bit, by obj_dir AND 2), $18 lines below (8-bit), animation $35,
// type $2F, hit attributes $CF, 1 hit point, y speed $04:$50. $AE27: the RTS. X kept;
// tmp_01 = the child.
BODY(func_ADD9_b14_body) {
    switch (entry) { case 1: goto l_AE27; default: break; }
    if (!jsr(0xADD9, func_FC53)) return;
    if (bcs()) goto l_AE27;
    sty_zp(tmp_01);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(child_x_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(child_x_offset_table + 1);
    ldy_zp(tmp_01);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    clc();
    adc_imm(0x18);
    sta_absy(obj_y);
    lda_imm(0x35);
    if (!jsr(0xAE0B, func_F846)) return;
    lda_imm(0x2F);
    sta_absy(obj_type);
    lda_imm(0xCF);
    sta_absy(obj_hit_attr);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(0x50);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_yspeed);
l_AE27:
    return rts();
}
ENTRY(func_ADD9_b14, func_ADD9_b14_body, 0);
ENTRY(func_AE27_b14, func_ADD9_b14_body, 1);

// $AE42: children tmp_01 up to 4 (one at least), each into a free slot 31..16 (none: the
// row stops): obj_dir of the parent, placed by row_x_offsets (16-bit at 2 * tmp_01, the
// index taken modulo 256) and row_y_offsets (8-bit), animation $41, type $3B, hit attributes
// $C0, 1 hit point, x speed 0, y speed $01:$33, work bytes 8, 8, $10. $AE99: from the store
// of A into obj_work_b,Y on. $AEB3: the RTS. X kept; tmp_00 = the last child.
BODY(func_AE42_b14_body) {
    switch (entry) { case 1: goto l_AE99; case 2: goto l_AEB3; default: break; }
l_AE42:
    if (!jsr(0xAE42, func_FC53)) return;
    if (bcs()) goto l_AEB3;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    lda_zp(tmp_01);
    asl_a();
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(row_x_offsets);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(row_x_offsets + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    ldy_zp(tmp_01);
    lda_absx(obj_y);
    clc();
    adc_absy(row_y_offsets);
    ldy_zp(tmp_00);
    sta_absy(obj_y);
    lda_imm(0x41);
    if (!jsr(0xAE7A, func_F846)) return;
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    sta_absy(obj_xspeed);
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(0x01);
    sta_absy(obj_hp);
    lda_imm(0x3B);
    sta_absy(obj_type);
    lda_imm(0x08);
    sta_absy(obj_work_a);
l_AE99:
    sta_absy(obj_work_b);
    lda_imm(0x10);
    sta_absy(obj_work_c);
    lda_imm(0x33);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x01);
    sta_absy(obj_yspeed);
    inc_zp(tmp_01);
    lda_zp(tmp_01);
    cmp_imm(0x05);
    if (bcc_back()) goto l_AE42;
l_AEB3:
    return rts();
}
ENTRY(func_AE42_b14, func_AE42_b14_body, 0);
ENTRY(func_AE99_b14, func_AE42_b14_body, 1);
ENTRY(func_AEB3_b14, func_AE42_b14_body, 2);
