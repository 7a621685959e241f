// Homing flyer (8 KB bank 28, $92B6-$9348, tables $9349-$9408): a 16-step heading turned
// toward the player every obj_work_b frames, velocity, animation and mirror bit from tables.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// 32 entries each, indexed by obj_dir + obj_work_c.
constexpr uint16_t homing_yspeed_sub = 0x9349;
constexpr uint16_t homing_yspeed = 0x9369;
constexpr uint16_t homing_xspeed_sub = 0x9389;
constexpr uint16_t homing_xspeed = 0x93A9;
constexpr uint16_t homing_anim = 0x93C9;
constexpr uint16_t homing_mirror = 0x93E9;  // ORed into obj_sprite_flags after bit 6 is cleared
}  // namespace

// $92B6: when obj_work_a is 0: heading one step toward the player, the table values for
// obj_dir + obj_work_c, obj_work_a = obj_work_b. $92F5: obj_work_a -= 1 and the signed move
// (x 24 bits from $9303, y 16 bits from $9329, each with its sign byte in tmp_00); the slot
// is freed when the y leaves its screen. $9348: the RTS.
BODY(func_92B6_b14_body) {
    switch (entry) {
    case 1: goto l_92F5;
    case 2: goto l_9303;
    case 3: goto l_9329;
    case 4: goto l_9348;
    default: break;
    }
    lda_absx(obj_work_a);
    if (bne()) goto l_92F5;
    if (!jsr(0x92BB, func_F954)) return;
    lda_absx(obj_dir);
    clc();
    adc_absx(obj_work_c);
    tay();
    lda_absy(homing_yspeed_sub);
    sta_absx(obj_yspeed_sub);
    lda_absy(homing_yspeed);
    sta_absx(obj_yspeed);
    lda_absy(homing_xspeed_sub);
    sta_absx(obj_xspeed_sub);
    lda_absy(homing_xspeed);
    sta_absx(obj_xspeed);
    lda_absy(homing_anim);
    sta_absx(obj_anim);
    lda_absx(obj_sprite_flags);
    and_imm(0xBF);
    ora_absy(homing_mirror);
    sta_absx(obj_sprite_flags);
    lda_absx(obj_work_b);
    sta_absx(obj_work_a);
l_92F5:
    dec_absx(obj_work_a);
    lda_imm(0x00);
    sta_zp(tmp_00);
    lda_absx(obj_xspeed);
    if (bpl()) goto l_9303;
    dec_zp(tmp_00);
l_9303:
    clc();
    lda_absx(obj_x_sub);
    adc_absx(obj_xspeed_sub);
    sta_absx(obj_x_sub);
    lda_absx(obj_x);
    adc_absx(obj_xspeed);
    sta_absx(obj_x);
    lda_absx(obj_x_screen);
    adc_zp(tmp_00);
    sta_absx(obj_x_screen);
    lda_imm(0x00);
    sta_zp(tmp_00);
    lda_absx(obj_yspeed);
    if (bpl()) goto l_9329;
    dec_zp(tmp_00);
l_9329:
    clc();
    lda_absx(obj_y_sub);
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    lda_absx(obj_y_screen);
    adc_zp(tmp_00);
    if (beq()) goto l_9348;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_9348:
    return rts();
}
ENTRY(func_92B6_b14, func_92B6_b14_body, 0);
ENTRY(func_92F5_b14, func_92B6_b14_body, 1);
ENTRY(func_9303_b14, func_92B6_b14_body, 2);
ENTRY(func_9329_b14, func_92B6_b14_body, 3);
ENTRY(func_9348_b14, func_92B6_b14_body, 4);
