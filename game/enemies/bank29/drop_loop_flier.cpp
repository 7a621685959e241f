// Drop-then-loop flier (8 KB bank 29, $B5CC-$B6D5, tables $B6D6-$B6E7): waits hidden until
// the player is within 100 px, drops for a random time, then flies a course of seven 5-frame
// legs from the velocity pairs of bank 28, sinks for 16 frames and flies it again mirrored.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_B6BC_b14();

namespace {
constexpr uint16_t loop_course_list = 0xB6D6;  // 7 bytes: velocity entry of leg 0-6
constexpr uint16_t drop_time_table = 0xB6E4;   // 4 bytes, by a random value 0-3
// velocity_pair_table of bank 28, by 2 x entry: y speed (fraction, whole), x speed.
constexpr uint16_t velocity_y_sub = 0x8F4A;
constexpr uint16_t velocity_y = 0x8F4B;
constexpr uint16_t velocity_x_sub = 0x8F6A;
constexpr uint16_t velocity_x = 0x8F6B;
constexpr uint8_t kWakeDistance = 0x64;
constexpr uint8_t kFlyAnim = 0x4D;
constexpr uint8_t kLegs = 7;
constexpr uint8_t kLegFrames = 5;
}  // namespace

// $B5CC: state 0 (hidden): y speed $03:$00; the player nearer than $64 px: a stirred random
// drop time, state 1, shown ($B5FC returns). $B5FD: dropping 3 px per frame until the time
// runs out ($B60D: animation $4D, obj_work_d = 1, obj_work_c = $10). $B61B: animation frame 2
// or later holds frame 3. $B62C: state bit 1 sinks ($B6BC). $B636: a new leg's speeds from
// the course (x made positive); $B675: after the seventh leg obj_dir reverses and the state
// becomes the sink; $B68F: 5 frames per leg. $B694: the signed y add (no screen carry) and
// the x move by obj_dir bit 1 (left at $B6B8). X kept.
BODY(func_B5CC_b14_body) {
    switch (entry) {
    case 1: goto l_B5FC;
    case 2: goto l_B5FD;
    case 3: goto l_B60D;
    case 4: goto l_B61B;
    case 5: goto l_B62C;
    case 6: goto l_B636;
    case 7: goto l_B675;
    case 8: goto l_B68F;
    case 9: goto l_B694;
    case 10: goto l_B6B8;
    case 11: goto l_B6BB;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_B5FD;
    sta_absx(obj_yspeed_sub);  // A = 0 in state 0
    lda_imm(0x03);
    sta_absx(obj_yspeed);
    if (!jsr(0xB5DB, func_F8C2)) return;
    cmp_imm(kWakeDistance);
    if (bcs()) goto l_B5FC;
    lda_zp(rng_state);
    adc_zp(rng_state + 1);
    sta_zp(rng_state + 1);
    and_imm(0x03);
    tay();
    lda_absy(drop_time_table);
    sta_absx(obj_work_c);
    inc_absx(obj_flags);
    lda_absx(obj_sprite_flags);
    eor_imm(0x04);
    sta_absx(obj_sprite_flags);
l_B5FC:
    return rts();
l_B5FD:
    lda_absx(obj_work_d);
    if (bne()) goto l_B61B;
    lda_absx(obj_work_c);
    if (beq()) goto l_B60D;
    dec_absx(obj_work_c);
    return jmp(func_F759);
l_B60D:
    lda_imm(kFlyAnim);
    if (!jsr(0xB60F, func_F835)) return;
    inc_absx(obj_work_d);
    lda_imm(0x10);
    sta_absx(obj_work_c);
    return rts();
l_B61B:
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bcc()) goto l_B62C;
    lda_imm(0x03);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_B62C:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (beq()) goto l_B636;
    return jmp(func_B6BC_b14);
l_B636:
    lda_absx(obj_work_a);
    if (bne()) goto l_B694;
    ldy_absx(obj_work_b);
    lda_absy(loop_course_list);
    asl_a();
    tay();
    lda_absy(velocity_x_sub);
    sta_absx(obj_xspeed_sub);
    lda_absy(velocity_x);
    sta_absx(obj_xspeed);
    lda_absy(velocity_y_sub);
    sta_absx(obj_yspeed_sub);
    lda_absy(velocity_y);
    sta_absx(obj_yspeed);
    lda_absx(obj_xspeed);
    if (bpl()) goto l_B675;
    lda_absx(obj_xspeed_sub);
    eor_imm(0xFF);
    clc();
    adc_imm(0x01);
    sta_absx(obj_xspeed_sub);
    lda_absx(obj_xspeed);
    eor_imm(0xFF);
    adc_imm(0x00);
    sta_absx(obj_xspeed);
l_B675:
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(kLegs);
    if (bne()) goto l_B68F;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
    inc_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_work_b);
l_B68F:
    lda_imm(kLegFrames);
    sta_absx(obj_work_a);
l_B694:
    dec_absx(obj_work_a);
    clc();
    lda_absx(obj_y_sub);
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_B6B4;
    jmp_label();
    goto l_B6B8;
l_B6B4:
    if (!jsr(0xB6B4, func_F71D)) return;
    return rts();
l_B6B8:
    if (!jsr(0xB6B8, func_F73B)) return;
l_B6BB:
    return rts();
}
ENTRY(func_B5CC_b14, func_B5CC_b14_body, 0);
ENTRY(func_B5FC_b14, func_B5CC_b14_body, 1);
ENTRY(func_B5FD_b14, func_B5CC_b14_body, 2);
ENTRY(func_B60D_b14, func_B5CC_b14_body, 3);
ENTRY(func_B61B_b14, func_B5CC_b14_body, 4);
ENTRY(func_B62C_b14, func_B5CC_b14_body, 5);
ENTRY(func_B636_b14, func_B5CC_b14_body, 6);
ENTRY(func_B675_b14, func_B5CC_b14_body, 7);
ENTRY(func_B68F_b14, func_B5CC_b14_body, 8);
ENTRY(func_B694_b14, func_B5CC_b14_body, 9);
ENTRY(func_B6B8_b14, func_B5CC_b14_body, 10);
ENTRY(func_B6BB_b14, func_B5CC_b14_body, 11);

// $B6BC: slow sink: obj_work_c -= 1, at 0 the state steps back and obj_work_c = $10; $B6C9:
// y speed $00:$80 and JMP F759 (half a pixel down). X kept.
BODY(func_B6BC_b14_body) {
    switch (entry) {
    case 1: goto l_B6C9;
    default: break;
    }
    dec_absx(obj_work_c);
    if (bne()) goto l_B6C9;
    dec_absx(obj_flags);
    lda_imm(0x10);
    sta_absx(obj_work_c);
l_B6C9:
    lda_imm(0x80);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_yspeed);
    return jmp(func_F759);
}
ENTRY(func_B6BC_b14, func_B6BC_b14_body, 0);
ENTRY(func_B6C9_b14, func_B6BC_b14_body, 1);
