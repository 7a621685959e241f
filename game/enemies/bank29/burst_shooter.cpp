// Burst shooter (8 KB bank 29, $A2EC-$A474, burst_child_table $A475-$A497): after a 60-frame
// start delay it fires volleys of five children (two volleys, then one, alternately), holds
// 16 frames and walks toward the player for 90 frames between the firing phases.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Seven columns of five bytes, by child number 4..0: x speed fraction, whole, y speed
// fraction, whole, obj_dir, animation, obj_sprite_flags.
constexpr uint16_t burst_child_table = 0xA475;
constexpr uint16_t burst_xspeed_sub = burst_child_table;
constexpr uint16_t burst_xspeed = burst_child_table + 5;
constexpr uint16_t burst_yspeed_sub = burst_child_table + 10;
constexpr uint16_t burst_yspeed = burst_child_table + 15;
constexpr uint16_t burst_dir = burst_child_table + 20;
constexpr uint16_t burst_anim = burst_child_table + 25;
constexpr uint16_t burst_sprite_flags = burst_child_table + 30;

// Entry labels of the two bodies, by selector.
constexpr uint16_t kA2ECLabels[14] = {0xA2EC, 0xA2F8, 0xA2FB, 0xA2FE, 0xA318, 0xA321, 0xA33D,
                                      0xA354, 0xA36A, 0xA36B, 0xA388, 0xA389, 0xA3AB, 0xA3FA};
constexpr uint16_t kA3B0Labels[5] = {0xA3B0, 0xA3BA, 0xA3D6, 0xA3D7, 0xA419};
}  // namespace

