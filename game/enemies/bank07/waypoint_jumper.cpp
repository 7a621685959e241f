// Waypoint jumper (8 KB bank 7, $A51B-$A6A3, tables $A6A4-$A6B1, and the step along the
// movement direction at $A745-$A755): walks between four waypoints, jumps at each one it
// passes or when a wall stops it, and fires lobbed shots while falling in a shooting jump.
#include "game/enemies/bank07/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t waypoint_x_table = 0xA6A4;  // obj_x of waypoint 0-3
constexpr uint16_t jump_anim = 0xA6A8;         // launch animation of profile 0-1
constexpr uint16_t jump_yspeed_sub = 0xA6AA;
constexpr uint16_t jump_yspeed = 0xA6AC;
constexpr uint16_t lob_offset_lo = 0xA6AE;  // 16-bit x offset of the shot, index 0/2
constexpr uint16_t lob_offset_hi = 0xA6AF;

constexpr uint16_t kRngA = rng_state;      // $E4
constexpr uint16_t kRngC = rng_state + 2;  // $E6
// The search for a lobbed shot reads slots 17-31 as slot 16 + Y, Y = 15 down to 1.
constexpr uint16_t kFlags16 = obj_flags + 16;
constexpr uint16_t kType16 = obj_type + 16;

constexpr uint8_t kAnimPose = 0x23;
constexpr uint8_t kAnimShooting = 0x24;
constexpr uint8_t kAnimWalk = 0x25;
constexpr uint8_t kAnimShot = 0x52;
constexpr uint8_t kShotType = 0xBA;
constexpr uint8_t kRestFrames = 0x1A;
constexpr uint8_t kShotGap = 0x14;
}  // namespace

