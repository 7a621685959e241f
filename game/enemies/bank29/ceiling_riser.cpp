// Ceiling riser (8 KB bank 29, $A735-$A7CA): rises 2 px a frame under a ceiling probe, leaves
// one harmless puff once it is above its line, and at the ceiling shows the explosion and
// becomes type $56.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t child_x_offset_table = 0xA731;  // (low, high) pairs by obj_dir AND 2
constexpr uint8_t kCeilingSet = 0x17;
constexpr uint8_t kExplosionAnim = 0x71;
constexpr uint8_t kCeilingType = 0x56;
constexpr uint8_t kLowLineType = 0x29;  // this type makes its puff below line $B4
constexpr uint8_t kLowLine = 0xB4;
constexpr uint8_t kLine = 0x62;
constexpr uint8_t kPuffAnim = 0x68;
}  // namespace

// $A735: state 0 sets the rise speed $02:$00 and goes on at once. $A74A: unless state bit 1
// is set, one rise under ceiling set $17; a hit takes the next state, animation $71 and type
// $56 and ends the frame. Then, once, above the line (type $29: $B4, others $62), a puff of
// type 0 (animation $68, harmless, hp 0) 4 px up and ahead by child_x_offset_table, tried
// once even with no free slot. X kept.
BODY(func_A735_b14_body) {
    switch (entry) {
    case 1: goto l_A74A;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A74A;
    sta_absx(obj_work_a);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x02);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
l_A74A:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_A76B;
    ldy_imm(kCeilingSet);
    if (!jsr(0xA753, func_F642)) return;
    if (bcc()) goto l_A76B;
    inc_absx(obj_flags);
    lda_imm(kExplosionAnim);
    if (!jsr(0xA75D, func_F835)) return;
    lda_imm(0x00);
    sta_absx(obj_work_a);
    lda_imm(kCeilingType);
    sta_absx(obj_type);
    return rts();
l_A76B:
    lda_absx(obj_work_a);
    if (bne()) goto l_A7CA;
    lda_absx(obj_type);
    cmp_imm(kLowLineType);
    if (bne()) goto l_A780;
    lda_absx(obj_y);
    cmp_imm(kLowLine);
    if (bcs()) goto l_A7CA;
    if (bcc()) goto l_A787;
l_A780:
    lda_absx(obj_y);
    cmp_imm(kLine);
    if (bcs()) goto l_A7CA;
l_A787:
    inc_absx(obj_work_a);
    if (!jsr(0xA78A, func_FC53)) return;
    if (bcs()) goto l_A7CA;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    clc();
    lda_absx(obj_x);
    adc_absy(child_x_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(child_x_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x04);
    sta_absy(obj_y);
    lda_imm(0x00);
    sta_absy(obj_type);
    sta_absy(obj_hit_attr);
    sta_absy(obj_hp);
    lda_imm(kPuffAnim);
    return jmp(func_F846);
l_A7CA:
    return rts();
}
ENTRY(func_A735_b14, func_A735_b14_body, 0);
ENTRY(func_A74A_b14, func_A735_b14_body, 1);
