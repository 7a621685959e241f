// Rise-and-cling hopper and its hop and cling tails (8 KB bank 29, $AEC3-$AFD6): with
// obj_hp 4 it first shoots up until its vertical step meets a solid tile, clings there 90
// frames and drops; from then on it hops sideways, jumping again on every landing toward
// the player. Entered at its middle entries it rests on the ground until the player comes
// within 40 px. The hop step ($AF70) and the fall-and-cling ($AFA5) are bodies of their
// own on the same code.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kFloorSet = 0x15;  // ceiling set $16
constexpr uint8_t kRightWallSet = 0x16;
constexpr uint8_t kLeftWallSet = 0x17;
constexpr uint8_t kWakeDistance = 0x28;
constexpr uint8_t kRiseHealth = 4;
constexpr uint8_t kClingTime = 0x5A;
constexpr uint8_t kAnimTakeOff = 0x43;
constexpr uint8_t kAnimRest = 0x44;
constexpr uint8_t kAnimFall = 0x45;
constexpr uint8_t kAnimHop = 0x46;

// Entry labels of the three bodies, by selector.
constexpr uint16_t kAEC3Labels[10] = {0xAEC3, 0xAEDF, 0xAEEF, 0xAF16, 0xAF19,
                                      0xAF1A, 0xAF30, 0xAF3F, 0xAF5C, 0xAF6B};
constexpr uint16_t kAF70Labels[4] = {0xAF70, 0xAF9A, 0xAF9B, 0xAFA0};
constexpr uint16_t kAFA5Labels[3] = {0xAFA5, 0xAFC6, 0xAFD6};

// The hopper's frame from `at` on.
// $AEC3: state 0 becomes 1 with y speed $09:$3C, obj_work_a = 30 and the sprite facing.
// $AEDF: state 1 -> $AF3F, 2 -> $AFA5, others -> $AEEF.
// $AEEF: resting variant: obj_work_a counts down first ($AF16; $AF19 the RTS); not yet woken
// (animation not $44, obj_work_b 0) it falls with animation $45 until the vertical step meets
// a solid tile (animation $44). $AF1A: awake, or on $44: unless already in the air ($45) it
// waits for the player within $28 px, then animation $45 and obj_work_b += 1. $AF30: the
// vertical step; on landing animation $43 and state + 1.
// $AF3F: the first time with obj_hp 4 the rise: state + 1, y speed $09:$3C, obj_work_c + 1.
// $AF5C: otherwise the sideways move along obj_dir bit 0 (right set $16; $AF6B left set $17).
// $AF70: the hop: on animation $43 only animation $46 ($AF9B, which first reads the frame,
// and $AFA0); else the vertical step, and on landing y speed $06:$BB, animation $43 from its
// frame 1 and toward the player. $AF9A: the RTS.
// $AFA5: fall and cling: animation $45 and the vertical step until it meets a solid tile,
// then animation $44 and obj_work_d = 90; $AFC6: the count; at 0 state - 1, y speed reset,
// animation $45. $AFD6: the RTS. X kept.
template <uint16_t kStart>
void hopper_code(uint16_t at) {
    switch (at) {
    case 0xAEC3: goto l_AEC3;
    case 0xAEDF: goto l_AEDF;
    case 0xAEEF: goto l_AEEF;
    case 0xAF16: goto l_AF16;
    case 0xAF19: goto l_AF19;
    case 0xAF1A: goto l_AF1A;
    case 0xAF30: goto l_AF30;
    case 0xAF3F: goto l_AF3F;
    case 0xAF5C: goto l_AF5C;
    case 0xAF6B: goto l_AF6B;
    case 0xAF70: goto l_AF70;
    case 0xAF9A: goto l_AF9A;
    case 0xAF9B: goto l_AF9B;
    case 0xAFA0: goto l_AFA0;
    case 0xAFA5: goto l_AFA5;
    case 0xAFC6: goto l_AFC6;
    case 0xAFD6: goto l_AFD6;
    default: break;
    }
l_AEC3:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_AEDF;
    inc_absx(obj_flags);
    lda_imm(0x3C);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x09);
    sta_absx(obj_yspeed);
    lda_imm(0x1E);
    sta_absx(obj_work_a);
    if (!jsr(0xAEDC, func_F883)) return;
l_AEDF:
    lda_absx(obj_flags);
    and_imm(0x0F);
    cmp_imm(0x01);
    if (beq()) goto l_AF3F;
    cmp_imm(0x02);
    if (bne()) goto l_AEEF;
    jmp_label();
    goto l_AFA5;
l_AEEF:
    lda_absx(obj_work_a);
    if (bne()) goto l_AF16;
    lda_absx(obj_anim);
    cmp_imm(kAnimRest);
    if (beq()) goto l_AF1A;
    lda_absx(obj_work_b);
    if (bne()) goto l_AF1A;
    lda_imm(kAnimFall);
    if (!jsr(0xAF02, func_F835)) return;
    ldy_imm(kFloorSet);
    if (!jsr(0xAF07, func_F67C)) return;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_AF19;
    lda_imm(kAnimRest);
    if (!jsr(0xAF12, func_F835)) return;
    return rts();
l_AF16:
    dec_absx(obj_work_a);
l_AF19:
    return rts();