// $A51B: one frame: state 0 the ground phase ($A525), any other the air phase ($A5D8).
// Ground: gravity with probe set 0; in the air ($A52C, a subroutine too) animation $23 is
// shown from frame 1. $A535: landed; the pose's frame 1 ($A541 its branch) becomes frame 2
// once; later frames wait out the rest ($A54B; $A555 stores A in the timer) and then timer 4
// ($A559). $A561: walking: facing, animation $25 ($A564), a step ($A56E); a wall launches
// profile 0. $A577/$A57A: the waypoint test by direction ($A580; leftward $A582/$A585,
// rightward $A58B; $A593 its RTS); $A594: passed: next waypoint, a turn at the even ones,
// then $A5A6 the search of slots 31..17 ($A5A8 head, $A5B8 step) for a type-$BA shot, which
// forces profile 0; none: $A5BB, bit 0 of a random sum with the carry as it stands. $A5C2:
// launch with profile Y. X kept.
// The bytes fix some choices: frame 2 on landing is LDA #2/STA/JMP $A612; the timer-4 wait
// is BEQ $A561 then RTS; the wall launch is LDY #0/BEQ $A5C2; the search indexes slot 16 + Y
// with a DEY/BNE loop (so slot 16 is never read); the waypoint step is INC/LDA/AND/STA.
//
// $A5D8: the air phase: gravity with probe set 0; in the air a jump other than $24 steps
// sideways; rising ($A5E9) holds the frame ($A612: timer := 0, A = 0, a subroutine too);
// falling shows $23 from frame 1 or, in a shooting jump, counts down to the next shot
// ($A618) and fires ($A633): frame 2, the sprite toward the player, 21 frames to the next
// shot, a type-$BA child ($A663 its y, $A67B its direction, $A688-$A698 the 16-bit offset at
// obj_dir AND 2) with the parent's obj_dir kept on the stack. $A5F8: landed: a shooting jump
// rests $1A frames ($A5FF), obj_work_b := 0 ($A604, $A606), state back to 0 and the pose
// on frame 2. $A617 and $A6A1 (X := tmp_00) are closing RTSs.
BODY(func_A51B_b3_body) {
    switch (entry) {
    case 1: goto l_A525;
    case 2: goto l_A52C;
    case 3: goto l_A535;
    case 4: goto l_A541;
    case 5: goto l_A54B;
    case 6: goto l_A555;
    case 7: goto l_A559;
    case 8: goto l_A561;
    case 9: goto l_A564;
    case 10: goto l_A56E;
    case 11: goto l_A577;
    case 12: goto l_A57A;
    case 13: goto l_A580;
    case 14: goto l_A582;
    case 15: goto l_A585;
    case 16: goto l_A58B;
    case 17: goto l_A593;
    case 18: goto l_A594;
    case 19: goto l_A5A6;
    case 20: goto l_A5A8;
    case 21: goto l_A5B8;
    case 22: goto l_A5BB;
    case 23: goto l_A5C2;
    case 24: goto l_A5D8;
    case 25: goto l_A5E9;
    case 26: goto l_A5F8;
    case 27: goto l_A5FF;
    case 28: goto l_A604;
    case 29: goto l_A606;
    case 30: goto l_A612;
    case 31: goto l_A617;
    case 32: goto l_A618;
    case 33: goto l_A633;
    case 34: goto l_A663;
    case 35: goto l_A67B;
    case 36: goto l_A688;
    case 37: goto l_A68B;
    case 38: goto l_A695;
    case 39: goto l_A698;
    case 40: goto l_A6A1;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (beq()) goto l_A525;
    jmp_label();
    goto l_A5D8;
l_A525:
    ldy_imm(0x00);
    if (!jsr(0xA527, func_F67C)) return;
    if (bcs()) goto l_A535;
l_A52C:
    lda_imm(kAnimPose);
    if (!jsr(0xA52E, func_F835)) return;
    inc_absx(obj_anim_frame);
    return rts();
l_A535:
    lda_absx(obj_anim);
    cmp_imm(kAnimPose);
    if (bne()) goto l_A561;
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
l_A541:
    if (bne()) goto l_A54B;
    lda_imm(0x02);
    sta_absx(obj_anim_frame);
    jmp_label();
    goto l_A612;
l_A54B:
    lda_absx(obj_work_c);
    if (beq()) goto l_A559;
    dec_absx(obj_work_c);
    lda_imm(0x00);
l_A555:
    sta_absx(obj_anim_timer);
    return rts();
l_A559:
    lda_absx(obj_anim_timer);
    cmp_imm(0x04);
    if (beq()) goto l_A561;
    return rts();
l_A561:
    if (!jsr(0xA561, func_F883)) return;
l_A564:
    lda_imm(kAnimWalk);
    cmp_absx(obj_anim);
    if (beq()) goto l_A56E;
    if (!jsr(0xA56B, func_F835)) return;
l_A56E:
    if (!jsr(0xA56E, func_A745_b3)) return;
    if (bcc()) goto l_A577;
    ldy_imm(0x00);
    if (beq()) goto l_A5C2;
l_A577:
    lda_absx(obj_work_a);
l_A57A:
    tay();
    lda_absx(obj_dir);
    and_imm(0x02);
l_A580:
    if (beq()) goto l_A58B;
l_A582:
    lda_absy(waypoint_x_table);
l_A585:
    cmp_absx(obj_x);
    if (bcs()) goto l_A594;
    return rts();
l_A58B:
    lda_absy(waypoint_x_table);
    cmp_absx(obj_x);
    if (bcc()) goto l_A594;
l_A593:
    return rts();
l_A594:
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    and_imm(0x03);
    sta_absx(obj_work_a);
    and_imm(0x01);
    if (bne()) goto l_A5A6;
    if (!jsr(0xA5A3, func_A3D6_b3)) return;
l_A5A6:
    ldy_imm(0x0F);
l_A5A8:
    lda_absy(kFlags16);
    if (bpl()) goto l_A5B8;
    lda_absy(kType16);
    cmp_imm(kShotType);
    if (bne()) goto l_A5B8;
    ldy_imm(0x00);
    if (beq()) goto l_A5C2;
l_A5B8:
    dey();
    if (bne_back()) goto l_A5A8;
l_A5BB:
    // The carry of the last comparison is part of the sum: no CLC.
    lda_zp(kRngA);
    adc_zp(kRngC);
    and_imm(0x01);
    tay();
l_A5C2:
    lda_absy(jump_anim);
    if (!jsr(0xA5C5, func_F835)) return;
    lda_absy(jump_yspeed_sub);
    sta_absx(obj_yspeed_sub);
    lda_absy(jump_yspeed);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    return rts();
l_A5D8:
    ldy_imm(0x00);
    if (!jsr(0xA5DA, func_F67C)) return;
    if (bcs()) goto l_A5F8;
    lda_absx(obj_anim);
    cmp_imm(kAnimShooting);
    if (beq()) goto l_A5E9;
    if (!jsr(0xA5E6, func_A745_b3)) return;
l_A5E9:
    lda_absx(obj_yspeed);
    if (bpl()) goto l_A612;
    lda_absx(obj_anim);
    cmp_imm(kAnimShooting);
    if (beq()) goto l_A618;
    jmp_label();
    goto l_A52C;
l_A5F8:
    lda_absx(obj_anim);
    cmp_imm(kAnimShooting);
    if (bne()) goto l_A604;
l_A5FF:
    lda_imm(kRestFrames);
    sta_absx(obj_work_c);
l_A604:
    lda_imm(0x00);
l_A606:
    sta_absx(obj_work_b);
    dec_absx(obj_flags);
    if (!jsr(0xA60C, func_A52C_b3)) return;
    inc_absx(obj_anim_frame);
l_A612:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_A617:
    return rts();
l_A618:
    lda_absx(obj_work_b);
    if (beq()) goto l_A633;
    dec_absx(obj_work_b);
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne_back()) goto l_A612;
    lda_absx(obj_anim_timer);
    cmp_imm(0x08);
    if (bne_back()) goto l_A617;
    // Frame 2 steps back to 1 (never 0, so the branch is always taken).
    dec_absx(obj_anim_frame);
    if (bne_back()) goto l_A612;
l_A633:
    lda_imm(0x02);
    sta_absx(obj_anim_frame);
    if (!jsr(0xA638, func_A612_b3)) return;
    if (!jsr(0xA63B, func_A35D_b3)) return;
    lda_imm(kShotGap);
    sta_absx(obj_work_b);
    stx_zp(tmp_00);
    if (!jsr(0xA645, func_FC53)) return;
    if (bcs()) goto l_A6A1;
    lda_imm(kAnimShot);
    if (!jsr(0xA64C, func_F846)) return;
    lda_imm(0xCB);
    sta_absy(obj_hit_attr);
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_imm(0x44);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x03);
    sta_absy(obj_yspeed);
