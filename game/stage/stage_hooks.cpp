// Stage hooks (8 KB bank 9, run at $8000: entry table $8000-$8014, hooks $801B-$84FF).
// The stage loop calls these every frame through the bank's entry table; each one tests the
// stage (and mostly the camera screen) itself: the scrolled split, the object waves, the row
// of type-$EB objects, the tile animation with its block bursts, the background changes that
// enemies request, and the second background drawn into name table $2800.
// layout: runs at $8000
//
// ROM data of bank 9 read through the bus (the bank mapped at $8000): the tables named in
// game/stage/internal.h ($8105-$815C, $81B2-$81C9, $8271-$82D0, $83E6-$849F, $8500-$8517).
// Stage data read at $A000: metatile_tiles ($BB00-$BEFF), palette record 3 ($AABE-$AAD1).
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kTypeDebris = 0x19;     // debris of bursts and background changes
constexpr uint8_t kAnimDebris = 0x71;
constexpr uint8_t kTypeRowObject = 0xEB;  // the row of stage 15
constexpr uint8_t kTypeSecondBgCue = 0xFC;  // slot 31's type while the second background draws
constexpr uint8_t kSoundWave = 0x23;
constexpr uint8_t kSoundDebris = 0x27;
constexpr uint8_t kWaveDelay = 0x3C;      // frames between two wave groups
constexpr uint8_t kSlotRowFirst = 24;     // the type-$EB row takes slots 24-31
constexpr uint8_t kSlotLast = 31;
}  // namespace

// ---- entry table ($8000-$8014): one JMP per hook ------------------------------------------
// $8000: the scrolled split.
ROUTINE(func_A000_b4) { return jmp_addr(0x82D1); }
// $8003: the object waves.
ROUTINE(func_A003_b4) { return jmp_addr(0x8332); }
// $8006: the row of type-$EB objects.
ROUTINE(func_A006_b4) { return jmp_addr(0x84A0); }
// $8009: the tile animation and the block bursts.
ROUTINE(func_A009_b4) { return jmp_addr(0x801B); }
// $800C: the background change.
ROUTINE(func_A00C_b4) { return jmp_addr(0x81CA); }
// $800F: the palette cycler.
ROUTINE(func_A00F_b4) { return jmp_addr(0x8518); }
// $8012: the second background.
ROUTINE(func_A012_b4) { return jmp_addr(0x82F9); }

