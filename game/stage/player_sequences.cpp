// Scripted player sequences ($DC0F-$DC79, $DD14-$DDA5, $DF45-$DF8A, $DFAC-$E165, code of
// func_DBB3_body): player-state handlers that move the player (slot 0, X = 0) through a fixed
// script one frame per call, and the set-up of the special object of slot 14.
#include "game/hw.h"
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "game/stage/internal.h"
#include "game/stage/stage.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t scroll_in_y = 0xDDA6;  // y of slots 28-31 when scroll_y is 0
constexpr uint16_t drop_x = 0xE166;       // x of each dropped object
}  // namespace

// $DC12 (code from $DC0F, the load of obj_work_a): stage-clear rise. Entered with Z clear it
// only counts obj_work_a down. $DC0F, the load itself, is the entry a player-state table
// names for the teleport-out: the state dispatch always arrives with Z clear, so only the
// load lets the count end in the rise. With Z set: animation $13 with sound $34 (once), then on each
// frame where the animation shows frame 2 the player rises, faster every frame; off the top
// of the screen the stage is cleared: from stage 12 on exit $FF, one more fortress stage and
// full life; below it the stage's progress bit, zp_59 + 1, and weapon 11 (stage 0) or
// weapon 9 (stage 7) full. $DC2C: that bookkeeping with Y = the stage.
SEGMENT(stage_clear_rise_segment, 0xDC0F) {
    switch (at) {
    case 0xDC0F: goto l_DC0F;
    case 0xDC12: goto l_DC12;
    case 0xDC55: goto l_DC55;
    default: return segment_miss(at);
    }
l_DC0F:
    lda_absx(obj_work_a);
l_DC12:
    if (beq()) goto l_DC18;
    dec_absx(obj_work_a);
    return rts();
l_DC18:
    lda_imm(0x13);
    cmp_absx(obj_anim);
    if (beq()) goto l_DC5C;
    if (!jsr(0xDC1F, func_F835)) return;
    lda_imm(0x04);
    sta_absx(obj_anim_frame);
    lda_imm(0x34);
    return jmp(func_F89A);
l_DC2C:
    lda_zp(progress_count);
    ora_absy(spawn_bit_masks);
    sta_zp(progress_count);
    inc_zp(zp_59);
    lda_imm(0x9C);
    cpy_imm(0x00);
    if (bne()) goto l_DC55;
    sta_zp(weapon_energy + 11);
l_DC3D:
    return rts();
l_DC3E:
    lda_absx(obj_y_screen);
    if (beq_back()) goto l_DC3D;
    lda_zp(stage);
    tay();
    cmp_imm(0x0C);
    if (bcc_back()) goto l_DC2C;
    lda_imm(0xFF);
    sta_zp(stage_exit_reason);
    inc_zp(fortress_progress);
    lda_imm(0x9C);
    sta_zp(weapon_energy);
l_DC54:
    return rts();
l_DC55:
    cpy_imm(0x07);
    if (bne_back()) goto l_DC54;
    sta_zp(weapon_energy + 9);
l_DC5B:
    return rts();
l_DC5C:
    // The rise moves only on frames that show animation frame 2.
    lda_absx(obj_anim_frame);
    eor_imm(0x02);
    if (bne_back()) goto l_DC5B;
    sta_absx(obj_anim_timer);
    clc();
    lda_absx(obj_yspeed_sub);
    adc_zp(gravity);
    sta_absx(obj_yspeed_sub);
    if (bcc()) goto l_DC74;
    inc_absx(obj_yspeed);
l_DC74:
    if (!jsr(0xDC74, func_F779)) return;
    jmp_label();
    goto l_DC3E;
}
ENTRY(func_DC0F, func_DBB3_body, 405);
ENTRY(func_DC12, func_DBB3_body, 169);
ENTRY(func_DC55, func_DBB3_body, 170);

