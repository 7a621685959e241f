// Object-to-sprite renderer (fixed bank, $F034-$F2BA and $F835-$F845): the once-a-frame
// drawer that culls, animates and writes every object's metasprite into oam_buffer, the
// meter loop it calls, and the set-animation service every object owner uses.
//
// ROM data read through the bus (the user's ROM supplies it):
//   animation bank at $8000 (26, 27, or 21 for slots 16-31 under sequence_flag):
//     $8000+a / $8080+a  AnimationRecord address (a = obj_anim & $7F): last frame, hold,
//                        then one metasprite id per frame (0 ends the object)
//     $8100+m / $8200+m  MetaspriteRecord address: count-1 | offset-bank bit 7, offset set,
//                        then tile and attributes per sprite
//   offset bank at $A000 (20 or 25):
//     $BE00+i / $BF00+i  offset set i (dy, dx per sprite); mirrored objects use set o + 1
#include "game/kernel/kernel.h"
#include "game/objects/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t anim_ptr_lo = 0x8000;
constexpr uint16_t anim_ptr_hi = 0x8080;
constexpr uint16_t meta_ptr_lo = 0x8100;
constexpr uint16_t meta_ptr_hi = 0x8200;
constexpr uint16_t offset_ptr_lo = 0xBE00;
constexpr uint16_t offset_ptr_hi = 0xBF00;

constexpr uint8_t kSequenceAnimBank = 0x15;  // 21: slots 16-31 while sequence_flag is set
constexpr uint8_t kAnimBank = 0x1A;          // 26, or 27 with obj_anim bit 7
constexpr uint8_t kOffsetBankHigh = 0x14;    // 20: MetaspriteRecord byte 0 bit 7 set
constexpr uint8_t kOffsetBankLow = 0x19;     // 25: bit 7 clear
constexpr uint8_t kBossFlashMetasprite = 0xAF;
constexpr uint8_t kPlayerFallen = 0x0E;      // player_state after a fall off the screen
constexpr uint8_t kPlayerBounced = 0x01;     // player_state after the pad-2 bounce
constexpr uint8_t kFallSound1 = 0xF2;
constexpr uint8_t kFallSound2 = 0x17;
constexpr uint8_t kKeepDistance = 0x48;      // bit-3 objects are kept up to $47 px out
constexpr uint8_t kHiddenY = 0xF8;
constexpr uint8_t kYLimit = 0xF0;
constexpr uint8_t kStage8YLimit = 0xB0;
}  // namespace

// ---- draw all objects -------------------------------------------------------------------