// ---- tile animation and block bursts ($801B-$81B1) ----------------------------------------
// $801B: stage 5 screens 5/$0E: tile records each 8th frame, shifted next frame; else bursts.
ROUTINE(func_A01B_b4) {
    lda_zp(stage);
    cmp_imm(0x05);
    if (bne()) goto l_802B;
    lda_zp(camera_screen);
    cmp_imm(0x05);
    if (beq()) goto l_8034;
    cmp_imm(0x0E);
    if (beq()) goto l_8034;
l_802B:
    lda_imm(0x00);
    sta_zp(tile_anim_timer);
    sta_zp(tile_anim_step);
    sta_zp(stage_hook_state);
l_8033:
    return rts();
l_8034:
    lda_zp(stage);
    sta_zp(prg_r7);
    if (!jsr(0x8038, func_FF6B)) return;
    lda_zp(stage_hook_state);
    if (beq()) goto l_8042;
    return jmp(func_A15D_b4);
l_8042:
    lda_zp(tile_anim_timer);
    inc_zp(tile_anim_timer);
    and_imm(0x07);
    if (beq()) goto l_806C;
    cmp_imm(0x01);
    if (bne_back()) goto l_8033;
    // The frame after: the same tiles 8 columns further right.
    ldx_imm(0x37);
l_8050:
    lda_absx(ppu_update_buffer + 1);
    clc();
    adc_imm(0x08);
    sta_absx(ppu_update_buffer + 1);
    txa();
    sec();
    sbc_imm(0x0B);
    tax();
    if (bcs_back()) goto l_8050;
    lda_imm(0xFF);
    sta_zp(ppu_update_flag);
    ldx_imm(0x18);
    if (!jsr(0x8066, func_A0ED_b4)) return;
    inc_zp(tile_anim_step);
    return rts();
l_806C:
    // Record headers: hi, lo + tmp_00, 7 (8 tiles), 11 bytes apart.
    ldx_imm(0x00);
    ldy_imm(0x00);
l_8070:
    lda_absy(tile_anim_addr_hi);
    sta_absx(ppu_update_buffer);
    lda_absy(tile_anim_addr_lo);
    clc();
    adc_zp(tmp_00);
    sta_absx(ppu_update_buffer + 1);
    lda_imm(0x07);
    sta_absx(ppu_update_buffer + 2);
    txa();
    clc();
    adc_imm(0x0B);
    tax();
    iny();
    cpy_imm(0x06);
    if (bne_back()) goto l_8070;
    // Tiles: group tmp_01 (0-3) puts three metatiles' top halves into one record and their
    // bottom halves into the next, two records on per metatile.
    lda_imm(0x00);
    sta_zp(tmp_01);
l_8092:
    lda_zp(tile_anim_step);
    and_imm(0x03);
    tax();
    lda_absx(tile_anim_step_base);
    ldx_zp(tmp_01);
    clc();
    adc_absx(tile_anim_group_base);
    sta_zp(tmp_02);
    lda_absx(tile_anim_buffer_offset);
    tax();
    lda_imm(0x03);
    sta_zp(tmp_00);
l_80AA:
    ldy_zp(tmp_02);
    lda_absy(tile_anim_metatiles);
    tay();
    lda_absy(0xBB00);
    sta_absx(ppu_update_buffer + 3);
    lda_absy(0xBC00);
    sta_absx(ppu_update_buffer + 4);
    lda_absy(0xBD00);
    sta_absx(ppu_update_buffer + 14);
    lda_absy(0xBE00);
    sta_absx(ppu_update_buffer + 15);
    inc_zp(tmp_02);
    txa();
    clc();
    adc_imm(0x16);
    tax();
    dec_zp(tmp_00);
    if (bne_back()) goto l_80AA;
    inc_zp(tmp_01);
    lda_zp(tmp_01);
    cmp_imm(0x04);
    if (bne_back()) goto l_8092;
    lda_imm(0xFF);
    sta_abs(ppu_update_buffer + 66);
    sta_zp(ppu_update_flag);
    ldx_imm(0x1C);
    if (!jsr(0x80E4, func_A0ED_b4)) return;
    return rts();
}

// $80ED: obj_y of slots X.. := the y values of step tile_anim_step AND 3; $80F5: A, tmp_00 given.
BODY(func_A0ED_b4_body) {
    switch (entry) {
    case 1: goto l_80F5;
    default: break;
    }
    lda_imm(0x04);
    sta_zp(tmp_00);
    lda_zp(tile_anim_step);
    and_imm(0x03);
l_80F5:
    asl_a();
    asl_a();
    tay();
l_80F8:
    lda_absy(tile_anim_object_y);
    sta_absx(obj_y);
    iny();
    inx();
    dec_zp(tmp_00);
    if (bne_back()) goto l_80F8;
    return rts();
}
ENTRY(func_A0ED_b4, func_A0ED_b4_body, 0);
ENTRY(func_A0F5_b4, func_A0ED_b4_body, 1);