// $DD14: screen scroll-in. The player falls and lands (animation 1); the first frame switches
// to vertical mirroring and starts drawing screen layout 4 of the stage into name table
// $2400, one step a frame (17 frames); once slots 8-23 are all free the split screen
// (mode $0B) scrolls down from $50 by 3 a frame with slots 28-31 following; at 0 the player
// goes to state 0. Returns X = 0. $DD83: the followers' positions, from Y down to 0.
SEGMENT(scroll_in_segment, 0xDD14) {
    switch (at) {
    case 0xDD14: goto l_DD14;
    case 0xDD20: goto l_DD20;
    case 0xDD29: goto l_DD29;
    case 0xDD5C: goto l_DD5C;
    case 0xDD68: goto l_DD68;
    case 0xDD83: goto l_DD83;
    default: return segment_miss(at);
    }
l_DD14:
    ldy_imm(0x00);
    if (!jsr(0xDD16, func_F67C)) return;
    if (bcc()) goto l_DD27;
    lda_absx(obj_anim);
    cmp_imm(0x01);
l_DD20:
    if (beq()) goto l_DD27;
    lda_imm(0x01);
    if (!jsr(0xDD24, func_F835)) return;
l_DD27:
    lda_imm(0x26);
l_DD29:
    cmp_zp(menu_nt_hi);
    if (beq()) goto l_DD4E;
    // First frame: vertical mirroring, and the screen draw from its first block.
    sta_zp(menu_nt_hi);
    lda_imm(0x00);
    sta_abs(MMC3_MIRRORING);
    sta_zp(screen_draw_done);
    sta_zp(block_index);
l_DD38:
    lda_imm(0x11);
    sta_zp(prg_r7);
    if (!jsr(0xDD3C, func_FF6B)) return;
    lda_imm(0x04);
    if (!jsr(0xDD41, func_E8B4)) return;
    lda_imm(0x04);
    sta_zp(tmp_10);
    if (!jsr(0xDD48, func_EF8C)) return;
    ldx_imm(0x00);
l_DD4D:
    return rts();
l_DD4E:
    lda_zp(screen_draw_done);
    if (bne_back()) goto l_DD38;
    ldy_imm(0x0F);
l_DD54:
    lda_absy(obj_flags + 8);
    if (bmi_back()) goto l_DD4D;  // an object of slots 8-23 still in use
    dey();
    if (bpl_back()) goto l_DD54;
l_DD5C:
    lda_zp(screen_mode);
    cmp_imm(0x0B);
    if (beq()) goto l_DD74;
    lda_imm(0x0B);
    sta_zp(screen_mode);
    lda_zp(scroll_nt);
l_DD68:
    ora_imm(0x01);
    sta_zp(scroll_nt);
    lda_imm(0x50);
    sta_zp(scroll_y);
    lda_imm(0x52);
    sta_zp(irq_scanline);
l_DD74:
    lda_zp(scroll_y);
    sec();
    sbc_imm(0x03);
    if (bcs()) goto l_DD7F;
    lda_imm(0x00);
    sta_zp(player_state);
l_DD7F:
    sta_zp(scroll_y);
    ldy_imm(0x03);
l_DD83:
    // Slots 28-31 sit at their table y minus the scroll; those still above it keep their y.
    lda_absy(scroll_in_y);
    sec();
    sbc_zp(scroll_y);
    if (bcc()) goto l_DD96;
    sta_absy(obj_y + 28);
    lda_absy(obj_sprite_flags + 28);
    and_imm(0xFB);
    sta_absy(obj_sprite_flags + 28);
l_DD96:
    dey();
    if (bpl_back()) goto l_DD83;
    lda_zp(player_state);
    if (bne()) goto l_DDA5;
    lda_abs(obj_sprite_flags + 30);
    ora_imm(0x04);
    sta_abs(obj_sprite_flags + 30);
l_DDA5:
    return rts();
}
ENTRY(func_DD14, func_DBB3_body, 400);
ENTRY(func_DD20, func_DBB3_body, 226);
ENTRY(func_DD29, func_DBB3_body, 128);
ENTRY(func_DD5C, func_DBB3_body, 230);
ENTRY(func_DD68, func_DBB3_body, 256);
ENTRY(func_DD83, func_DBB3_body, 401);

// $DF45: final rise. Each frame the speed is cleared and the animation frame counted; on the
// frames where it comes back to 0 the player moves up, then gains gravity/256 px of speed.
// Off the top of the screen: state 0, stage exit $80, progress_flags $FF, every weapon and
// the life full.
SEGMENT(final_rise_segment, 0xDF45) {
    switch (at) {
    case 0xDF45: goto l_DF45;
    default: return segment_miss(at);
    }
l_DF45:
    sed();
    inc_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    sta_absx(obj_yspeed);
    lda_absx(obj_anim_frame);
    if (bne()) goto l_DF72;
    sta_absx(obj_anim_timer);
    if (!jsr(0xDF59, func_F779)) return;
    lda_absx(obj_y_screen);
    if (bne()) goto l_DF73;
    clc();
    lda_absx(obj_yspeed_sub);
    adc_zp(gravity);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_yspeed);
    adc_imm(0x00);
    sta_absx(obj_yspeed);