l_A663:
    lda_absx(obj_y);
    sec();
    sbc_imm(0x04);
    sta_absy(obj_y);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_dir);
l_A67B:
    pha();
    if (!jsr(0xA67C, func_F869)) return;
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tax();
l_A688:
    lda_absx(lob_offset_lo);
l_A68B:
    clc();
    adc_absy(obj_x);
    sta_absy(obj_x);
    lda_absx(lob_offset_hi);
l_A695:
    adc_absy(obj_x_screen);
l_A698:
    sta_absy(obj_x_screen);
    ldx_zp(tmp_00);
    pla();
    sta_absx(obj_dir);
l_A6A1:
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_A51B_b3, func_A51B_b3_body, 0);
ENTRY(func_A525_b3, func_A51B_b3_body, 1);
ENTRY(func_A52C_b3, func_A51B_b3_body, 2);
ENTRY(func_A535_b3, func_A51B_b3_body, 3);
ENTRY(func_A541_b3, func_A51B_b3_body, 4);
ENTRY(func_A54B_b3, func_A51B_b3_body, 5);
ENTRY(func_A555_b3, func_A51B_b3_body, 6);
ENTRY(func_A559_b3, func_A51B_b3_body, 7);
ENTRY(func_A561_b3, func_A51B_b3_body, 8);
ENTRY(func_A564_b3, func_A51B_b3_body, 9);
ENTRY(func_A56E_b3, func_A51B_b3_body, 10);
ENTRY(func_A577_b3, func_A51B_b3_body, 11);
ENTRY(func_A57A_b3, func_A51B_b3_body, 12);
ENTRY(func_A580_b3, func_A51B_b3_body, 13);
ENTRY(func_A582_b3, func_A51B_b3_body, 14);
ENTRY(func_A585_b3, func_A51B_b3_body, 15);
ENTRY(func_A58B_b3, func_A51B_b3_body, 16);
ENTRY(func_A593_b3, func_A51B_b3_body, 17);
ENTRY(func_A594_b3, func_A51B_b3_body, 18);
ENTRY(func_A5A6_b3, func_A51B_b3_body, 19);
ENTRY(func_A5A8_b3, func_A51B_b3_body, 20);
ENTRY(func_A5B8_b3, func_A51B_b3_body, 21);
ENTRY(func_A5BB_b3, func_A51B_b3_body, 22);
ENTRY(func_A5C2_b3, func_A51B_b3_body, 23);
ENTRY(func_A5D8_b3, func_A51B_b3_body, 24);
ENTRY(func_A5E9_b3, func_A51B_b3_body, 25);
ENTRY(func_A5F8_b3, func_A51B_b3_body, 26);
ENTRY(func_A5FF_b3, func_A51B_b3_body, 27);
ENTRY(func_A604_b3, func_A51B_b3_body, 28);
ENTRY(func_A606_b3, func_A51B_b3_body, 29);
ENTRY(func_A612_b3, func_A51B_b3_body, 30);
ENTRY(func_A617_b3, func_A51B_b3_body, 31);
ENTRY(func_A618_b3, func_A51B_b3_body, 32);
ENTRY(func_A633_b3, func_A51B_b3_body, 33);
ENTRY(func_A663_b3, func_A51B_b3_body, 34);
ENTRY(func_A67B_b3, func_A51B_b3_body, 35);
ENTRY(func_A688_b3, func_A51B_b3_body, 36);
ENTRY(func_A68B_b3, func_A51B_b3_body, 37);
ENTRY(func_A695_b3, func_A51B_b3_body, 38);
ENTRY(func_A698_b3, func_A51B_b3_body, 39);
ENTRY(func_A6A1_b3, func_A51B_b3_body, 40);

// $A745: one step along obj_dir: left (bit 1) moves by $F5C4 with probe set 1, right
// ($A751) by $F580 with probe set 0, each by a JMP; C = 1 when a wall stopped the object.
BODY(func_A745_b3_body) {
    switch (entry) {
    case 1: goto l_A751;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x02);
    if (beq()) goto l_A751;
    ldy_imm(0x01);
    return jmp(func_F5C4);
l_A751:
    ldy_imm(0x00);
    return jmp(func_F580);
}
ENTRY(func_A745_b3, func_A745_b3_body, 0);
ENTRY(func_A751_b3, func_A745_b3_body, 1);