// $A41A: volley: children tmp_01 down to 0 of the shooter tmp_00 (= X), one free slot 31..16
// each (none: the rest of the volley is dropped), speeds, direction, animation and sprite
// flags from burst_child_table, type $36, hit attributes $CB, 1 hit point and the shooter's
// position. $A472: X := tmp_00 and return. Y, A and tmp_01 clobbered.
BODY(func_A41A_b14_body) {
    switch (entry) { case 1: goto l_A472; default: break; }
l_A41A:
    if (!jsr(0xA41A, func_FC53)) return;
    if (bcs()) goto l_A472;
    ldx_zp(tmp_01);
    lda_absx(burst_xspeed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(burst_xspeed);
    sta_absy(obj_xspeed);
    lda_absx(burst_yspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_absx(burst_yspeed);
    sta_absy(obj_yspeed);
    lda_absx(burst_dir);
    sta_absy(obj_dir);
    lda_absx(burst_anim);
    if (!jsr(0xA442, func_F846)) return;  // with X = the child number: its facing is replaced
    lda_absx(burst_sprite_flags);
    sta_absy(obj_sprite_flags);
    ldx_zp(tmp_00);
    lda_imm(0xCB);
    sta_absy(obj_hit_attr);
    lda_imm(0x36);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_imm(0x01);
    sta_absy(obj_hp);
    dec_zp(tmp_01);
    if (bpl_back()) goto l_A41A;
l_A472:
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_A41A_b14, func_A41A_b14_body, 0);
ENTRY(func_A472_b14, func_A41A_b14_body, 1);

namespace {

// The shooter's frame from `at` on.
// $A2EC: state 0: sprite facing from obj_dir, start delay $3C ($A2F8 stores A there), state 1
// ($A2FB), then the dispatch ($A2FE): state 2 -> $A321, 3 -> $A389, any other counts the
// delay down and at 0 stores state 2; it holds the first animation frame ($A318).
// $A321: state 2 firing: volleys at (frame, timer) = (1, 1) and ($A33D) (3, 1); ($A354) at
// (4, 2) the hold of 16 frames begins. $A36B: the hold: frame held; at its end state 3, walk
// animation $77, facing the player, 90 walk frames.
// $A389: state 3: animation $76 goes to the one-volley test at $A3FA; else the fall step
// (probe sets $0E/$0F) and on the ground hit attributes $AA and a walk with wall probe set
// $1C (right) or $1D ($A3AB, left); $A3B0: a blocked move turns (obj_dir EOR 3).
// $A3BA: the walk timer; at 0 the next firing phase: one volley (obj_work_d 0: animation $76,
// obj_work_c $FF, obj_work_d 1) or ($A3D7) two volleys (work bytes 0, obj_flags $82); both
// with hit attributes $C6.
// $A3FA: with animation $76 at (frame, timer) = (1, 2): one volley, then the hold in state 2.
// $A36A, $A388, $A3D6, $A419: returns. X kept.
template <uint16_t kStart>
void shooter_code(uint16_t at) {
    switch (at) {
    case 0xA2EC: goto l_A2EC;
    case 0xA2F8: goto l_A2F8;
    case 0xA2FB: goto l_A2FB;
    case 0xA2FE: goto l_A2FE;
    case 0xA318: goto l_A318;
    case 0xA321: goto l_A321;
    case 0xA33D: goto l_A33D;
    case 0xA354: goto l_A354;
    case 0xA36A: goto l_A36A;
    case 0xA36B: goto l_A36B;
    case 0xA388: goto l_A388;
    case 0xA389: goto l_A389;
    case 0xA3AB: goto l_A3AB;
    case 0xA3B0: goto l_A3B0;
    case 0xA3BA: goto l_A3BA;
    case 0xA3D6: goto l_A3D6;
    case 0xA3D7: goto l_A3D7;
    case 0xA3FA: goto l_A3FA;
    case 0xA419: goto l_A419;
    default: break;
    }
l_A2EC:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A2FE;
    if (!jsr(0xA2F3, func_F883)) return;
    lda_imm(0x3C);
l_A2F8:
    sta_absx(obj_work_d);
l_A2FB:
    inc_absx(obj_flags);
l_A2FE:
    lda_absx(obj_flags);
    and_imm(0x0F);
    cmp_imm(0x02);
    if (beq()) goto l_A321;
    cmp_imm(0x03);
    if (bne()) goto l_A30E;
    jmp_label();
    goto l_A389;
l_A30E:
    dec_absx(obj_work_d);
    if (bne()) goto l_A318;
    lda_imm(0x82);
    sta_absx(obj_flags);
l_A318:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    return rts();
l_A321:
    lda_absx(obj_work_a);
    if (bne()) goto l_A36B;
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A33D;
    lda_absx(obj_anim_timer);
    cmp_imm(0x01);
    if (bne()) goto l_A33D;
    stx_zp(tmp_00);
    lda_imm(0x04);
    sta_zp(tmp_01);
    if (!jsr(0xA33A, func_A41A_b14)) return;
l_A33D:
    lda_absx(obj_anim_frame);
    cmp_imm(0x03);
    if (bne()) goto l_A354;
    lda_absx(obj_anim_timer);
    cmp_imm(0x01);
    if (bne()) goto l_A354;
    stx_zp(tmp_00);
    lda_imm(0x04);
    sta_zp(tmp_01);
    if (!jsr(0xA351, func_A41A_b14)) return;
l_A354:
    lda_absx(obj_anim_frame);
    cmp_imm(0x04);
    if (bne()) goto l_A36A;
    lda_absx(obj_anim_timer);
    cmp_imm(0x02);
    if (bne()) goto l_A36A;
    inc_absx(obj_work_a);
    lda_imm(0x10);
    sta_absx(obj_work_b);
l_A36A:
    return rts();
l_A36B:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    sta_absx(obj_anim_frame);
    dec_absx(obj_work_b);
    if (bne()) goto l_A388;
    inc_absx(obj_flags);
    lda_imm(0x77);
    if (!jsr(0xA37D, func_F835)) return;
    if (!jsr(0xA380, func_F869)) return;
    lda_imm(0x5A);
    sta_absx(obj_work_c);
l_A388:
    return rts();
l_A389:
    lda_absx(obj_anim);
    cmp_imm(0x76);
    if (beq()) goto l_A3FA;
    ldy_imm(0x0E);
    if (!jsr(0xA392, func_F67C)) return;
    if (bcc()) goto l_A3BA;
    lda_imm(0xAA);
    sta_absx(obj_hit_attr);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_A3AB;
    ldy_imm(0x1C);
    if (!jsr(0xA3A5, func_F580)) return;
    jmp_label();
    goto l_A3B0;
l_A3AB:
    ldy_imm(0x1D);
    if (!jsr(0xA3AD, func_F5C4)) return;
l_A3B0:
    if (bcc()) goto l_A3BA;
    lda_absx(obj_dir);
    eor_imm(0x03);
    sta_absx(obj_dir);
l_A3BA:
    dec_absx(obj_work_c);
    if (bne()) goto l_A3D6;
    lda_absx(obj_work_d);
    if (bne()) goto l_A3D7;
    lda_imm(0xC6);
    sta_absx(obj_hit_attr);
    lda_imm(0x76);
    if (!jsr(0xA3CB, func_F835)) return;
    lda_imm(0xFF);
    sta_absx(obj_work_c);
    inc_absx(obj_work_d);
l_A3D6:
    return rts();
l_A3D7:
    lda_imm(0x00);
    sta_absx(obj_work_a);
    sta_absx(obj_work_b);
    sta_absx(obj_work_c);
    sta_absx(obj_work_d);
    lda_imm(0xC6);
    sta_absx(obj_hit_attr);
    lda_imm(0x76);
    if (!jsr(0xA3EC, func_F835)) return;
    lda_imm(0x82);
    sta_absx(obj_flags);
    return rts();
    static_cast<void>(0);  // layout: 5 bytes: never run, the one-volley test follows at $A3FA
l_A3FA:
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A419;
    lda_absx(obj_anim_timer);
    cmp_imm(0x02);
    if (bne()) goto l_A419;
    stx_zp(tmp_00);
    lda_imm(0x04);
    sta_zp(tmp_01);
    if (!jsr(0xA40E, func_A41A_b14)) return;
    lda_imm(0x10);
    sta_absx(obj_work_b);
    dec_absx(obj_flags);
l_A419:
    return rts();
}

}  // namespace

// $A2EC: burst shooter's frame; its second body $A3B0 enters the same code at the turn
// after the walk move.
BODY(func_A2EC_b14_body) { shooter_code<0xA2EC>(label_of(kA2ECLabels, 14, entry)); }
ENTRY(func_A2EC_b14, func_A2EC_b14_body, 0);
ENTRY(func_A2F8_b14, func_A2EC_b14_body, 1);
ENTRY(func_A2FB_b14, func_A2EC_b14_body, 2);
ENTRY(func_A2FE_b14, func_A2EC_b14_body, 3);
ENTRY(func_A318_b14, func_A2EC_b14_body, 4);
ENTRY(func_A321_b14, func_A2EC_b14_body, 5);
ENTRY(func_A33D_b14, func_A2EC_b14_body, 6);
ENTRY(func_A354_b14, func_A2EC_b14_body, 7);
ENTRY(func_A36A_b14, func_A2EC_b14_body, 8);
ENTRY(func_A36B_b14, func_A2EC_b14_body, 9);
ENTRY(func_A388_b14, func_A2EC_b14_body, 10);
ENTRY(func_A389_b14, func_A2EC_b14_body, 11);
ENTRY(func_A3AB_b14, func_A2EC_b14_body, 12);
ENTRY(func_A3FA_b14, func_A2EC_b14_body, 13);
BODY(func_A3B0_b14_body) { shooter_code<0xA3B0>(label_of(kA3B0Labels, 5, entry)); }
ENTRY(func_A3B0_b14, func_A3B0_b14_body, 0);
ENTRY(func_A3BA_b14, func_A3B0_b14_body, 1);
ENTRY(func_A3D6_b14, func_A3B0_b14_body, 2);
ENTRY(func_A3D7_b14, func_A3B0_b14_body, 3);
ENTRY(func_A419_b14, func_A3B0_b14_body, 4);
