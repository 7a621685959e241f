// Boss death exit (8 KB bank 29, $A180-$A1E1): fall to the floor with no contact, play the
// death animation from frame 1, then fly up off the screen, free the slot and tell the
// player (state $13 for type $53) or the stage hooks (bg_change $80) that the fight is over.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kDeathAnim = 0x99;
constexpr uint8_t kTopSpeed = 0x0C;  // whole pixels per frame the rise is held at
}  // namespace

// $A180: death exit. Animation $99 already shown ($A185: branch on the caller's Z) goes on
// at $A1A2; else no contact, fall with probe set 0; landed starts $99 from frame 1 with the
// y speed 0. $A1A2: nothing while the frame is not 0; else the timer held at 0, the upward
// speed grows by gravity (held at $0C:$00), $A1C4 the rise; off the top the slot is freed,
// then player_state $13 for type $53 or ($A1DD) bg_change $80. RTS $A1E1. X kept.
BODY(func_A180_b14_body) {
    switch (entry) {
    case 1: goto l_A185;
    case 2: goto l_A1A2;
    case 3: goto l_A1C4;
    case 4: goto l_A1DD;
    case 5: goto l_A1E1;
    default: break;
    }
    lda_absx(obj_anim);
    cmp_imm(kDeathAnim);
l_A185:
    if (beq()) goto l_A1A2;
    lda_imm(0x00);
    sta_absx(obj_hit_attr);
    tay();
    if (!jsr(0xA18D, func_F67C)) return;
    if (bcc()) goto l_A1E1;
    lda_imm(kDeathAnim);
    if (!jsr(0xA194, func_F835)) return;
    inc_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_yspeed);
    sta_absx(obj_yspeed_sub);
l_A1A2:
    lda_absx(obj_anim_frame);
    if (bne()) goto l_A1E1;
    sta_absx(obj_anim_timer);
    lda_absx(obj_yspeed_sub);
    clc();
    adc_zp(gravity);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_yspeed);
    adc_imm(0x00);
    sta_absx(obj_yspeed);
    cmp_imm(kTopSpeed);
    if (bne()) goto l_A1C4;
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
l_A1C4:
    if (!jsr(0xA1C4, func_F779)) return;
    lda_absx(obj_y_screen);
    if (beq()) goto l_A1E1;
    lda_imm(0x00);
    sta_absx(obj_flags);
    lda_absx(obj_type);
    cmp_imm(0x53);
    if (bne()) goto l_A1DD;
    lda_imm(0x13);
    sta_zp(player_state);
    return rts();
l_A1DD:
    lda_imm(0x80);
    sta_zp(bg_change);
l_A1E1:
    return rts();
}
ENTRY(func_A180_b14, func_A180_b14_body, 0);
ENTRY(func_A185_b14, func_A180_b14_body, 1);
ENTRY(func_A1A2_b14, func_A180_b14_body, 2);
ENTRY(func_A1C4_b14, func_A180_b14_body, 3);
ENTRY(func_A1DD_b14, func_A180_b14_body, 4);
ENTRY(func_A1E1_b14, func_A180_b14_body, 5);