l_AF1A:
    lda_absx(obj_anim);
    cmp_imm(kAnimFall);
    if (beq()) goto l_AF30;
    if (!jsr(0xAF21, func_F8C2)) return;
    cmp_imm(kWakeDistance);
    if (bcs_back()) goto l_AF19;
    lda_imm(kAnimFall);
    if (!jsr(0xAF2A, func_F835)) return;
    inc_absx(obj_work_b);
l_AF30:
    ldy_imm(kFloorSet);
    if (!jsr(0xAF32, func_F67C)) return;
    if (bcc_back()) goto l_AF19;
    lda_imm(kAnimTakeOff);
    if (!jsr(0xAF39, func_F835)) return;
    inc_absx(obj_flags);
l_AF3F:
    lda_absx(obj_work_c);
    if (bne()) goto l_AF5C;
    lda_absx(obj_hp);
    cmp_imm(kRiseHealth);
    if (bne()) goto l_AF5C;
    inc_absx(obj_flags);
    lda_imm(0x3C);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x09);
    sta_absx(obj_yspeed);
    inc_absx(obj_work_c);
    return rts();
l_AF5C:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_AF6B;
    ldy_imm(kRightWallSet);
    if (!jsr(0xAF65, func_F580)) return;
    jmp_label();
    goto l_AF70;
l_AF6B:
    ldy_imm(kLeftWallSet);
    if (!jsr(0xAF6D, func_F5C4)) return;
l_AF70:
    lda_absx(obj_anim);
    cmp_imm(kAnimTakeOff);
    if (beq()) goto l_AF9B;
    ldy_imm(kFloorSet);
    if (!jsr(0xAF79, func_F67C)) return;
    if (bcc()) goto l_AF9A;
    lda_imm(0xBB);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x06);
    sta_absx(obj_yspeed);
    lda_imm(kAnimTakeOff);
    if (!jsr(0xAF8A, func_F835)) return;
    lda_imm(0x01);
    sta_absx(obj_anim_frame);
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    if (!jsr(0xAF97, func_F869)) return;
l_AF9A:
    return rts();
l_AF9B:
    lda_absx(obj_anim_frame);
    if (bne()) goto l_AFA0;  // either way on at $AFA0
l_AFA0:
    lda_imm(kAnimHop);
    return jmp(func_F835);
l_AFA5:
    lda_absx(obj_anim);
    cmp_imm(kAnimRest);
    if (beq()) goto l_AFC6;
    lda_imm(kAnimFall);
    if (!jsr(0xAFAE, func_F835)) return;
    ldy_imm(kFloorSet);
    if (!jsr(0xAFB3, func_F67C)) return;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq_back()) goto l_AF9A;
    lda_imm(kAnimRest);
    if (!jsr(0xAFBE, func_F835)) return;
    lda_imm(kClingTime);
    sta_absx(obj_work_d);
l_AFC6:
    dec_absx(obj_work_d);
    if (bne()) goto l_AFD6;
    dec_absx(obj_flags);
    if (!jsr(0xAFCE, func_F81B)) return;
    lda_imm(kAnimFall);
    return jmp(func_F835);
l_AFD6:
    return rts();
}
}  // namespace

// $AEC3: the hopper's frame.
BODY(func_AEC3_b14_body) { hopper_code<0xAEC3>(label_of(kAEC3Labels, 10, entry)); }
ENTRY(func_AEC3_b14, func_AEC3_b14_body, 0);
ENTRY(func_AEDF_b14, func_AEC3_b14_body, 1);
ENTRY(func_AEEF_b14, func_AEC3_b14_body, 2);
ENTRY(func_AF1A_b14, func_AEC3_b14_body, 5);
ENTRY(func_AF30_b14, func_AEC3_b14_body, 6);
ENTRY(func_AF3F_b14, func_AEC3_b14_body, 7);
ENTRY(func_AF5C_b14, func_AEC3_b14_body, 8);
ENTRY(func_AF6B_b14, func_AEC3_b14_body, 9);
// $AF16: obj_work_a -= 1, RTS (the same code as selector 3).
ROUTINE(func_AF16_b14) { hopper_code<0xAF16>(0xAF16); }
// $AF19: RTS (the same code as selector 4).
ROUTINE(func_AF19_b14) { hopper_code<0xAF19>(0xAF19); }

// $AF70: the hop step after a sideways move.
BODY(func_AF70_b14_body) { hopper_code<0xAF70>(label_of(kAF70Labels, 4, entry)); }
ENTRY(func_AF70_b14, func_AF70_b14_body, 0);
ENTRY(func_AF9A_b14, func_AF70_b14_body, 1);
// $AF9B: animation $46 after a read of obj_anim_frame (the same code as selector 2).
ROUTINE(func_AF9B_b14) { hopper_code<0xAF9B>(0xAF9B); }
// $AFA0: animation $46 (the same code as selector 3).
ROUTINE(func_AFA0_b14) { hopper_code<0xAFA0>(0xAFA0); }

// $AFA5: fall until a solid tile, then cling 90 frames.
BODY(func_AFA5_b14_body) { hopper_code<0xAFA5>(label_of(kAFA5Labels, 3, entry)); }
ENTRY(func_AFA5_b14, func_AFA5_b14_body, 0);
ENTRY(func_AFC6_b14, func_AFA5_b14_body, 1);
ENTRY(func_AFD6_b14, func_AFA5_b14_body, 2);