// $F034: frame_counter and draw_counter += 1; even frames draw the meters then slots 0-31,
// odd frames slots 31-0 then the meters. A, X, Y, draw_slot and the working bytes clobbered.
BODY(func_F034_body) {
    switch (entry) {
    case 2: goto l_F036;
    case 9: goto l_F038;
    case 3: goto l_F03A;
    case 13: goto l_F03B;
    case 1: goto l_F03D;
    case 4: goto l_F040;
    case 10: goto l_F042;
    case 14: goto l_F044;
    case 15: goto l_F047;
    case 16: goto l_F049;
    case 17: goto l_F04C;
    case 18: goto l_F050;
    case 19: goto l_F052;
    case 8: goto l_F055;
    case 6: goto l_F059;
    case 11: goto l_F05C;
    case 5: goto l_F061;
    case 7: goto l_F067;
    default: break;
    }
    inc_zp(frame_counter);
l_F036:
    inc_zp(draw_counter);
l_F038:
    lda_zp(frame_counter);
l_F03A:
    lsr_a();
l_F03B:
    if (bcs()) goto l_F055;
l_F03D:
    if (!jsr(0xF03D, func_F298)) return;
l_F040:
    ldx_imm(0x00);
l_F042:
    stx_zp(draw_slot);
l_F044:
    lda_absx(obj_flags);
l_F047:
    if (bpl()) goto l_F04C;
l_F049:
    if (!jsr(0xF049, func_F06B)) return;
l_F04C:
    inc_zp(draw_slot);
    ldx_zp(draw_slot);
l_F050:
    cpx_imm(kObjectSlots);
l_F052:
    if (bne_back()) goto l_F044;
    return rts();
l_F055:
    ldx_imm(kObjectSlots - 1);
    stx_zp(draw_slot);
l_F059:
    lda_absx(obj_flags);
l_F05C:
    if (bpl()) goto l_F061;
    if (!jsr(0xF05E, func_F06B)) return;
l_F061:
    dec_zp(draw_slot);
    ldx_zp(draw_slot);
    if (bpl_back()) goto l_F059;
l_F067:
    if (!jsr(0xF067, func_F298)) return;
    return rts();
}
ENTRY(func_F034, func_F034_body, 0);
ENTRY(func_F036, func_F034_body, 2);
ENTRY(func_F038, func_F034_body, 9);
ENTRY(func_F03A, func_F034_body, 3);
ENTRY(func_F03B, func_F034_body, 13);
ENTRY(func_F03D, func_F034_body, 1);
ENTRY(func_F040, func_F034_body, 4);
ENTRY(func_F042, func_F034_body, 10);
ENTRY(func_F055, func_F034_body, 8);
ENTRY(func_F059, func_F034_body, 6);
ENTRY(func_F05C, func_F034_body, 11);
ENTRY(func_F061, func_F034_body, 5);
ENTRY(func_F067, func_F034_body, 7);
// The even loop from $F044 to its return, entered on its own: the same code, so selectors.
ENTRY(func_F044, func_F034_body, 14);
ENTRY(func_F047, func_F034_body, 15);
ENTRY(func_F049, func_F034_body, 16);
ENTRY(func_F04C, func_F034_body, 17);
ENTRY(func_F050, func_F034_body, 18);
ENTRY(func_F052, func_F034_body, 19);

// $F054: the even loop's RTS.
ROUTINE(func_F054) {
    return rts();
}
// $F06A: the odd loop's RTS.
ROUTINE(func_F06A) {
    return rts();
}

// ---- cull one object ----------------------------------------------------------------------

