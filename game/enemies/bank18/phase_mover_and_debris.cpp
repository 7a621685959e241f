// Phase-offset mover and falling debris (8 KB bank 18, $AC97-$AD34): a straight flyer with a
// repeating cycle of sixteen small velocity offsets on top, and a piece that falls under
// gravity while it drifts sideways. Neither meets the background.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Sixteen phases each, by obj_work_a.
constexpr uint16_t phase_y_offset_sub_table = 0xAD8E;
constexpr uint16_t phase_y_offset_table = 0xAD9E;  // signed
constexpr uint16_t phase_x_offset_sub_table = 0xADAE;
constexpr uint16_t phase_x_offset_table = 0xADBE;  // signed
}  // namespace

// $AC97: straight move by the speeds and obj_dir (bit 0 right, bit 3 up; $ACA7 the vertical
// move on), then ($ACB7) the phase offset of obj_work_a, unmasked: a y offset whose sign-
// extended sum with obj_y_screen is not 0 frees the slot; the x offset carries into
// obj_x_screen. Each phase lasts obj_work_c frames (counted in obj_work_b, decremented
// first), and obj_work_c grows by one after every sixteenth phase.
BODY(func_8C97_b9_body) {
    switch (entry) {
    case 1: goto l_ACA7;
    case 2: goto l_ACB7;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_ACA4;
    if (!jsr(0xAC9E, func_F71D)) return;
    jmp_label();
    goto l_ACA7;
l_ACA4:
    if (!jsr(0xACA4, func_F73B)) return;
l_ACA7:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_ACB4;
    if (!jsr(0xACAE, func_F779)) return;
    jmp_label();
    goto l_ACB7;
l_ACB4:
    if (!jsr(0xACB4, func_F759)) return;
l_ACB7:
    ldy_absx(obj_work_a);
    lda_imm(0x00);
    sta_zp(tmp_00);
    sta_zp(tmp_01);
    lda_absy(phase_y_offset_table);
    if (bpl()) goto l_ACC7;
    dec_zp(tmp_00);
l_ACC7:
    clc();
    lda_absx(obj_y_sub);
    adc_absy(phase_y_offset_sub_table);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absy(phase_y_offset_table);
    sta_absx(obj_y);
    lda_absx(obj_y_screen);
    adc_zp(tmp_00);
    if (beq()) goto l_ACE7;
    lda_imm(0x00);
    sta_absx(obj_flags);
    return rts();
l_ACE7:
    lda_absy(phase_x_offset_table);
    if (bpl()) goto l_ACEE;
    dec_zp(tmp_01);
l_ACEE:
    clc();
    lda_absx(obj_x_sub);
    adc_absy(phase_x_offset_sub_table);
    sta_absx(obj_x_sub);
    lda_absx(obj_x);
    adc_absy(phase_x_offset_table);
    sta_absx(obj_x);
    lda_absx(obj_x_screen);
    adc_zp(tmp_01);
    sta_absx(obj_x_screen);
    dec_absx(obj_work_b);
    if (bne()) goto l_AD24;
    lda_absx(obj_work_a);
    clc();
    adc_imm(0x01);
    and_imm(0x0F);
    sta_absx(obj_work_a);
    if (bne()) goto l_AD1E;
    inc_absx(obj_work_c);
l_AD1E:
    lda_absx(obj_work_c);
    sta_absx(obj_work_b);
l_AD24:
    return rts();
}
ENTRY(func_8C97_b9, func_8C97_b9_body, 0);
ENTRY(func_8CA7_b9, func_8C97_b9_body, 1);
ENTRY(func_8CB7_b9, func_8C97_b9_body, 2);

// $AD25: falling piece: the signed y speed with gravity, then a drift right (obj_dir bit 0)
// or left by the x speed, whose RTS ends the frame.
ROUTINE(func_8D25_b9) {
    if (!jsr(0xAD25, func_F797)) return;
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_AD32;
    return jmp(func_F71D);
l_AD32:
    return jmp(func_F73B);
}
