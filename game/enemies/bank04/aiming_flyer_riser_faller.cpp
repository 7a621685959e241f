// Aiming flyer, rising object and swaying faller (8 KB bank 4, run at $A13C-$A1B3 and
// $A44D-$A499): three movers without background collision. The flyer aims once at the
// player's column with a random slant from aim_y_offset_table ($A1A4); the riser climbs on
// its first animation frame until it nears the top; the faller sinks, turning every 15
// frames.
// layout: runs at $A000
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_8197_b2();
void func_8484_b2();

namespace {
constexpr uint16_t aim_y_offset_table = 0xA1A4;  // 16 bytes, by a random value AND $0F
constexpr uint8_t kAimMinDistance = 0x18;
constexpr uint8_t kTurnFrames = 0x0F;
}  // namespace

// $A13C: aiming flyer. First frame: state 1, and with the player $18 px or more away a
// single aim at 8 px per frame at (player x, own y + a random table entry), the stir of
// rng_state[0] taking the compare's carry; the player's obj_y is put back after. Then,
// when aimed, the vertical move by obj_dir bit 3 and on to the horizontal move at $A197.
// X kept.
ROUTINE(func_813C_b2) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A182;
    sta_absx(obj_work_c);  // A = 0 from the state test
    inc_absx(obj_flags);
    if (!jsr(0xA149, func_F8C2)) return;
    cmp_imm(kAimMinDistance);
    if (bcc()) goto l_A182;
    lda_abs(obj_y);
    sta_absx(obj_work_a);
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state);
    and_imm(0x0F);
    tay();
    lda_absx(obj_y);
    clc();
    adc_absy(aim_y_offset_table);
    sta_abs(obj_y);
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_imm(0x08);
    sta_zp(tmp_03);
    if (!jsr(0xA171, func_FC63)) return;
    lda_zp(tmp_0c);
    sta_absx(obj_dir);
    lda_absx(obj_work_a);
    sta_abs(obj_y);
    inc_absx(obj_work_c);
l_A182:
    lda_absx(obj_work_c);
    if (beq()) return tail(func_8197_b2);
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_A194;
    if (!jsr(0xA18E, func_F779)) return;
    return jmp_addr(0xA197);
l_A194:
    if (!jsr(0xA194, func_F759)) return;
    return tail(func_8197_b2);
}

// $A197: the flyer's horizontal move: right (F71D) with obj_dir bit 0, else left (F73B);
// the mover's RTS ends the frame. X kept.
ROUTINE(func_8197_b2) {
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A1A1;
    return jmp(func_F71D);
l_A1A1:
    return jmp(func_F73B);
}

// $A44D: rising object: its animation held on the first frame (timer and blink bit
// cleared), up by its y speed; freed once obj_y is below 4. X kept.
ROUTINE(func_844D_b2) {
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    if (!jsr(0xA455, func_F779)) return;
    lda_absx(obj_y);
    cmp_imm(0x04);
    if (bcs()) goto l_A464;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_A464:
    return rts();
}

// $A465: swaying faller: state 1 with 15 frames to the first turn, then each frame a
// sideways move by obj_dir bit 0 and on to the sink at $A484. X kept.
ROUTINE(func_8465_b2) {
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A474;
    lda_imm(kTurnFrames);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
l_A474:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A481;
    if (!jsr(0xA47B, func_F71D)) return;
    return jmp_addr(0xA484);
l_A481:
    if (!jsr(0xA481, func_F73B)) return;
    return tail(func_8484_b2);
}

// $A484: the faller's sink by its y speed (F759) and its turn count: obj_dir reversed
// every 15 frames. X kept.
ROUTINE(func_8484_b2) {
    if (!jsr(0xA484, func_F759)) return;
    dec_absx(obj_work_a);
    if (bne()) goto l_A499;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    lda_imm(kTurnFrames);
    sta_absx(obj_work_a);
l_A499:
    return rts();
}
