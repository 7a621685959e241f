// Pattern flyer (8 KB bank 28, $8E14-$8F3B): flies a course of 14 velocity steps of 5 frames
// each, over and over, from flight_course_list ($8F3C) and velocity_pair_table ($8F4A);
// type $0A breaks off when a player's shot touches it (the shot is removed, animation $48
// once, then a 2.5 px/frame dash as $49), other types when the player comes within $30 px
// (aimed at the player at 2 px/frame, straight on).
#include "game/enemies/bank28/bank28.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t flight_course_list = 0x8F3C;  // velocity entry by course step 0-13
constexpr uint16_t velocity_x_pairs = velocity_pair_table + 0x20;
constexpr uint8_t kCourseSteps = 0x0E;
constexpr uint8_t kFramesPerStep = 0x05;
constexpr uint8_t kShotBreakType = 0x0A;
}  // namespace

void func_8ED3_b14();
void func_8F04_b14();

// $8E14: flyer step. State 0 ($8E1B): state 1, course step and frame count 0, facing from
// obj_dir. $8E29: the break-off states (bit 1) go to $8ED3. $8E33: a new course step when
// the frame count is out: $8E38 loads the entry's y and x speeds (a negative x speed becomes
// its magnitude), $8E72 advances the step (wrapping at 14), $8E81 reloads 5 frames. $8E86:
// one frame: y += the signed y speed (8.8, down positive, no screen change), x by the speed
// right when obj_dir bit 1 is clear, left at $8EAA. $8EAD: type $0A breaks off on a shot
// hit (the shot's slot freed, 2.5 px/frame, animation $48); other types test the distance
// at $8F04. $8ED2: the RTS. X kept.
BODY(func_8E14_b14_body) {
    switch (entry) {
    case 1: goto l_8E1B;
    case 2: goto l_8E29;
    case 3: goto l_8E33;
    case 4: goto l_8E72;
    case 5: goto l_8E81;
    case 6: goto l_8E86;
    case 7: goto l_8EAA;
    case 8: goto l_8EAD;
    case 9: goto l_8ED2;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_8E29;
l_8E1B:
    inc_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    if (!jsr(0x8E26, func_F883)) return;
l_8E29:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (beq()) goto l_8E33;
    return jmp(func_8ED3_b14);
l_8E33:
    lda_absx(obj_work_a);
    if (bne()) goto l_8E86;
    ldy_absx(obj_work_b);
    lda_absy(flight_course_list);
    asl_a();
    tay();
    lda_absy(velocity_pair_table);
    sta_absx(obj_yspeed_sub);
    lda_absy(velocity_pair_table + 1);
    sta_absx(obj_yspeed);
    lda_absy(velocity_x_pairs);
    sta_absx(obj_xspeed_sub);
    lda_absy(velocity_x_pairs + 1);
    sta_absx(obj_xspeed);
    if (bpl()) goto l_8E72;
    // Negative: the magnitude, complement and increment of the 16-bit speed.
    lda_absx(obj_xspeed_sub);
    eor_imm(0xFF);
    sta_absx(obj_xspeed_sub);
    lda_absx(obj_xspeed);
    eor_imm(0xFF);
    sta_absx(obj_xspeed);
    inc_absx(obj_xspeed_sub);
    if (bne()) goto l_8E72;
    inc_absx(obj_xspeed);
l_8E72:
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(kCourseSteps);
    if (bcc()) goto l_8E81;
    lda_imm(0x00);
    sta_absx(obj_work_b);
l_8E81:
    lda_imm(kFramesPerStep);
    sta_absx(obj_work_a);
l_8E86:
    dec_absx(obj_work_a);
    lda_absx(obj_y_sub);
    clc();
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    lda_absx(obj_dir);
    lsr_a();
    and_imm(0x01);
    if (bne()) goto l_8EAA;
    if (!jsr(0x8EA4, func_F71D)) return;
    jmp_label();
    goto l_8EAD;
l_8EAA:
    if (!jsr(0x8EAA, func_F73B)) return;
l_8EAD:
    lda_absx(obj_type);
    cmp_imm(kShotBreakType);
    if (bne()) return tail(func_8F04_b14);
    if (!jsr(0x8EB4, func_FB7B)) return;  // which player shot touches it
    if (bcs()) goto l_8ED2;
    ldy_zp(tmp_10);
    lda_imm(0x00);
    sta_absy(obj_flags);
    inc_absx(obj_flags);
    lda_imm(0x80);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x02);
    sta_absx(obj_xspeed);
    lda_imm(0x48);
    return jmp(func_F835);
l_8ED2:
    return rts();
}
ENTRY(func_8E14_b14, func_8E14_b14_body, 0);
ENTRY(func_8E1B_b14, func_8E14_b14_body, 1);
ENTRY(func_8E29_b14, func_8E14_b14_body, 2);
ENTRY(func_8E33_b14, func_8E14_b14_body, 3);
ENTRY(func_8E72_b14, func_8E14_b14_body, 4);
ENTRY(func_8E81_b14, func_8E14_b14_body, 5);
ENTRY(func_8E86_b14, func_8E14_b14_body, 6);
ENTRY(func_8EAA_b14, func_8E14_b14_body, 7);
ENTRY(func_8EAD_b14, func_8E14_b14_body, 8);
ENTRY(func_8ED2_b14, func_8E14_b14_body, 9);