// $815D: burst step stage_hook_state (below 8): block of layout $1E, debris; $8197: debris Y at A.
BODY(func_A15D_b4_body) {
    switch (entry) {
    case 1: goto l_8197;
    default: break;
    }
    lda_zp(stage_hook_state);
    and_imm(0x0F);
    cmp_imm(0x08);
    if (bcs()) goto l_81B0;
    tax();
    lda_absx(burst_block_index);
    sta_zp(block_index);
    lda_imm(0x00);
    sta_zp(tmp_10);
    ldy_imm(0x1E);
    if (!jsr(0x8171, func_EEAB)) return;
    ldx_imm(0x00);
    if (!jsr(0x8176, func_FC53)) return;
    if (bcs()) goto l_81AE;
    lda_imm(kAnimDebris);
    if (!jsr(0x817D, func_F846)) return;
    lda_imm(kTypeDebris);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_work_a);
    sta_absy(obj_hit_attr);
    lda_abs(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_zp(stage_hook_state);
    and_imm(0x07);
l_8197:
    tax();
    lda_absx(burst_object_y);
    sta_absy(obj_y);
    lda_absx(burst_object_x);
    sta_absy(obj_x);
    txa();
    and_imm(0x03);
    if (bne()) goto l_81AE;
    lda_imm(kSoundDebris);
    if (!jsr(0x81AB, func_F89A)) return;
l_81AE:
    inc_zp(stage_hook_state);
l_81B0:
    return rts();
}
ENTRY(func_A15D_b4, func_A15D_b4_body, 0);
ENTRY(func_A197_b4, func_A15D_b4_body, 1);

// ---- background change ($81CA-$8270) ------------------------------------------------------
// $81CA: per frame one listed block and debris while bg_change bit 7; its end: stage 2 palette.
ROUTINE(func_A1CA_b4) {
    lda_zp(bg_change);
    if (bpl()) goto l_8220;
    and_imm(0x0F);
    ldx_zp(stage);
    clc();
    adc_absx(bg_change_base);
    tay();
    lda_absy(bg_change_block);
    cmp_imm(0xFF);
    if (bne()) goto l_8221;
    lda_zp(bg_change);
    and_imm(0x7F);
    sta_zp(bg_change);
    lda_zp(stage);
    cmp_imm(0x02);
    if (bne()) goto l_8220;
    lda_imm(0x4E);
    sta_zp(chr_bank_shadow + 1);
    if (!jsr(0x81EE, func_FF3C)) return;
    ldx_imm(0x0F);
l_81F3:
    lda_absx(stage_palette_record_3);
    sta_absx(palette_buffer);
    sta_absx(palette_base);
    dex();
    if (bpl_back()) goto l_81F3;
    lda_imm(0xFF);
    sta_zp(palette_upload_flag);
    ldx_imm(0x03);
l_8205:
    lda_absx(stage_palette_record_3 + 16);
    and_imm(0x80);
    sta_absx(palette_cycle_on);
    lda_absx(stage_palette_record_3 + 16);
    and_imm(0x7F);
    sta_absx(palette_cycle_id);
    lda_imm(0x00);
    sta_absx(palette_cycle_step);
    sta_absx(palette_cycle_timer);
    dex();
    if (bpl_back()) goto l_8205;
l_8220:
    return rts();
l_8221:
    sta_zp(tmp_11);
    lda_absy(bg_change_block_index);
    sta_zp(block_index);
    lda_imm(0x00);
    sta_zp(tmp_10);
    tya();
    pha();
    if (!jsr(0x822E, func_EEAB)) return;
    pla();
    tay();
    inc_zp(bg_change);
    if (!jsr(0x8235, func_FC43)) return;
    if (bcs_back()) goto l_8220;
    lda_imm(kAnimDebris);
    if (!jsr(0x823C, func_F835)) return;
    lda_imm(kTypeDebris);
    sta_absx(obj_type);
    lda_imm(0x80);
    sta_absx(obj_flags);
    lda_imm(0x90);
    sta_absx(obj_sprite_flags);
    lda_imm(0x00);
    sta_absx(obj_y_screen);
    sta_absx(obj_hit_attr);
    sta_absx(obj_work_a);
    lda_zp(camera_screen);
    sta_absx(obj_x_screen);
    lda_absy(bg_change_object_y);
    sta_absx(obj_y);
    lda_absy(bg_change_object_x);
    sta_absx(obj_x);
    lda_imm(kSoundDebris);
    if (!jsr(0x826C, func_F89A)) return;
    return rts();
}

