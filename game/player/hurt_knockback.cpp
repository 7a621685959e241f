// Hurt state of the player ($D6AB-$D778): the hurt animation with a hit spark in slot 4, a
// knock-back against the facing, and the return to the state the hit came from.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t spark = 4;  // the hit spark's slot
}  // namespace

// $D6AB: per-frame handler of player_state 6 (X = 0). First frame: hurt_prev_anim := the
// animation, hurt animation ($B1 from a carrier-form animation >= $D9, else $11), y speed reset,
// spark in slot 4. Knock-back at 0.5 px/frame unless the animation was the slide pose ($10)
// or >= $79; at hurt frame 9 back to state 2 (slide), 8 (carrier) or 0 with 60 frames of
// blinking. $D6AE: from the compare with A = the animation; $D6B9: from the store.
BODY(func_D6AB_body) {
    switch (entry) {
    case 1: goto l_D6AE;
    case 2: goto l_D6B9;
    case 3: goto l_D732;
    default: break;
    }
    lda_absx(obj_anim);
l_D6AE:
    cmp_imm(0x11);
    if (beq()) goto l_D6B6;
    cmp_imm(0xB1);
    if (bne()) goto l_D6B9;
l_D6B6:
    jmp_label();
    goto l_D701;
l_D6B9:
    sta_zp(hurt_prev_anim);
    cmp_imm(0xD9);
    lda_imm(0x11);
    if (bcc()) goto l_D6C3;
    lda_imm(0xB1);
l_D6C3:
    if (!jsr(0xD6C3, func_F835)) return;
    lda_imm(0x00);
    sta_zp(shoot_timer);
    if (!jsr(0xD6CA, func_F81B)) return;
    lda_imm(0x80);
    sta_abs(obj_flags + spark);
    lda_abs(obj_sprite_flags);
    sta_abs(obj_sprite_flags + spark);
    ldx_imm(spark);
    lda_imm(0x12);
    if (!jsr(0xD6DC, func_F835)) return;
    lda_abs(obj_x);
    sta_abs(obj_x + spark);
    lda_abs(obj_x_screen);
    sta_abs(obj_x_screen + spark);
    lda_abs(obj_y);
    sta_abs(obj_y + spark);
    lda_abs(obj_y_screen);
    sta_abs(obj_y_screen + spark);
    lda_imm(0x00);
    sta_abs(obj_hit_attr + spark);
    sta_abs(obj_type + spark);
    ldx_imm(0x00);
l_D701:
    lda_zp(hurt_prev_anim);
    cmp_imm(0x10);
    if (beq()) goto l_D742;
    cmp_imm(0x79);
    if (bcs()) goto l_D742;
    ldy_imm(0x00);
    if (!jsr(0xD70D, func_F67C)) return;
    lda_imm(0x80);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x00);
    sta_absx(obj_xspeed);
    // The move turns the player toward its direction; the facing is put back afterwards.
    lda_absx(obj_sprite_flags);
    pha();
    and_imm(0x40);
    if (beq()) goto l_D72A;
    ldy_imm(0x01);
    if (!jsr(0xD724, func_F5C4)) return;
    jmp_label();
    goto l_D732;
l_D72A:
    ldy_imm(0x00);
    if (!jsr(0xD72C, func_F580)) return;
    jmp_label();
    goto l_D732;
l_D732:
    lda_abs(obj_x);
    sta_abs(obj_x + spark);
    lda_abs(obj_x_screen);
    sta_abs(obj_x_screen + spark);
    pla();
    sta_absx(obj_sprite_flags);
l_D742:
    lda_absx(obj_anim_frame);
    cmp_imm(0x09);
    if (bne()) goto l_D774;
    lda_zp(hurt_prev_anim);
    cmp_imm(0x10);
    if (beq()) goto l_D753;
    cmp_imm(0xD9);
    if (bcc()) goto l_D756;
l_D753:
    if (!jsr(0xD753, func_F835)) return;
l_D756:
    lda_zp(hurt_prev_anim);
    ldy_imm(0x02);
    cmp_imm(0x10);
    if (beq()) goto l_D766;
    ldy_imm(0x08);
    cmp_imm(0xD9);
    if (bcs()) goto l_D766;
    ldy_imm(0x00);
l_D766:
    sty_zp(player_state);
    lda_imm(0x3C);
    sta_zp(invuln_timer);
    lda_absx(obj_anim_timer);
    ora_imm(0x80);
    sta_absx(obj_anim_timer);
l_D774:
    return rts();
}
ENTRY(func_D6AB, func_D6AB_body, 0);
ENTRY(func_D6AE, func_D6AB_body, 1);
ENTRY(func_D6B9, func_D6AB_body, 2);

// $D732: the handler's tail entered on its own: the spark's x := the player's, the sprite
// flags pulled from the stack (its caller pushed them), then the frame-9 end.
ENTRY(func_D732, func_D6AB_body, 3);