l_DF72:
    return rts();
l_DF73:
    lda_imm(0x00);
    sta_zp(player_state);
    lda_imm(0x80);
    sta_zp(stage_exit_reason);
    lda_imm(0xFF);
    sta_zp(progress_flags);
    ldy_imm(0x0B);
    lda_imm(0x9C);
l_DF83:
    sta_absy(weapon_energy);
    dey();
    if (bpl_back()) goto l_DF83;
    return rts();
}
ENTRY(func_DF45, func_DBB3_body, 402);

// $DFAC: walk and meet. Phase (obj_flags & $0F) 0: walk to x $50; there (at $DFC5) a partner
// appears in slot 31 (unless the slot is busy) and the player waits 120 frames in phase 1.
// Phase 1: walk right to x $A0 (the partner changes animation and the player waits 60
// frames), then jump (speed $04E5 up) into phase 2. Phase 2: walk left until bit 7 of tmp_0f
// is seen; a second sighting (after 120 more frames) ends in state $0D with obj_flags $81.
SEGMENT(scripted_sequences_segment, 0xDFAC) {
    switch (at) {
    case 0xDFAC: goto l_DFAC;
    case 0xDFC5: goto l_DFC5;
    case 0xDFD6: goto l_DFD6;
    case 0xDFDD: goto l_DFDD;
    case 0xDFEB: goto l_DFEB;
    case 0xDFEE: goto l_DFEE;
    case 0xE000: goto l_E000;
    case 0xE002: goto l_E002;
    case 0xE005: goto l_E005;
    case 0xE008: goto l_E008;
    case 0xE00A: goto l_E00A;
    case 0xE012: goto l_E012;
    case 0xE028: goto l_E028;
    case 0xE02A: goto l_E02A;
    case 0xE045: goto l_E045;
    case 0xE049: goto l_E049;
    case 0xE071: goto l_E071;
    case 0xE08E: goto l_E08E;
    case 0xE097: goto l_E097;
    case 0xE099: goto l_E099;
    case 0xE09E: goto l_E09E;
    case 0xE0B9: goto l_E0B9;
    case 0xE0CB: goto l_E0CB;
    case 0xE0D0: goto l_E0D0;
    case 0xE0D7: goto l_E0D7;
    case 0xE0DE: goto l_E0DE;
    case 0xE0EA: goto l_E0EA;
    case 0xE0F8: goto l_E0F8;
    case 0xE0FD: goto l_E0FD;
    case 0xE0FF: goto l_E0FF;
    case 0xE105: goto l_E105;
    case 0xE11A: goto l_E11A;
    case 0xE152: goto l_E152;
    default: return segment_miss(at);
    }
l_DFAC:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_E015;
    lda_absx(obj_x);
    cmp_imm(0x50);
    if (beq()) goto l_E015;
    if (bcc()) goto l_DFC2;
    dec_absx(obj_x);
    jmp_label();
    goto l_DFC5;
l_DFC2:
    inc_absx(obj_x);
l_DFC5:
    lda_absx(obj_x);
    cmp_imm(0x50);
    if (bne()) goto l_E022;
    lda_abs(obj_flags + 31);
    if (bmi()) goto l_E015;  // partner slot busy: no partner, the phase stays 0
    lda_imm(0x80);
    sta_abs(obj_flags + 31);
l_DFD6:
    lda_imm(0x90);
    sta_abs(obj_sprite_flags + 31);
    lda_imm(0x6D);
l_DFDD:
    sta_abs(obj_anim + 31);
    lda_imm(0x00);
    sta_abs(obj_anim_timer + 31);
    sta_abs(obj_anim_frame + 31);
    sta_abs(obj_y_screen + 31);
l_DFEB:
    sta_abs(obj_y + 31);
l_DFEE:
    lda_zp(camera_screen);
    sta_abs(obj_x_screen + 31);
    lda_imm(0xC0);
    sta_abs(obj_x + 31);
    lda_imm(0xEE);
    sta_abs(obj_type + 31);
    stx_abs(obj_work_b);  // X = 0
l_E000:
    lda_imm(0x5A);
l_E002:
    sta_absx(obj_work_a);
l_E005:
    lda_absx(obj_sprite_flags);
l_E008:
    ora_imm(0x40);
l_E00A:
    sta_absx(obj_sprite_flags);
    lda_imm(0x78);
    sta_absx(obj_work_a);
l_E012:
    inc_absx(obj_flags);
l_E015:
    lda_absx(obj_work_a);
    if (beq()) goto l_E023;
    dec_absx(obj_work_a);
    lda_imm(0x01);
    if (!jsr(0xE01F, func_F835)) return;
l_E022:
    return rts();
l_E023:
    lda_absx(obj_flags);
    and_imm(0x0F);
l_E028:
    cmp_imm(0x02);
l_E02A:
    if (bne()) goto l_E052;
    lda_zp(tmp_0f);
    if (bmi()) goto l_E034;
l_E030:
    dec_absx(obj_x);
    return rts();
l_E034:
    lda_absx(obj_work_b);
    if (bne()) goto l_E043;
    inc_absx(obj_work_b);
    lda_imm(0x78);
    sta_absx(obj_work_a);
    if (bne_back()) goto l_E030;
l_E043:
    lda_imm(0x0D);
l_E045:
    sta_zp(player_state);
    lda_imm(0x81);
l_E049:
    sta_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_a);
    return rts();
