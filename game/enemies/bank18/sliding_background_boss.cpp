// Sliding background boss (8 KB bank 18, runs at $B03B-$B166; record list at $B167): a
// boss drawn in the lower split's background that slides by that split's scroll (a push
// to 160 px, a return at 1.5 px per frame, 241 frames of rest), fires an aimed shot every
// 181 frames and, defeated, blacks out its palettes and hands over to a type $EF object.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// PpuUpdateRecord list written when the boss is defeated, ended by $FF.
constexpr uint16_t slide_boss_ppu_records = 0xB167;
// ppu_update_buffer holds $0780-$07FF: a list without its end byte stops there instead of
// running on through page 0.
constexpr uint8_t kUpdateBufferSize = 0x80;
}  // namespace

// $B03B: obj_work_a 0: a type $50 shot (animation $77) 56 px below the boss, aimed at the
// player at 4 px per frame, and obj_work_a = $B5 (no free slot: tried again next frame);
// obj_work_a -= 1. Slide by split2_scroll_x:split_scroll_x: resting while obj_work_b
// counts; even obj_work_c pushes (speed + $0010 a frame up to $0300, clamp at $A0, then
// return at $0180, obj_work_c = 1); odd returns until the scroll passes 0 (then 241 frames
// of rest, obj_work_c = 2). Brick step ($A003). hp 0: background palettes 1-3 black, the
// record list copied, slot 16 becomes type $EF, the split scroll cleared.
ROUTINE(func_903B_b9) {
    lda_absx(obj_work_a);
    if (bne()) goto l_B08E;
    if (!jsr(0xB040, func_FC53)) return;
    if (bcs()) goto l_B091;
    lda_imm(0x77);
    if (!jsr(0xB047, func_F846)) return;
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    clc();
    adc_imm(0x38);
    sta_absy(obj_y);
    lda_imm(0x80);
    sta_absy(obj_hit_attr);
    lda_imm(0x50);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    sta_zp(tmp_02);
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    sta_zp(tmp_03);
    sty_zp(tmp_0f);
    stx_zp(tmp_0e);
    ldx_zp(tmp_0f);
    if (!jsr(0xB07D, func_FC63)) return;
    ldy_zp(tmp_0f);
    ldx_zp(tmp_0e);
    lda_zp(tmp_0c);
    sta_absy(obj_dir);
    lda_imm(0xB5);
    sta_absx(obj_work_a);
l_B08E:
    dec_absx(obj_work_a);
l_B091:
    lda_absx(obj_work_b);
    if (beq()) goto l_B09C;
    dec_absx(obj_work_b);
    jmp_label();
    goto l_B10F;
l_B09C:
    lda_absx(obj_work_c);
    and_imm(0x01);
    if (bne()) goto l_B0E5;
    clc();
    lda_zp(split_scroll_x);
    adc_absx(obj_xspeed_sub);
    sta_zp(split_scroll_x);
    lda_zp(split2_scroll_x);
    adc_absx(obj_xspeed);
    sta_zp(split2_scroll_x);
    cmp_imm(0xA0);
    if (bcc()) goto l_B0C9;
    lda_imm(0xA0);
    sta_zp(split2_scroll_x);
    lda_imm(0x80);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_xspeed);
    sta_absx(obj_work_c);
    if (bne()) goto l_B10F;
l_B0C9:
    lda_absx(obj_xspeed_sub);
    clc();
    adc_imm(0x10);
    sta_absx(obj_xspeed_sub);
    lda_absx(obj_xspeed);
    adc_imm(0x00);
    sta_absx(obj_xspeed);
    cmp_imm(0x03);
    if (bne()) goto l_B10F;
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    if (beq()) goto l_B10F;
l_B0E5:
    sec();
    lda_zp(split_scroll_x);
    sbc_absx(obj_xspeed_sub);
    sta_zp(split_scroll_x);
    lda_zp(split2_scroll_x);
    sbc_absx(obj_xspeed);
    sta_zp(split2_scroll_x);
    if (bcs()) goto l_B10F;
    lda_imm(0x00);
    sta_zp(split_scroll_x);
    sta_zp(split2_scroll_x);
    sta_absx(obj_xspeed_sub);
    sta_absx(obj_xspeed);
    lda_imm(0xF1);
    sta_absx(obj_work_b);
    lda_imm(0x02);
    sta_absx(obj_work_c);
    dec_absx(obj_work_b);
l_B10F:
    if (!jsr_addr(0xB10F, 0xA003)) return;
    lda_absx(obj_hp);
    if (bne()) goto l_B166;
    sta_zp(split2_scroll_x);
    sta_zp(split2_nametable);
    ldy_imm(0x0B);
l_B11D:
    lda_imm(0x0F);
    sta_absy(palette_buffer + 4);
    sta_absy(palette_base + 4);
    dey();
    if (bpl_back()) goto l_B11D;
    sty_zp(palette_upload_flag);
    ldy_imm(0x00);
l_B12C:
    lda_absy(slide_boss_ppu_records);
    sta_absy(ppu_update_buffer);
    iny();
    if (g_cpu.Y == kUpdateBufferSize) goto l_B137;
    cmp_imm(0xFF);
    if (bne_back()) goto l_B12C;
l_B137:
    sta_zp(ppu_update_flag);
    lda_imm(0x80);
    sta_abs(obj_flags + 16);
    lda_imm(0x90);
    sta_abs(obj_sprite_flags + 16);
    lda_imm(0x6D);
    sta_abs(obj_anim + 16);
    lda_imm(0xEF);
    sta_abs(obj_type + 16);
    lda_imm(0xA3);
    sta_abs(obj_yspeed_sub + 16);
    lda_imm(0x04);
    sta_abs(obj_yspeed + 16);
    lda_imm(0x00);
    sta_abs(obj_anim_timer + 16);
    sta_abs(obj_anim_frame + 16);
    sta_abs(obj_hit_attr + 16);
    sta_zp(split2_scroll_x);
    sta_zp(split2_nametable);
l_B166:
    return rts();
}