// ---- scrolled split ($82D1-$82F8) ---------------------------------------------------------
// $82D1: effect 9 on: split_scroll_x + 1; else stage $0E screens 9/$0A start effect 9 at $2F.
ROUTINE(func_A2D1_b4) {
    lda_zp(screen_mode);
    cmp_imm(0x09);
    if (bne()) goto l_82DA;
    inc_zp(split_scroll_x);
    return rts();
l_82DA:
    lda_zp(stage);
    cmp_imm(0x0E);
    if (bne()) goto l_82F8;
    lda_zp(camera_screen);
    cmp_imm(0x09);
    if (beq()) goto l_82EA;
    cmp_imm(0x0A);
    if (bne()) goto l_82F8;
l_82EA:
    lda_imm(0x00);
    sta_zp(split_scroll_x);
    sta_zp(split_row);
    lda_imm(0x09);
    sta_zp(screen_mode);
    lda_imm(0x2F);
    sta_zp(irq_scanline);
l_82F8:
    return rts();
}

// ---- second background ($82F9-$8331) ------------------------------------------------------
// $82F9: stage 8 screens $15/$1A, slot 31 type $FC: layout $1F into $2800; $831A: one draw step.
BODY(func_A2F9_b4_body) {
    switch (entry) {
    case 1: goto l_831A;
    default: break;
    }
    lda_zp(stage);
    cmp_imm(0x08);
    if (bne()) goto l_8331;
    lda_zp(camera_screen);
    cmp_imm(0x15);
    if (beq()) goto l_8309;
    cmp_imm(0x1A);
    if (bne()) goto l_8331;
l_8309:
    lda_zp(screen_mode);
    cmp_imm(0x03);
    if (beq()) goto l_8331;
    lda_abs(obj_type + kSlotLast);
    cmp_imm(kTypeSecondBgCue);
    if (bne()) goto l_8331;
    lda_zp(stage);
    sta_zp(prg_r7);
l_831A:
    if (!jsr(0x831A, func_FF6B)) return;
    lda_imm(0x1F);
    if (!jsr(0x831F, func_E8B4)) return;
    lda_imm(0x08);
    sta_zp(tmp_10);
    if (!jsr(0x8326, func_EF8C)) return;
    lda_zp(screen_draw_done);
    if (bne()) goto l_8331;
    lda_imm(0x03);
    sta_zp(screen_mode);
l_8331:
    return rts();
}
ENTRY(func_A2F9_b4, func_A2F9_b4_body, 0);
ENTRY(func_A31A_b4, func_A2F9_b4_body, 1);

