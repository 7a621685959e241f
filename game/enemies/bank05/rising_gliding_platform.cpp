// Rising and gliding platform (8 KB bank 5, $A68E-$A6F2): rises for obj_work_a frames, waits
// out obj_work_b, then glides along its facing, speeding up by $10/256 px per frame to 4.0,
// and publishes its direction and speed for the player standing on it.
#include "game/enemies/bank05/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kGlideStep = 0x10;  // added to the x speed fraction each gliding frame
constexpr uint8_t kGlideCap = 0x04;   // whole x speed the glide stops growing at
constexpr uint16_t kPlatformSpeedHi = platform_speed + 1;

// Entry labels by selector.
constexpr uint16_t kA68ELabels[2] = {0xA68E, 0xA699};
constexpr uint16_t kA6AFLabels[5] = {0xA6AF, 0xA6BA, 0xA6C2, 0xA6CE, 0xA6E1};

// $A68E: rising: with obj_work_a out the glide runs instead; else both counts - 1 and
// ($A699) y:y_sub -= the y speed (no screen wrap), then one horizontal step ($A554).
// $A6AF: gliding: while obj_work_b counts down nothing happens (RTS $A6B9); its last frame
// clears the x speed ($A6BA); $A6C2: x speed += $00:$10 ($A6CE: the whole byte's carry),
// held at 4.0 once its whole byte reaches 4; $A6E1: platform_dir = obj_dir, platform_speed
// = the x speed; then one horizontal step ($A554).
template <uint16_t kStart>
void platform_code(uint16_t at) {
    switch (at) {
    case 0xA68E: goto l_A68E;
    case 0xA699: goto l_A699;
    case 0xA6AF: goto l_A6AF;
    case 0xA6BA: goto l_A6BA;
    case 0xA6C2: goto l_A6C2;
    case 0xA6CE: goto l_A6CE;
    case 0xA6E1: goto l_A6E1;
    default: break;
    }
l_A68E:
    lda_absx(obj_work_a);
    if (beq()) goto l_A6AF;
    dec_absx(obj_work_a);
    dec_absx(obj_work_b);
l_A699:
    sec();
    lda_absx(obj_y_sub);
    sbc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    sbc_absx(obj_yspeed);
    sta_absx(obj_y);
    return jmp(func_A554_b2);
l_A6AF:
    lda_absx(obj_work_b);
    if (beq()) goto l_A6C2;
    dec_absx(obj_work_b);
    if (beq()) goto l_A6BA;
    return rts();
l_A6BA:
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    sta_absx(obj_xspeed);
l_A6C2:
    clc();
    lda_absx(obj_xspeed_sub);
    adc_imm(kGlideStep);
    sta_absx(obj_xspeed_sub);
    lda_absx(obj_xspeed);
l_A6CE:
    adc_imm(0x00);
    sta_absx(obj_xspeed);
    cmp_imm(kGlideCap);
    if (bcc()) goto l_A6E1;
    lda_imm(kGlideCap);
    sta_absx(obj_xspeed);
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
l_A6E1:
    lda_absx(obj_dir);
    sta_zp(platform_dir);
    lda_absx(obj_xspeed_sub);
    sta_zp(platform_speed);
    lda_absx(obj_xspeed);
    sta_zp(kPlatformSpeedHi);
    return jmp(func_A554_b2);
}
}  // namespace

// $A68E: one frame of the rising phase (the gliding phase once obj_work_a is 0); $A699 the
// rise step. X kept.
BODY(func_A68E_b2_body) { platform_code<0xA68E>(label_of(kA68ELabels, 2, entry)); }
ENTRY(func_A68E_b2, func_A68E_b2_body, 0);
ENTRY(func_A699_b2, func_A68E_b2_body, 1);

// $A6AF: one frame of the gliding phase (see platform_code); $A6BA the speed reset, $A6C2
// the acceleration, $A6CE its carry add on A, $A6E1 the publication. X kept.
BODY(func_A6AF_b2_body) { platform_code<0xA6AF>(label_of(kA6AFLabels, 5, entry)); }
ENTRY(func_A6AF_b2, func_A6AF_b2_body, 0);
ENTRY(func_A6BA_b2, func_A6AF_b2_body, 1);
ENTRY(func_A6C2_b2, func_A6AF_b2_body, 2);
ENTRY(func_A6CE_b2, func_A6AF_b2_body, 3);
ENTRY(func_A6E1_b2, func_A6AF_b2_body, 4);
