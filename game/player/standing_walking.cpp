// Standing, walking and the wait state ($CDCC-$CDEB, $CE36-$CF65, without the jump start at
// $CEAD): the ground handler with its support-object bounce, the step into and out of a
// walk, the move by direction, the shared pose-tick-and-fire tail and the wait handler.
#include "game/objects/objects.h"
#include "game/player/internal.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t support = 1;  // the support object's slot
// support_handler_table: low bytes at $CDC6, high bytes at $CDC9, indexed by the support
// object's animation minus $D7; the bases below already take the $D7 off.
constexpr uint16_t support_handler_lo = 0xCDC6 - 0xD7;
constexpr uint16_t support_handler_hi = 0xCDC9 - 0xD7;
}  // namespace

// $CDCC: wait handler (X = 0). While a scripted sequence runs the animation is held; else
// the player falls, and on the ground shows the standing animation with the pose dropped.
BODY(func_CDCC_body) {
    switch (entry) {
    case 1: goto l_CDDC;
    case 2: goto l_CDE5;
    case 3: goto l_CDE6;
    default: break;
    }
    lda_zp(sequence_flag);
    if (bmi()) goto l_CDE6;
    ldy_imm(0x00);
    if (!jsr(0xCDD2, func_F67C)) return;
    if (bcc()) goto l_CDE5;
    lda_imm(0x01);
    cmp_absx(obj_anim);
l_CDDC:
    if (beq()) goto l_CDE5;
    if (!jsr(0xCDDE, func_F835)) return;
    lda_imm(0x00);
    sta_zp(shoot_timer);
l_CDE5:
    return rts();
l_CDE6:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
}
ENTRY(func_CDCC, func_CDCC_body, 0);
ENTRY(func_CDDC, func_CDCC_body, 1);
ENTRY(func_CDE5, func_CDCC_body, 2);
ENTRY(func_CDE6, func_CDCC_body, 3);

// $CE36: standing and walking handler (X = 0): the vertical step, then (on the ground) the
// support object's handler, the slide posture, jump or slide on A, and the walking phase
// with pose tick and B fire. Returns to the dispatcher's caller.
BODY(func_CE36_body) {
    switch (entry) {
    case 1: goto l_CE41;
    case 2: goto l_CE48;
    case 3: goto l_CE50;
    case 4: goto l_CE61;
    case 5: goto l_CE66;
    case 6: goto l_CE85;
    case 7: goto l_CE8D;
    case 8: goto l_CEA0;
    case 9: goto l_CECD;
    case 10: goto l_CED8;
    case 11: goto l_CEE0;
    case 12: goto l_CEE4;
    case 13: goto l_CEEB;
    case 14: goto l_CF0A;
    case 15: goto l_CF0C;
    case 16: goto l_CF10;
    case 17: goto l_CF15;
    case 18: goto l_CF20;
    case 19: goto l_CF24;
    case 20: goto l_CF2F;
    case 21: goto l_CF4B;
    case 22: goto l_CF51;
    default: break;
    }
    if (!jsr(0xCE36, func_D007)) return;
    if (bcs()) goto l_CE3C;
l_CE3B:
    return rts();
l_CE3C:
    // Standing on the support object: its animation picks a handler from the table.
    ldy_zp(platform_slot);
    dey();
    if (bne()) goto l_CE88;
l_CE41:
    lda_absx(obj_anim);
    cmp_imm(0x11);
    if (bne()) goto l_CE4D;
l_CE48:
    lda_imm(0x01);
    if (!jsr(0xCE4A, func_F835)) return;
l_CE4D:
    ldy_abs(obj_anim + support);
l_CE50:
    cpy_imm(0xD7);
    if (bcc()) goto l_CE88;
    lda_absy(support_handler_lo);
    sta_zp(tmp_08);
    lda_absy(support_handler_hi);
    sta_zp(tmp_09);
    return jmp_ind(tmp_08);  // the bounce or the merge; reaches: func_CE61 func_CE66 func_CFDD
l_CE61:
    // Bounce off the support object, once per support frame 0.
    lda_abs(obj_anim_frame + support);
    if (bne()) goto l_CE88;
l_CE66:
    inc_zp(jump_cut_lock);
    lda_imm(0xEE);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x06);
    sta_absx(obj_yspeed);
    inc_abs(obj_anim_frame + support);
    lda_imm(0x3C);
    sta_abs(obj_work_a + support);
    lda_abs(obj_sprite_flags + support);
    and_imm(0xFE);
    sta_abs(obj_sprite_flags + support);
    if (!jsr(0xCE82, func_DED8)) return;