// $F06B: X = slot in use. Frees it when it has left the play area; else sets or clears
// obj_sprite_flags bit 7 (on screen), runs the pit handling of slot 0, and animates and
// draws it through the $F108 code. A, X, Y clobbered.
BODY(func_F06B_body) {
    switch (entry) {
    case 13: goto l_F070;
    case 4: goto l_F072;
    case 44: goto l_F076;
    case 12: goto l_F07A;
    case 35: goto l_F07D;
    case 37: goto l_F07F;
    case 9: goto l_F081;
    case 25: goto l_F086;
    case 26: goto l_F088;
    case 38: goto l_F08A;
    case 32: goto l_F08D;
    case 47: goto l_F091;
    case 22: goto l_F098;
    case 46: goto l_F09A;
    case 14: goto l_F09C;
    case 40: goto l_F09E;
    case 16: goto l_F0A0;
    case 36: goto l_F0A2;
    case 48: goto l_F0A4;
    case 49: goto l_F0A6;
    case 50: goto l_F0A9;
    case 28: goto l_F0AF;
    case 11: goto l_F0B2;
    case 29: goto l_F0B4;
    case 24: goto l_F0B9;
    case 27: goto l_F0BB;
    case 30: goto l_F0BD;
    case 8: goto l_F0BF;
    case 7: goto l_F0C1;
    case 45: goto l_F0C6;
    case 5: goto l_F0CA;
    case 39: goto l_F0CC;
    case 51: goto l_F0D5;
    case 15: goto l_F0D9;
    case 41: goto l_F0DC;
    case 3: goto l_F0E0;
    case 52: goto l_F0E9;
    case 53: goto l_F0EB;
    case 54: goto l_F0EE;
    case 6: goto l_F0F1;
    case 20: goto l_F0F4;
    case 21: goto l_F0F6;
    case 10: goto l_F0F9;
    case 18: goto l_F0FB;
    case 31: goto l_F100;
    case 42: goto l_F103;
    default: break;
    }
    lda_absx(obj_sprite_flags);
    and_imm(0x10);
l_F070:
    if (beq()) goto l_F0F1;  // screen coordinates: never culled
l_F072:
    sec();
    lda_absx(obj_x);
l_F076:
    sbc_zp(scroll_x);
    sta_zp(tmp_13);
l_F07A:
    lda_absx(obj_x_screen);
l_F07D:
    sbc_zp(camera_screen);
l_F07F:
    if (bne()) goto l_F091;  // not on the camera's screen
l_F081:
    lda_absx(obj_y_screen);
    if (beq()) goto l_F0F6;  // visible
l_F086:
    cpx_imm(0x00);
l_F088:
    if (beq()) goto l_F0AF;  // the player is never freed for falling
l_F08A:
    lda_absx(obj_y_screen);
l_F08D:
    if (bmi()) goto l_F0AF;  // above: kept, hidden
    if (bpl()) goto l_F0A4;  // below: freed
l_F091:
    // Beside the camera's screen: only bit-3 objects within $47 px of the edge stay. The
    // distance is the low byte of the screen x alone, whatever the page difference.
    lda_absx(obj_sprite_flags);
    and_imm(0x08);
    if (beq()) goto l_F0A4;
l_F098:
    lda_zp(tmp_13);
l_F09A:
    if (bcs()) goto l_F0A0;  // to the right: the distance as it is
l_F09C:
    eor_imm(0xFF);
l_F09E:
    adc_imm(0x01);           // carry clear here: two's complement
l_F0A0:
    cmp_imm(kKeepDistance);
l_F0A2:
    if (bcc()) goto l_F0AF;
l_F0A4:
    lda_imm(0x00);
l_F0A6:
    sta_absx(obj_flags);
l_F0A9:
    lda_imm(0xFF);
    sta_absx(obj_spawn_id);
    return rts();
l_F0AF:
    lda_absx(obj_sprite_flags);
l_F0B2:
    and_imm(0x7F);
l_F0B4:
    sta_absx(obj_sprite_flags);
    cpx_imm(0x00);
l_F0B9:
    if (bne()) goto l_F0EE;
l_F0BB:
    lda_zp(joy2_held);
l_F0BD:
    and_imm(0x01);
l_F0BF:
    if (bne()) goto l_F0D9;  // pad 2 Right: the bounce
l_F0C1:
    lda_abs(obj_y_screen);
    if (bmi()) goto l_F0EE;
l_F0C6:
    lda_imm(kPlayerFallen);
    cmp_zp(player_state);
l_F0CA:
    if (beq()) goto l_F0D8;
l_F0CC:
    sta_zp(player_state);
    lda_imm(kFallSound1);
    if (!jsr(0xF0D0, func_F89A)) return;
    lda_imm(kFallSound2);
l_F0D5:
    if (!jsr(0xF0D5, func_F89A)) return;
l_F0D8:
    return rts();
l_F0D9:
    lda_abs(obj_y_screen);
l_F0DC:
    cmp_imm(0x01);
    if (bne()) goto l_F0EE;
l_F0E0:
    lda_imm(kPlayerBounced);
    sta_zp(player_state);
    lda_imm(0x10);
    sta_abs(obj_yspeed_sub);
l_F0E9:
    lda_imm(0x0D);
l_F0EB:
    sta_abs(obj_yspeed);
l_F0EE:
    return jmp(func_F108);  // animated but, with bit 7 clear, not drawn
l_F0F1:
    lda_absx(obj_x);
l_F0F4:
    sta_zp(tmp_13);
l_F0F6:
    lda_absx(obj_y);
l_F0F9:
    sta_zp(tmp_12);
l_F0FB:
    lda_absx(obj_sprite_flags);
    ora_imm(0x80);
l_F100:
    sta_absx(obj_sprite_flags);
l_F103:
    and_imm(0x04);
    // Visible: runs on into the $F108 code; invisible (bit 2): neither stepped nor drawn.
    if (beq()) return tail(func_F108);
    return rts();
}
ENTRY(func_F06B, func_F06B_body, 0);
ENTRY(func_F070, func_F06B_body, 13);
ENTRY(func_F072, func_F06B_body, 4);
ENTRY(func_F076, func_F06B_body, 44);
ENTRY(func_F07A, func_F06B_body, 12);
ENTRY(func_F07D, func_F06B_body, 35);
ENTRY(func_F07F, func_F06B_body, 37);
ENTRY(func_F081, func_F06B_body, 9);
ENTRY(func_F086, func_F06B_body, 25);
ENTRY(func_F088, func_F06B_body, 26);
ENTRY(func_F08A, func_F06B_body, 38);
ENTRY(func_F08D, func_F06B_body, 32);
ENTRY(func_F091, func_F06B_body, 47);
ENTRY(func_F098, func_F06B_body, 22);
ENTRY(func_F09A, func_F06B_body, 46);
ENTRY(func_F09C, func_F06B_body, 14);
ENTRY(func_F09E, func_F06B_body, 40);
ENTRY(func_F0A0, func_F06B_body, 16);
ENTRY(func_F0A2, func_F06B_body, 36);
ENTRY(func_F0AF, func_F06B_body, 28);
ENTRY(func_F0B2, func_F06B_body, 11);
ENTRY(func_F0B4, func_F06B_body, 29);
ENTRY(func_F0B9, func_F06B_body, 24);
ENTRY(func_F0BB, func_F06B_body, 27);
ENTRY(func_F0BD, func_F06B_body, 30);
ENTRY(func_F0BF, func_F06B_body, 8);
ENTRY(func_F0C1, func_F06B_body, 7);
ENTRY(func_F0C6, func_F06B_body, 45);
ENTRY(func_F0CA, func_F06B_body, 5);
ENTRY(func_F0CC, func_F06B_body, 39);
ENTRY(func_F0D9, func_F06B_body, 15);
ENTRY(func_F0DC, func_F06B_body, 41);
ENTRY(func_F0E0, func_F06B_body, 3);
ENTRY(func_F0F1, func_F06B_body, 6);
ENTRY(func_F0F4, func_F06B_body, 20);
ENTRY(func_F0F6, func_F06B_body, 21);
ENTRY(func_F0F9, func_F06B_body, 10);
ENTRY(func_F0FB, func_F06B_body, 18);
ENTRY(func_F100, func_F06B_body, 31);
ENTRY(func_F103, func_F06B_body, 42);
// Tails of the body entered on their own (the freeing, the second sound request, the
// bounce's last stores): the same code, so selectors.
ENTRY(func_F0A4, func_F06B_body, 48);
ENTRY(func_F0A6, func_F06B_body, 49);
ENTRY(func_F0A9, func_F06B_body, 50);
ENTRY(func_F0D5, func_F06B_body, 51);
ENTRY(func_F0E9, func_F06B_body, 52);
ENTRY(func_F0EB, func_F06B_body, 53);
ENTRY(func_F0EE, func_F06B_body, 54);