// ---- object waves ($8332-$83E4) -----------------------------------------------------------
// $8332: stages $0C/1: a wave group every 60 frames (slot 15 when none is free); else reset.
ROUTINE(func_A332_b4) {
    lda_zp(stage);
    cmp_imm(0x01);
    if (beq()) goto l_8349;
    cmp_imm(0x0C);
    if (beq()) goto l_8366;
l_833C:
    lda_imm(kWaveDelay);
    sta_zp(hook_spawn_timer);
    lda_imm(0x00);
    sta_zp(hook_spawn_phase);
    sta_zp(hook_spawn_pass);
    sta_zp(hook_spawn_index);
    return rts();
l_8349:
    lda_abs(obj_x_screen);
    cmp_imm(0x0C);
    if (bcc_back()) goto l_833C;
    ldy_imm(0x00);
l_8352:
    // Player (x screen:x) below limit k: phase k.
    lda_abs(obj_x);
    cmp_absy(hook_spawn_x_limit);
    lda_abs(obj_x_screen);
    sbc_absy(hook_spawn_screen_limit);
    if (bcc()) goto l_836E;
    iny();
    cpy_imm(0x04);
    if (bne_back()) goto l_8352;
    return rts();
l_8366:
    lda_zp(camera_screen);
    cmp_imm(0x0D);
    if (bne_back()) goto l_833C;
    ldy_imm(0x04);
l_836E:
    cpy_zp(hook_spawn_phase);
    if (beq()) goto l_8381;
    sty_zp(hook_spawn_phase);
    lda_imm(kWaveDelay);
    sta_zp(hook_spawn_timer);
    lda_imm(0x00);
    sta_zp(hook_spawn_pass);
    lda_absy(hook_spawn_start);
    sta_zp(hook_spawn_index);
l_8381:
    dec_zp(hook_spawn_timer);
    if (bne()) goto l_83E4;
    ldx_zp(hook_spawn_index);
    lda_absx(hook_spawn_x);
    sta_zp(tmp_00);
    inc_zp(hook_spawn_index);
l_838E:
    if (!jsr(0x838E, func_FC43)) return;
    lda_imm(0x2C);
    if (!jsr(0x8393, func_F835)) return;
    lda_imm(0x80);
    sta_absx(obj_flags);
    lda_imm(0x9A);
    sta_absx(obj_sprite_flags);
    lda_imm(0x00);
    sta_absx(obj_type);
    sta_absx(obj_y_screen);
    lda_imm(0x17);
    sta_absx(obj_hit_attr);
    ldy_zp(hook_spawn_index);
    lda_absy(hook_spawn_x);
    sta_absx(obj_x);
    lda_absy(hook_spawn_screen);
    sta_absx(obj_x_screen);
    lda_absy(hook_spawn_y);
    sta_absx(obj_y);
    inc_zp(hook_spawn_index);
    dec_zp(tmp_00);
    if (bpl_back()) goto l_838E;
    lda_imm(kSoundWave);
    if (!jsr(0x83C9, func_F89A)) return;
    lda_imm(kWaveDelay);
    sta_zp(hook_spawn_timer);
    inc_zp(hook_spawn_pass);
    ldy_zp(hook_spawn_phase);
    lda_zp(hook_spawn_pass);
    cmp_absy(hook_spawn_passes);
    if (bne()) goto l_83E4;
    lda_imm(0x00);
    sta_zp(hook_spawn_pass);
    lda_absy(hook_spawn_start);
    sta_zp(hook_spawn_index);
l_83E4:
    return rts();
}

// ---- row of type-$EB objects ($84A0-$84FF) ------------------------------------------------
// $84A0: stage $0F screen 8, slot 31 free: slot 24 + k := type-$EB object k per clear flag bit k.
ROUTINE(func_A4A0_b4) {
    lda_zp(stage);
    cmp_imm(0x0F);
    if (bne()) goto l_84FF;
    lda_zp(camera_screen);
    cmp_imm(0x08);
    if (bne()) goto l_84FF;
    lda_abs(obj_flags + kSlotLast);
    if (bmi()) goto l_84FF;
    lda_zp(player_state);
    cmp_imm(0x11);
    if (beq()) goto l_84FF;
    lda_zp(entry_point_flags);
    sta_zp(tmp_00);
    ldy_imm(0x07);
l_84BD:
    asl_zp(tmp_00);
    if (bcs()) goto l_84FC;
    lda_imm(0x80);
    sta_absy(obj_flags + kSlotRowFirst);
    lda_imm(0x90);
    sta_absy(obj_sprite_flags + kSlotRowFirst);
    lda_imm(kTypeRowObject);
    sta_absy(obj_type + kSlotRowFirst);
    lda_imm(0x67);
    sta_absy(obj_anim + kSlotRowFirst);
    lda_imm(0x00);
    sta_absy(obj_anim_timer + kSlotRowFirst);
    sta_absy(obj_anim_frame + kSlotRowFirst);
    sta_absy(obj_y_screen + kSlotRowFirst);
    lda_imm(0x0B);
    sta_absy(obj_hit_attr + kSlotRowFirst);
    lda_zp(camera_screen);
    sta_absy(obj_x_screen + kSlotRowFirst);
    lda_absy(hook_object_x);
    sta_absy(obj_x + kSlotRowFirst);
    lda_absy(hook_object_y);
    sta_absy(obj_y + kSlotRowFirst);
    lda_absy(hook_object_hp);
    sta_absy(obj_hp + kSlotRowFirst);
l_84FC:
    dey();
    if (bpl_back()) goto l_84BD;
l_84FF:
    return rts();
}