l_CE85:
    return jmp(func_D007);
l_CE88:
    // In the slide posture only A with Down (slide again) does anything.
    lda_absx(obj_anim);
    cmp_imm(0x10);
l_CE8D:
    if (bne()) goto l_CE9E;
    lda_zp(joy1_pressed);
    and_imm(0x80);
    if (beq_back()) goto l_CE3B;
    lda_zp(joy1_held);
    and_imm(0x04);
    if (beq_back()) goto l_CE3B;
    return jmp(func_D38E);
l_CE9E:
    lda_zp(joy1_pressed);
l_CEA0:
    and_imm(0x80);
    if (beq()) goto l_CECD;
    lda_zp(joy1_held);
    and_imm(0x04);
    if (beq()) return tail(func_CEAD);
    return jmp(func_D38E);  // layout: 35 bytes: the JMP, then the jump start $CEAD-$CECC
l_CECD:
    // Walking phase, by the player's animation.
    lda_absx(obj_anim);
    cmp_imm(0x04);
    if (beq()) goto l_CEEB;
    cmp_imm(0x05);
    if (beq()) goto l_CEEB;
l_CED8:
    cmp_imm(0x0D);
    if (beq()) goto l_CEE4;
    cmp_imm(0x0E);
    if (beq()) goto l_CEE4;
l_CEE0:
    cmp_imm(0x0F);
    if (bne()) goto l_CF0A;
l_CEE4:
    lda_absx(obj_anim_frame);
    if (bne()) goto l_CF0A;
    if (beq()) goto l_CF3A;
l_CEEB:
    // Walking: go on while the facing direction is held, else take the step to stand.
    lda_zp(joy1_held);
    and_zp(game_mode);
    if (beq()) return tail(func_CEF9);
    if (!jsr(0xCEF1, func_CF59)) return;
    lda_zp(joy1_held);
    return jmp(func_CF3D);  // layout: 20 bytes: the JMP, then the step start $CEF9-$CF09
l_CF0A:
    lda_zp(joy1_held);
l_CF0C:
    and_imm(0x03);
    if (beq()) goto l_CF4B;
l_CF10:
    sta_zp(game_mode);
    if (!jsr(0xCF12, func_CF59)) return;
l_CF15:
    // A direction held: out of the step the walk starts, from anything else the step.
    lda_absx(obj_anim);
    cmp_imm(0x0D);
    if (beq()) goto l_CF24;
    cmp_imm(0x0E);
    if (beq()) goto l_CF24;
l_CF20:
    cmp_imm(0x0F);
    if (bne()) goto l_CF37;
l_CF24:
    lda_imm(0x04);
    if (!jsr(0xCF26, func_F835)) return;
    ldx_imm(0x00);  // X = 0 again for the pose and the move
    lda_zp(shoot_timer);
    if (beq()) goto l_CF32;
l_CF2F:
    if (!jsr(0xCF2F, func_D370)) return;
l_CF32:
    lda_zp(game_mode);
    return jmp(func_CF3D);
l_CF37:
    return jmp(func_CEF9);
l_CF3A:
    return jmp(func_CF59);  // layout: 17 bytes: the JMP, then the move $CF3D-$CF4A
