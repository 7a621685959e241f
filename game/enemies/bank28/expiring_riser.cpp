// Expiring object that rises away (8 KB bank 28, $871E-$8795): it stands still for the
// lifetime its creator put in obj_work_a, blinking through the last 135 frames; then it
// stops hurting and carrying, plays animation $13 from frame 4 and, back at frame 2, rises
// ever faster (the y speed grows by gravity each frame) until it leaves the screen's top.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kHeldAnim = 0xD8;   // held on frame 1 and on; frame 0 may blink
constexpr uint8_t kBlinkBelow = 0x88;  // frames left under which it blinks
constexpr uint8_t kLeaveAnim = 0x13;
}  // namespace

// $871E: state 0 counts obj_work_a down; at 0 the object turns into state 1 (no contact,
// no carrying, animation $13 at frame 4); state 1 rises from animation frame 2 on, with a
// speed growing by gravity, and frees its slot once above the screen. $873B: the blink
// test (blink bit while fewer than $88 frames are left). X kept.
BODY(func_871E_b14_body) {
    switch (entry) {
    case 1: goto l_873B;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_rise;
    dec_absx(obj_work_a);
    if (beq()) goto l_expired;
    lda_absx(obj_anim);
    cmp_imm(kHeldAnim);
    if (bne()) goto l_873B;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_absx(obj_anim_frame);
    if (bne()) goto l_return;
l_873B:
    lda_absx(obj_work_a);
    cmp_imm(kBlinkBelow);
    if (bcs()) goto l_return;
    lda_absx(obj_anim_timer);
    ora_imm(0x80);
    sta_absx(obj_anim_timer);
l_return:
    return rts();
l_expired:
    inc_absx(obj_flags);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
    sta_absx(obj_yspeed);
    sta_absx(obj_hit_attr);
    lda_absx(obj_sprite_flags);
    and_imm(0xFC);
    sta_absx(obj_sprite_flags);
    lda_imm(kLeaveAnim);
    if (!jsr(0x8763, func_F835)) return;
    lda_imm(0x04);
    sta_absx(obj_anim_frame);
l_rise:
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_end;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    lda_absx(obj_yspeed_sub);
    clc();
    adc_zp(gravity);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_yspeed);
    adc_imm(0x00);
    sta_absx(obj_yspeed);
    if (!jsr(0x8788, func_F779)) return;
    lda_absx(obj_y_screen);
    if (beq()) goto l_end;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_end:
    return rts();
}
ENTRY(func_871E_b14, func_871E_b14_body, 0);
ENTRY(func_873B_b14, func_871E_b14_body, 1);