l_E052:
    lda_absx(obj_x);
    cmp_imm(0xA0);
    if (bne()) goto l_E067;
    lda_imm(0xE5);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    return rts();
l_E067:
    lda_imm(0x04);
    cmp_absx(obj_anim);
    if (beq()) goto l_E071;
    if (!jsr(0xE06E, func_F835)) return;
l_E071:
    inc_absx(obj_x);
    lda_absx(obj_x);
    cmp_imm(0xA0);
    if (bne()) goto l_E08D;
    lda_imm(0x6E);
    sta_abs(obj_anim + 31);
    lda_imm(0x00);
    sta_abs(obj_anim_timer + 31);
    sta_abs(obj_anim_frame + 31);
    lda_imm(0x3C);
    sta_absx(obj_work_a);
l_E08D:
    return rts();

    // $E08E: object drop. The player falls (animation 4 on the ground, 7 in the air) and
    // walks to x $68, then stands (animation 1); obj_work_a counts up and each time it wraps
    // (the first time from its value at entry, then every 64 frames) an object of type $F9
    // is dropped from the top at x drop_x[k] in a free slot of 31-16, k = 0-3. No free slot:
    // that drop is skipped without counting it.
l_E08E:
    if (!jsr(0xE08E, func_F67C)) return;
    if (bcc()) goto l_E097;
    lda_imm(0x04);
    if (bne()) goto l_E099;
l_E097:
    lda_imm(0x07);
l_E099:
    cmp_absx(obj_anim);
    if (beq()) goto l_E0A1;
l_E09E:
    if (!jsr(0xE09E, func_F835)) return;
l_E0A1:
    lda_absx(obj_x);
    cmp_imm(0x68);
    if (beq()) goto l_E0B2;
    if (bcc()) goto l_E0AE;
    dec_absx(obj_x);
    return rts();
l_E0AE:
    inc_absx(obj_x);
    return rts();
l_E0B2:
    lda_imm(0x01);
    cmp_absx(obj_anim);
    if (beq()) goto l_E0BC;
l_E0B9:
    if (!jsr(0xE0B9, func_F835)) return;
l_E0BC:
    inc_absx(obj_work_a);
    if (bne()) goto l_E119;
    lda_imm(0xC0);
    sta_absx(obj_work_a);
    lda_absx(obj_work_b);
    cmp_imm(0x04);
l_E0CB:
    if (beq()) goto l_E119;
    if (!jsr(0xE0CD, func_FC53)) return;
l_E0D0:
    if (bcs()) goto l_E119;
    lda_imm(0x80);
    sta_absy(obj_flags);
l_E0D7:
    lda_imm(0x90);
    sta_absy(obj_sprite_flags);
    lda_imm(0x00);
l_E0DE:
    sta_absy(obj_y);
    sta_absy(obj_y_screen);
    sta_absy(obj_anim_timer);
    sta_absy(obj_anim_frame);