l_CF4B:
    // No direction held: stand (unless shooting), then the pose tick and fire.
    lda_zp(shoot_timer);
    if (bne()) return tail(func_CF59);
    lda_imm(0x01);
l_CF51:
    cmp_absx(obj_anim);
    if (beq()) return tail(func_CF59);
    if (!jsr(0xCF56, func_F835)) return;
    return fall_into(0xCF59);
}
ENTRY(func_CE36, func_CE36_body, 0);
ENTRY(func_CE41, func_CE36_body, 1);
ENTRY(func_CE48, func_CE36_body, 2);
ENTRY(func_CE50, func_CE36_body, 3);
ENTRY(func_CE61, func_CE36_body, 4);
ENTRY(func_CE66, func_CE36_body, 5);
ENTRY(func_CE85, func_CE36_body, 6);
ENTRY(func_CE8D, func_CE36_body, 7);
ENTRY(func_CEA0, func_CE36_body, 8);
ENTRY(func_CECD, func_CE36_body, 9);
ENTRY(func_CED8, func_CE36_body, 10);
ENTRY(func_CEE0, func_CE36_body, 11);
ENTRY(func_CEE4, func_CE36_body, 12);
ENTRY(func_CEEB, func_CE36_body, 13);
ENTRY(func_CF0A, func_CE36_body, 14);
ENTRY(func_CF0C, func_CE36_body, 15);
ENTRY(func_CF10, func_CE36_body, 16);
ENTRY(func_CF15, func_CE36_body, 17);
ENTRY(func_CF20, func_CE36_body, 18);
ENTRY(func_CF24, func_CE36_body, 19);
ENTRY(func_CF2F, func_CE36_body, 20);
ENTRY(func_CF4B, func_CE36_body, 21);
ENTRY(func_CF51, func_CE36_body, 22);

// $CEF9: start the step (X = 0): animation $0D, the pose raised while shooting, then one
// move in the facing direction (func_CF3D's carry).
BODY(func_CEF9_body) {
    switch (entry) {
    case 1: goto l_CF02;
    case 2: goto l_CF05;
    default: break;
    }
    lda_imm(0x0D);
    if (!jsr(0xCEFB, func_F835)) return;
    lda_zp(shoot_timer);
    if (beq()) goto l_CF05;
l_CF02:
    if (!jsr(0xCF02, func_D370)) return;
l_CF05:
    lda_zp(game_mode);
    return jmp(func_CF3D);
}
ENTRY(func_CEF9, func_CEF9_body, 0);
ENTRY(func_CF02, func_CEF9_body, 1);
ENTRY(func_CF05, func_CEF9_body, 2);

// $CF3D: move slot X by direction A: bit 0 set moves right (probe set 0), clear moves left
// (probe set 1). Carry set: stopped by a wall.
BODY(func_CF3D_body) {
    switch (entry) {
    case 1: goto l_CF41;
    case 2: goto l_CF43;
    case 3: goto l_CF46;
    default: break;
    }
    and_imm(0x01);
    if (beq()) goto l_CF46;
l_CF41:
    ldy_imm(0x00);
l_CF43:
    return jmp(func_F580);
l_CF46:
    ldy_imm(0x01);
    return jmp(func_F5C4);
}
ENTRY(func_CF3D, func_CF3D_body, 0);
ENTRY(func_CF41, func_CF3D_body, 1);
ENTRY(func_CF43, func_CF3D_body, 2);
ENTRY(func_CF46, func_CF3D_body, 3);

// $CF59: shooting pose tick, then fire when B was pressed this frame.
BODY(func_CF59_body) {
    switch (entry) {
    case 1: goto l_CF65;
    default: break;
    }
    if (!jsr(0xCF59, func_D355)) return;
    lda_zp(joy1_pressed);
    and_imm(0x40);
    if (beq()) goto l_CF65;
    return jmp(func_D0DA);
l_CF65:
    return rts();
}
ENTRY(func_CF59, func_CF59_body, 0);
ENTRY(func_CF65, func_CF59_body, 1);