// $F0AE: the freeing's RTS.
ROUTINE(func_F0AE) {
    return rts();
}
// $F0D8: RTS after the fall sounds.
ROUTINE(func_F0D8) {
    return rts();
}
// $F107: RTS of an invisible object; also where the $F13E branch leaves for (no animation).
ROUTINE(func_F107) {
    return rts();
}

// ---- animate and draw one object; the meter loop --------------------------------------------

// $F108: X = slot, tmp_13/tmp_12 = screen x/y. Maps the animation bank, steps the animation,
// and when obj_sprite_flags bit 7 is set writes the current frame's sprites from oam_index.
// $F298 (selector 1): the meter loop, meters 0-2 in even frames, 2-0 in odd ones.
BODY(func_F108_body) {
    switch (entry) {
    case 10: goto l_F10A;
    case 5: goto l_F111;
    case 14: goto l_F114;
    case 11: goto l_F118;
    case 7: goto l_F120;
    case 36: goto l_F126;
    case 24: goto l_F128;
    case 37: goto l_F12E;
    case 38: goto l_F132;
    case 39: goto l_F13B;
    case 32: goto l_F142;
    case 16: goto l_F146;
    case 15: goto l_F151;
    case 40: goto l_F15F;
    case 33: goto l_F182;
    case 41: goto l_F18B;
    case 42: goto l_F19B;
    case 31: goto l_F1A9;
    case 22: goto l_F1AD;
    case 29: goto l_F1AF;
    case 43: goto l_F1B3;
    case 9: goto l_F1B9;
    case 44: goto l_F1BC;
    case 26: goto l_F1C3;
    case 45: goto l_F1CE;
    case 6: goto l_F1D1;
    case 47: goto l_F1E4;
    case 12: goto l_F1E8;
    case 13: goto l_F1F1;
    case 48: goto l_F1FD;
    case 27: goto l_F203;
    case 49: goto l_F20C;
    case 34: goto l_F20E;
    case 3: goto l_F210;
    case 4: goto l_F211;
    case 23: goto l_F214;
    case 17: goto l_F220;
    case 18: goto l_F221;
    case 25: goto l_F228;
    case 35: goto l_F22C;
    case 60: goto l_F230;
    case 28: goto l_F244;
    case 50: goto l_F248;
    case 51: goto l_F25E;
    case 52: goto l_F260;
    case 53: goto l_F281;
    case 54: goto l_F283;
    case 19: goto l_F285;
    case 20: goto l_F286;
    case 61: goto l_F28B;
    case 56: goto l_F290;
    case 57: goto l_F291;
    case 1: goto l_F298;
    case 21: goto l_F2A1;
    case 30: goto l_F2A8;
    case 8: goto l_F2AA;
    case 58: goto l_F2AD;
    case 59: goto l_F2B1;
    default: break;
    }
    // Mirroring: tmp_10 = $40 / 0 (attribute flip), tmp_11 = 1 / 0 (offset set o + 1).
    ldy_imm(0x00);
l_F10A:
    lda_absx(obj_sprite_flags);
    and_imm(0x40);
    sta_zp(tmp_10);
l_F111:
    if (beq()) goto l_F114;
    iny();
l_F114:
    sty_zp(tmp_11);
    // Animation bank in Y: 21 for slots 16-31 while sequence_flag is set, else 26 / 27.
    cpx_imm(kFirstEnemySlot);
l_F118:
    if (bcc()) goto l_F126;
    lda_zp(sequence_flag);
    if (beq()) goto l_F126;
    ldy_imm(kSequenceAnimBank);
l_F120:
    if (bne()) goto l_F12E;  // always
    // Bytes $F122-$F125 are never run; they keep the labels after them in place.
    nop();
    nop();
    nop();
    nop();
l_F126:
    ldy_imm(kAnimBank);
l_F128:
    lda_absx(obj_anim);
    if (bpl()) goto l_F12E;
    iny();
l_F12E:
    stx_zp(tmp_00);
    cpy_zp(prg_r6);
l_F132:
    if (beq()) goto l_F139;
    sty_zp(prg_r6);
    if (!jsr(0xF136, func_FF6B)) return;
l_F139:
    ldx_zp(tmp_00);
l_F13B:
    lda_absx(obj_anim);
    if (beq_back()) return tail(func_F107);  // no animation: nothing stepped or drawn
    and_imm(0x7F);
l_F142:
    tay();
    lda_absy(anim_ptr_lo);
l_F146:
    sta_zp(tmp_00);
    lda_absy(anim_ptr_hi);
    sta_zp(tmp_01);
    // Pad 2 Up: one step in eight frames; Up with A: none.
    lda_zp(joy2_held);
    and_imm(0x08);
l_F151:
    if (beq()) goto l_F15F;
    lda_zp(frame_counter);
    and_imm(0x07);
    if (bne()) goto l_F18B;
    lda_zp(joy2_held);
    and_imm(0x80);
    if (bne()) goto l_F18B;
l_F15F:
    lda_zp(zp_58);
    if (bne()) goto l_F18B;
    // One step: the frame advances when the timer (before the step) equals the hold value.
    lda_absx(obj_anim_timer);
    and_imm(0x7F);
    inc_absx(obj_anim_timer);
    ldy_imm(0x01);
    cmp_indy(tmp_00);
    if (bne()) goto l_F18B;
    lda_absx(obj_anim_timer);
    and_imm(0x80);
    sta_absx(obj_anim_timer);
    lda_absx(obj_anim_frame);
    and_imm(0x7F);
    inc_absx(obj_anim_frame);
    dey();
l_F182:
    cmp_indy(tmp_00);  // the last frame?
    if (bne()) goto l_F18B;
    lda_imm(0x00);
    sta_absx(obj_anim_frame);
l_F18B:
    lda_absx(obj_sprite_flags);
    if (bpl()) goto l_F1E3;
    lda_absx(obj_anim_timer);
    if (bpl()) goto l_F19B;
    lda_zp(nmi_counter);
    and_imm(0x04);
    if (bne()) goto l_F1E3;  // blinked out this frame
l_F19B:
    // Hit flash of slots 16-31 (obj_hp bits 7-5).
    cpx_imm(kFirstEnemySlot);
    if (bcc()) goto l_F1CE;
    lda_absx(obj_hp);
    and_imm(0xE0);
    if (beq()) goto l_F1CE;
    lda_absx(obj_flags);
l_F1A9:
    and_imm(0x40);
    if (beq()) goto l_F1B3;  // not a boss: every frame
l_F1AD:
    lda_zp(draw_counter);
l_F1AF:
    and_imm(0x03);
    if (bne()) goto l_F1BC;  // a boss: every fourth draw_counter value
l_F1B3:
    lda_absx(obj_hp);
    sec();
    sbc_imm(0x20);
l_F1B9:
    sta_absx(obj_hp);
l_F1BC:
    lda_absx(obj_flags);
    and_imm(0x40);
    if (beq()) goto l_F1E3;  // not a boss: not drawn while flashing
l_F1C3:
    lda_absx(obj_hp);
    and_imm(0x20);
    if (beq()) goto l_F1CE;
    lda_imm(kBossFlashMetasprite);
    if (bne()) goto l_F1E4;  // always
l_F1CE:
    lda_absx(obj_anim_frame);
l_F1D1:
    and_imm(0x7F);
    clc();
    adc_imm(0x02);
    tay();
    lda_indy(tmp_00);
    if (bne()) goto l_F1E4;
    // Metasprite id 0: the object ends (A is 0 here).
    sta_absx(obj_flags);
    lda_imm(0xFF);
    sta_absx(obj_spawn_id);
l_F1E3:
    return rts();
l_F1E4:
    tay();
    lda_absy(meta_ptr_lo);
l_F1E8:
    sta_zp(tmp_02);
    lda_absy(meta_ptr_hi);
    sta_zp(tmp_03);
    ldy_imm(0x00);
l_F1F1:
    lda_indy(tmp_02);
    and_imm(0x7F);
    sta_zp(tmp_04);
    stx_zp(tmp_05);
    lda_indy(tmp_02);
    if (bpl()) goto l_F201;
l_F1FD:
    lda_imm(kOffsetBankHigh);
    if (bne()) goto l_F203;  // always
l_F201:
    lda_imm(kOffsetBankLow);
l_F203:
    cmp_zp(prg_r7);
    if (beq()) goto l_F20C;
    sta_zp(prg_r7);
    if (!jsr(0xF209, func_FF6B)) return;
l_F20C:
    ldx_zp(tmp_05);
l_F20E:
    // Offset set i = o + tmp_11, the mirror bit entering as the carry of the addition;
    // tmp_11 becomes the behind-background bit. Y stays 1 (the record index).
    lsr_zp(tmp_11);
l_F210:
    iny();
l_F211:
    lda_absx(obj_sprite_flags);
l_F214:
    and_imm(0x20);
    sta_zp(tmp_11);
    lda_indy(tmp_02);
    adc_imm(0x00);
    tax();
    lda_absx(offset_ptr_lo);
l_F220:
    sec();
l_F221:
    sbc_imm(0x02);
    sta_zp(tmp_05);
    lda_absx(offset_ptr_hi);
l_F228:
    sbc_imm(0x00);
    sta_zp(tmp_06);
l_F22C:
    ldx_zp(oam_index);
    if (beq()) goto l_F28F;  // the buffer is full
l_F230:
    // The y limit: $B0 on stage 8's screens $15 and $1A, else $F0.
    lda_zp(stage);
    cmp_imm(0x08);
    if (bne()) goto l_F240;
    lda_zp(camera_screen);
    cmp_imm(0x15);
    if (beq()) goto l_F244;
    cmp_imm(0x1A);
    if (beq()) goto l_F244;
l_F240:
    lda_imm(kYLimit);
    if (bne()) goto l_F246;  // always
l_F244:
    lda_imm(kStage8YLimit);
l_F246:
    sta_zp(tmp_00);
l_F248:
    iny();
    lda_indy(tmp_02);
    sta_absx(oam_buffer + 1);
    clc();
    lda_zp(tmp_12);
    adc_indy(tmp_05);
    sta_absx(oam_buffer);
    // Hidden when the signed offset left 0-255: dy >= 0 with a carry, dy < 0 without.
    lda_indy(tmp_05);
    if (bmi()) goto l_F25E;
    if (bcs()) goto l_F290;
    if (bcc()) goto l_F260;  // always
l_F25E:
    if (bcc()) goto l_F290;
l_F260:
    lda_absx(oam_buffer);
    cmp_zp(tmp_00);
    if (bcs()) goto l_F290;
    iny();
    lda_indy(tmp_02);
    eor_zp(tmp_10);
    ora_zp(tmp_11);
    sta_absx(oam_buffer + 2);
    clc();
    lda_zp(tmp_13);
    adc_indy(tmp_05);
    sta_absx(oam_buffer + 3);
    lda_indy(tmp_05);
    if (bmi()) goto l_F281;
    if (bcs()) goto l_F291;
    if (bcc()) goto l_F283;  // always
l_F281:
    if (bcc()) goto l_F291;
l_F283:
    inx();
    inx();
l_F285:
    inx();
l_F286:
    inx();
    stx_zp(oam_index);
    if (beq()) goto l_F28F;  // the entry at $FC was the last one
l_F28B:
    dec_zp(tmp_04);
    if (bpl_back()) goto l_F230;
l_F28F:
    return rts();
l_F290:
    iny();  // the y test comes before the attribute byte
l_F291:
    lda_imm(kHiddenY);
    sta_absx(oam_buffer);  // the entry is hidden and taken again by the next sprite
    if (bne_back()) goto l_F28B;  // always
l_F298:
    lda_zp(frame_counter);
    lsr_a();
    if (bcs()) goto l_F2AD;
    ldx_imm(0x00);
    stx_zp(tmp_10);
l_F2A1:
    if (!jsr(0xF2A1, func_F2BB)) return;
    inc_zp(tmp_10);
    ldx_zp(tmp_10);
l_F2A8:
    cpx_imm(0x03);
l_F2AA:
    if (bne_back()) goto l_F2A1;
    return rts();
l_F2AD:
    ldx_imm(0x02);
    stx_zp(tmp_10);
l_F2B1:
    if (!jsr(0xF2B1, func_F2BB)) return;
    dec_zp(tmp_10);
    ldx_zp(tmp_10);
    if (bpl_back()) goto l_F2B1;
    return rts();
}
ENTRY(func_F108, func_F108_body, 0);
ENTRY(func_F10A, func_F108_body, 10);
ENTRY(func_F111, func_F108_body, 5);
ENTRY(func_F114, func_F108_body, 14);
ENTRY(func_F118, func_F108_body, 11);
ENTRY(func_F120, func_F108_body, 7);
ENTRY(func_F126, func_F108_body, 36);
ENTRY(func_F128, func_F108_body, 24);
ENTRY(func_F12E, func_F108_body, 37);
ENTRY(func_F132, func_F108_body, 38);
ENTRY(func_F13B, func_F108_body, 39);
ENTRY(func_F142, func_F108_body, 32);
ENTRY(func_F146, func_F108_body, 16);
ENTRY(func_F151, func_F108_body, 15);
ENTRY(func_F15F, func_F108_body, 40);
ENTRY(func_F182, func_F108_body, 33);
ENTRY(func_F18B, func_F108_body, 41);
ENTRY(func_F19B, func_F108_body, 42);
ENTRY(func_F1A9, func_F108_body, 31);
ENTRY(func_F1AD, func_F108_body, 22);
ENTRY(func_F1AF, func_F108_body, 29);
ENTRY(func_F1B3, func_F108_body, 43);
ENTRY(func_F1B9, func_F108_body, 9);
ENTRY(func_F1BC, func_F108_body, 44);
ENTRY(func_F1C3, func_F108_body, 26);
ENTRY(func_F1CE, func_F108_body, 45);
ENTRY(func_F1D1, func_F108_body, 6);
ENTRY(func_F1E4, func_F108_body, 47);
ENTRY(func_F1E8, func_F108_body, 12);
ENTRY(func_F1F1, func_F108_body, 13);
ENTRY(func_F1FD, func_F108_body, 48);
ENTRY(func_F203, func_F108_body, 27);
ENTRY(func_F20C, func_F108_body, 49);
ENTRY(func_F20E, func_F108_body, 34);
ENTRY(func_F210, func_F108_body, 3);
ENTRY(func_F211, func_F108_body, 4);
ENTRY(func_F214, func_F108_body, 23);
ENTRY(func_F220, func_F108_body, 17);
ENTRY(func_F221, func_F108_body, 18);
ENTRY(func_F228, func_F108_body, 25);
ENTRY(func_F22C, func_F108_body, 35);
ENTRY(func_F244, func_F108_body, 28);
ENTRY(func_F248, func_F108_body, 50);
ENTRY(func_F25E, func_F108_body, 51);
ENTRY(func_F260, func_F108_body, 52);
ENTRY(func_F281, func_F108_body, 53);
ENTRY(func_F283, func_F108_body, 54);
ENTRY(func_F285, func_F108_body, 19);
ENTRY(func_F286, func_F108_body, 20);
ENTRY(func_F290, func_F108_body, 56);
ENTRY(func_F291, func_F108_body, 57);
ENTRY(func_F298, func_F108_body, 1);
ENTRY(func_F2A1, func_F108_body, 21);
ENTRY(func_F2A8, func_F108_body, 30);
ENTRY(func_F2AA, func_F108_body, 8);
ENTRY(func_F2AD, func_F108_body, 58);
ENTRY(func_F2B1, func_F108_body, 59);
// The per-sprite loop and its last step entered on their own: the same code, so selectors.
ENTRY(func_F230, func_F108_body, 60);
ENTRY(func_F28B, func_F108_body, 61);

// $F1E3: RTS of an object not drawn this frame (or ended).
ROUTINE(func_F1E3) {
    return rts();
}
// $F28F: RTS at the end of an object's sprites (or a full buffer).
ROUTINE(func_F28F) {
    return rts();
}
// $F2BA: the meter loop's RTS; also where a meter that is not shown returns.
ROUTINE(func_F2BA) {
    return rts();
}

// ---- set animation -------------------------------------------------------------------------

// $F835: X = slot, A = animation: obj_anim = A, obj_anim_frame = 0, obj_anim_timer &= $80
// (blink kept); A = the new timer, X, Y and the carry kept. $F840: obj_anim_timer = A & $80.
BODY(func_F835_body) {
    switch (entry) {
    case 1: goto l_F840;
    default: break;
    }
    sta_absx(obj_anim);
    lda_imm(0x00);
    sta_absx(obj_anim_frame);
    lda_absx(obj_anim_timer);
l_F840:
    and_imm(0x80);
    sta_absx(obj_anim_timer);
    return rts();
}
ENTRY(func_F835, func_F835_body, 0);
ENTRY(func_F840, func_F835_body, 1);