l_E0EA:
    sta_absy(obj_hit_attr);
    sta_absy(obj_yspeed_sub);
    sta_absy(obj_yspeed);
    lda_imm(0x7C);
    sta_absy(obj_anim);
l_E0F8:
    lda_imm(0xF9);
    sta_absy(obj_type);
l_E0FD:
    lda_imm(0xC4);
l_E0FF:
    sta_absy(obj_work_b);
    lda_absx(obj_work_b);
l_E105:
    sta_absy(obj_work_a);
    inc_absx(obj_work_b);
    tax();
    lda_absx(drop_x);
    sta_absy(obj_x);
    lda_zp(camera_screen);
    sta_absy(obj_x_screen);
    ldx_imm(0x00);
l_E119:
    return rts();

    // $E11A: special object of slot 14 (type $EB, animation $67) at the entry point of the
    // camera's screen, the third meter hidden, the entry point's bits in entry_point_flags
    // and sprite bank $0C; runs on into $FF3C. Returns A = $FF, Y = entry_point, X kept.
l_E11A:
    lda_imm(0x80);
    sta_abs(obj_flags + 14);
    lda_imm(0x90);
    sta_abs(obj_sprite_flags + 14);
    lda_imm(0xEB);
    sta_abs(obj_type + 14);
    lda_imm(0x67);
    sta_abs(obj_anim + 14);
    lda_imm(0x00);
    sta_abs(obj_anim_timer + 14);
    sta_abs(obj_anim_frame + 14);
    sta_abs(obj_y_screen + 14);
    sta_zp(meter_slots + 2);
    lda_zp(camera_screen);
    sta_abs(obj_x_screen + 14);
    ldy_zp(entry_point);
    lda_absy(entry_point_x);
    sta_abs(obj_x + 14);
    lda_absy(entry_point_y);
    and_imm(0xF0);
    sta_abs(obj_y + 14);
    tya();
    clc();
l_E152:
    adc_imm(0x18);
    sta_abs(obj_spawn_id + 14);
    lda_zp(entry_point_flags);
    ora_absy(entry_point_bits);
    sta_zp(entry_point_flags);
    lda_imm(0x0C);
    sta_zp(chr_bank_shadow + 4);
    return jmp(func_FF3C);
}
ENTRY(func_DFAC, func_DBB3_body, 80);
ENTRY(func_DFC5, func_DBB3_body, 403);
ENTRY(func_DFD6, func_DBB3_body, 227);
ENTRY(func_DFDD, func_DBB3_body, 252);
ENTRY(func_DFEB, func_DBB3_body, 206);
ENTRY(func_DFEE, func_DBB3_body, 211);
ENTRY(func_E000, func_DBB3_body, 12);
ENTRY(func_E002, func_DBB3_body, 20);
ENTRY(func_E005, func_DBB3_body, 151);
ENTRY(func_E008, func_DBB3_body, 245);
ENTRY(func_E00A, func_DBB3_body, 30);
ENTRY(func_E012, func_DBB3_body, 152);
ENTRY(func_E028, func_DBB3_body, 106);
ENTRY(func_E02A, func_DBB3_body, 55);
ENTRY(func_E045, func_DBB3_body, 181);
ENTRY(func_E049, func_DBB3_body, 154);
ENTRY(func_E071, func_DBB3_body, 150);
ENTRY(func_E08E, func_DBB3_body, 6);
ENTRY(func_E097, func_DBB3_body, 42);
ENTRY(func_E099, func_DBB3_body, 66);
ENTRY(func_E09E, func_DBB3_body, 153);
ENTRY(func_E0B9, func_DBB3_body, 187);
ENTRY(func_E0CB, func_DBB3_body, 191);
ENTRY(func_E0D0, func_DBB3_body, 39);
ENTRY(func_E0D7, func_DBB3_body, 228);
ENTRY(func_E0DE, func_DBB3_body, 141);
ENTRY(func_E0EA, func_DBB3_body, 124);
ENTRY(func_E0F8, func_DBB3_body, 185);
ENTRY(func_E0FD, func_DBB3_body, 159);
ENTRY(func_E0FF, func_DBB3_body, 83);
ENTRY(func_E105, func_DBB3_body, 167);
ENTRY(func_E11A, func_DBB3_body, 404);
ENTRY(func_E152, func_DBB3_body, 174);