// $8ED3: break-off. Type $0A: until animation $49 runs, a wait for animation $48 to come
// back to frame 0 with a fresh timer, then $49 with hit attributes |= $C3 (no move that
// frame); with $49 the dash by obj_dir bit 0 ($8EF7: right, else $8F01: left). $8F04: the
// course's distance test of the other types: below $30 px it aims at the player at 2.00
// px/frame (obj_dir = the aim's direction bits) and enters state 2. $8F1F: their break-off
// move: x by obj_dir bit 0 (left at $8F2C), then $8F2F y by bit 3 (up, else down at $8F39).
// $8EF6: an RTS. X kept.
BODY(func_8ED3_b14_body) {
    switch (entry) {
    case 1: goto l_8EF7;
    case 2: goto l_8F04;
    case 3: goto l_8F1F;
    case 4: goto l_8F2C;
    case 5: goto l_8EF6;
    case 6: goto l_8F01;
    case 7: goto l_8F2F;
    case 8: goto l_8F39;
    default: break;
    }
    lda_absx(obj_type);
    cmp_imm(kShotBreakType);
    if (bne()) goto l_8F1F;
    lda_absx(obj_anim);
    cmp_imm(0x49);
    if (beq()) goto l_8EF7;
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_8EF6;
    lda_imm(0x49);
    if (!jsr(0x8EEB, func_F835)) return;
    lda_absx(obj_hit_attr);
    ora_imm(0xC3);
    sta_absx(obj_hit_attr);
l_8EF6:
    return rts();
l_8EF7:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8F01;
    return jmp(func_F71D);
l_8F01:
    return jmp(func_F73B);
l_8F04:
    if (!jsr(0x8F04, func_F8C2)) return;
    cmp_imm(0x30);
    if (bcs()) goto l_8F1E;
    lda_imm(0x00);
    sta_zp(tmp_02);
    lda_imm(0x02);
    sta_zp(tmp_03);
    if (!jsr(0x8F13, func_FC63)) return;
    lda_zp(tmp_0c);
    sta_absx(obj_dir);
    inc_absx(obj_flags);
l_8F1E:
    return rts();
l_8F1F:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_8F2C;
    if (!jsr(0x8F26, func_F71D)) return;
    jmp_label();
    goto l_8F2F;
l_8F2C:
    if (!jsr(0x8F2C, func_F73B)) return;
l_8F2F:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_8F39;
    return jmp(func_F779);
l_8F39:
    return jmp(func_F759);
}
ENTRY(func_8ED3_b14, func_8ED3_b14_body, 0);
ENTRY(func_8EF7_b14, func_8ED3_b14_body, 1);
ENTRY(func_8F04_b14, func_8ED3_b14_body, 2);
ENTRY(func_8F1F_b14, func_8ED3_b14_body, 3);
ENTRY(func_8F2C_b14, func_8ED3_b14_body, 4);
ENTRY(func_8EF6_b14, func_8ED3_b14_body, 5);
ENTRY(func_8F01_b14, func_8ED3_b14_body, 6);
ENTRY(func_8F2F_b14, func_8ED3_b14_body, 7);
ENTRY(func_8F39_b14, func_8ED3_b14_body, 8);
