// Twin jumpers (8 KB bank 7, $A6B2-$A87F and the second twin's entry $A972-$A99E; reload
// table $A96C): two twins share one pool of hit points while both live and take turns at
// leaping, walking and throwing shots on B; below 15 points the twin hit vanishes and the
// survivor walks back and forth alone, jumps on B and throws volleys now and then.
#include "game/enemies/bank07/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A787_b3();

namespace {
constexpr uint16_t twin_reload_table = 0xA96C;  // 2 bytes: frames until the next volley
constexpr uint16_t kEngineShotHit = 0x8003;    // object engine's shot-hit test (bank 28)
constexpr uint16_t kSlot16Flags = obj_flags + 16;
constexpr uint16_t kRngC = rng_state + 2;  // $E6
constexpr uint16_t kRngD = rng_state + 3;  // $E7

constexpr uint8_t kAnimJump = 0x33;
constexpr uint8_t kAnimThrow = 0x34;
constexpr uint8_t kAnimWalk = 0x35;
constexpr uint8_t kButtonB = 0x40;
constexpr uint8_t kSplitBelow = 0x0F;  // shared hit points below this split the pair
constexpr uint8_t kLandingX = 0x28;
constexpr uint8_t kRightBound = 0xD8;
}  // namespace

// $A6B2: one frame of a twin. obj_work_a bit 7 clear = linked mode: obj_work_b is the other
// twin, hits are shared through the engine's shot-hit test and a hit leaving fewer than
// 15 points frees this twin and leaves the other solo (hit attribute bit 6, obj_work_a $80).
// State 0 takes off (the first run with obj_work_a 0 makes the second twin, then
// obj_work_a = 1); state 1 leaps, lands at x $28 turned around, walks right to x $D8 and
// throws on B ($A7C7), pausing while the other twin throws; solo mode then enters state 2
// ($A7F1): walks back and forth, jumps on B and throws a volley when obj_work_a has run
// down and slot 16 is free. $A787: obj_work_a := the reload table at (rng_state[2] +
// rng_state[3] + the incoming carry) AND 1; Y = that index. Entries at $A714, $A738,
// $A7C6 and $A87F are closing RTSs. X kept (a twin that splits frees its own slot).
BODY(func_A6B2_b3_body) {
    switch (entry) {
    case 1: goto l_A6BE;
    case 2: goto l_A6E1;
    case 3: goto l_A702;
    case 4: goto l_A714;
    case 5: goto l_A715;
    case 6: goto l_A723;
    case 7: goto l_A72F;
    case 8: goto l_A738;
    case 9: goto l_A739;
    case 10: goto l_A756;
    case 11: goto l_A774;
    case 12: goto l_A787;
    case 13: goto l_A795;
    case 14: goto l_A7A6;
    case 15: goto l_A7BB;
    case 16: goto l_A7C6;
    case 17: goto l_A7C7;
    case 18: goto l_A7D3;
    case 19: goto l_A7D6;
    case 20: goto l_A7F1;
    case 21: goto l_A7F8;
    case 22: goto l_A800;
    case 23: goto l_A803;
    case 24: goto l_A807;
    case 25: goto l_A80C;
    case 26: goto l_A81C;
    case 27: goto l_A81F;
    case 28: goto l_A837;
    case 29: goto l_A83F;
    case 30: goto l_A854;
    case 31: goto l_A863;
    case 32: goto l_A874;
    case 33: goto l_A87F;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    cmp_imm(0x02);
    if (bne()) goto l_A6BE;
    jmp_label();
    goto l_A7F1;
l_A6BE:
    cmp_imm(0x01);
    if (beq()) goto l_A6E1;
    // Take-off: y speed $09:$3D up, state + 1, the jump animation.
    lda_imm(0x3D);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x09);
    sta_absx(obj_yspeed);
    inc_absx(obj_flags);
    lda_imm(kAnimJump);
    if (!jsr(0xA6D1, func_F835)) return;
    lda_absx(obj_work_a);
    if (bne()) goto l_A6E1;
    if (!jsr(0xA6D9, func_A880_b3)) return;
    lda_imm(0x01);
    sta_absx(obj_work_a);
l_A6E1:
    // Linked mode with the other twin in use: the shot-hit test, and the points shared.
    lda_absx(obj_work_a);
    if (bmi()) goto l_A715;
    ldy_absx(obj_work_b);
    lda_absy(obj_flags);
    if (bpl()) goto l_A715;
    if (!jsr_addr(0xA6EE, kEngineShotHit)) return;
    if (bcs()) goto l_A715;
    ldy_absx(obj_work_b);
    lda_absx(obj_hp);
    and_imm(0x1F);
    sta_absy(obj_hp);
    cmp_imm(kSplitBelow);
    if (bcs()) goto l_A715;
l_A702:
    // Split: the other twin takes weapon damage and goes solo; this one is gone.
    lda_absy(obj_hit_attr);
    ora_imm(0x40);
    sta_absy(obj_hit_attr);
    lda_imm(0x00);
    sta_absx(obj_flags);
    lda_imm(0x80);
    sta_absy(obj_work_a);
l_A714:
    return rts();
l_A715:
    lda_absx(obj_anim);
    cmp_imm(kAnimWalk);
    if (beq()) goto l_A795;
    cmp_imm(kAnimThrow);
    if (bne()) goto l_A723;
    jmp_label();
    goto l_A7C7;
l_A723:
    // Linked mode: hold still while the other twin throws. The slot goes through A (LDA,
    // TAY) so that the comparison lands on $A72F.
    lda_absx(obj_work_a);
    if (bmi()) goto l_A739;
    lda_absx(obj_work_b);
    tay();
    lda_absy(obj_anim);
l_A72F:
    cmp_imm(kAnimThrow);
    if (bne()) goto l_A739;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
l_A738:
    return rts();
l_A739:
    ldy_imm(0x00);
    if (!jsr(0xA73B, func_F67C)) return;
    if (bcs()) goto l_A756;
    // In the air: hold the jump frame and run on into the step along obj_dir.
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return tail(func_A745_b3);
    static_cast<void>(0);  // layout: 17 bytes: $A745-$A755 are the step along obj_dir
l_A756:
    // Landed: once the landing pose has shown, walk from x $28 the other way.
    lda_absx(obj_anim_frame);
    if (beq_back()) goto l_A738;
    lda_absx(obj_anim_timer);
    cmp_imm(0x04);
    if (bne_back()) goto l_A738;
    lda_imm(kAnimWalk);
    if (!jsr(0xA764, func_F835)) return;
    if (!jsr(0xA767, func_A3D6_b3)) return;
    lda_imm(kLandingX);
    sta_absx(obj_x);
    lda_absx(obj_work_a);
    if (bpl()) goto l_A795;
l_A774:
    // Solo set-up: state 2, slower walk toward the player, first volley countdown.
    lda_imm(0x4C);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absx(obj_xspeed);
    inc_absx(obj_flags);
    if (!jsr(0xA781, func_F869)) return;
    if (!jsr(0xA784, func_F883)) return;
l_A787:
    // No CLC: the carry the caller leaves is part of the random index.
    lda_zp(kRngC);
    adc_zp(kRngD);
    and_imm(0x01);
    tay();
    lda_absy(twin_reload_table);
    sta_absx(obj_work_a);
    return rts();
l_A795:
    // Walking: B starts a throw toward the player.
    lda_zp(joy1_pressed);
    and_imm(kButtonB);
    if (beq()) goto l_A7A6;
    if (!jsr(0xA79B, func_F869)) return;
    if (!jsr(0xA79E, func_F883)) return;
    lda_imm(kAnimThrow);
    return jmp(func_F835);
l_A7A6:
    // Step (wall result unused); at the right bound: solo set-up, or turn and take off.
    // The bound is compared from A = $D8, which the clamp then stores, and the solo test
    // jumps (BPL over a JMP) so that the take-off lands on $A7BB.
    if (!jsr(0xA7A6, func_A745_b3)) return;
    lda_imm(kRightBound);
    cmp_absx(obj_x);
    if (bcs()) goto l_A7C6;
    sta_absx(obj_x);
    lda_absx(obj_work_a);
    if (bpl()) goto l_A7BB;
    jmp_label();
    goto l_A774;
l_A7BB:
    dec_absx(obj_flags);
    if (!jsr(0xA7BE, func_A3D6_b3)) return;
    lda_imm(kAnimJump);
    return jmp(func_F835);
l_A7C6:
    return rts();
l_A7C7:
    // Throw: the shot on frame 1; at the end face right and walk again.
    lda_absx(obj_anim_timer);
    if (bne()) goto l_A7D6;
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A7D6;
l_A7D3:
    return jmp(func_A8D3_b3);
l_A7D6:
    lda_absx(obj_anim_timer);
    cmp_imm(0x04);
    if (bne_back()) goto l_A7C6;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne_back()) goto l_A7C6;
    lda_imm(0x01);
    sta_absx(obj_dir);
    if (!jsr(0xA7E9, func_F883)) return;
    lda_imm(kAnimWalk);
    return jmp(func_F835);
l_A7F1:
    // Solo phase (state 2).
    ldy_imm(0x00);
    if (!jsr(0xA7F3, func_F67C)) return;
    if (bcs()) goto l_A800;
l_A7F8:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return jmp(func_A745_b3);
l_A800:
    lda_absx(obj_anim);
l_A803:
    cmp_imm(kAnimThrow);
    if (beq()) goto l_A854;
l_A807:
    // Volley countdown; at 0 the volley waits for slot 16 (the count stays at 0).
    lda_absx(obj_work_a);
    if (bne()) goto l_A81C;
l_A80C:
    lda_abs(kSlot16Flags);
    if (bmi()) goto l_A81F;
    if (!jsr(0xA811, func_F869)) return;
    if (!jsr(0xA814, func_F883)) return;
    lda_imm(kAnimThrow);
    return jmp(func_F835);
l_A81C:
    dec_absx(obj_work_a);
l_A81F:
    lda_absx(obj_anim);
    cmp_imm(kAnimWalk);
    if (beq()) goto l_A837;
    lda_absx(obj_anim_frame);
    if (beq()) goto l_A87F;
    lda_absx(obj_anim_timer);
    cmp_imm(0x04);
    if (bne()) goto l_A87F;
    lda_imm(kAnimWalk);
    if (!jsr(0xA834, func_F835)) return;
l_A837:
    // Walk, turning at walls; B jumps at once ($05:$AB up).
    if (!jsr(0xA837, func_A745_b3)) return;
    if (bcc()) goto l_A83F;
    if (!jsr(0xA83C, func_A3D6_b3)) return;
l_A83F:
    lda_zp(joy1_pressed);
    and_imm(kButtonB);
    if (beq()) goto l_A87F;
    lda_imm(0xAB);
    sta_absx(obj_yspeed_sub);
    lda_imm(0x05);
    sta_absx(obj_yspeed);
    lda_imm(kAnimJump);
    return jmp(func_F835);
l_A854:
    // Volley throw: the volley on frame 1; at the end face the player, new countdown.
    lda_absx(obj_anim_timer);
    if (bne()) goto l_A863;
    lda_absx(obj_anim_frame);
    cmp_imm(0x01);
    if (bne()) goto l_A863;
    return jmp(func_A92A_b3);
l_A863:
    lda_absx(obj_anim_timer);
    cmp_imm(0x04);
    if (bne()) goto l_A87F;
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_A87F;
    if (!jsr(0xA871, func_F869)) return;
l_A874:
    if (!jsr(0xA874, func_F883)) return;
    if (!jsr(0xA877, func_A787_b3)) return;
    lda_imm(kAnimWalk);
    return jmp(func_F835);
l_A87F:
    return rts();
}
ENTRY(func_A6B2_b3, func_A6B2_b3_body, 0);
ENTRY(func_A6BE_b3, func_A6B2_b3_body, 1);
ENTRY(func_A6E1_b3, func_A6B2_b3_body, 2);
ENTRY(func_A702_b3, func_A6B2_b3_body, 3);
ENTRY(func_A714_b3, func_A6B2_b3_body, 4);
ENTRY(func_A715_b3, func_A6B2_b3_body, 5);
ENTRY(func_A723_b3, func_A6B2_b3_body, 6);
ENTRY(func_A72F_b3, func_A6B2_b3_body, 7);
ENTRY(func_A738_b3, func_A6B2_b3_body, 8);
ENTRY(func_A739_b3, func_A6B2_b3_body, 9);
ENTRY(func_A756_b3, func_A6B2_b3_body, 10);
ENTRY(func_A774_b3, func_A6B2_b3_body, 11);
ENTRY(func_A787_b3, func_A6B2_b3_body, 12);
ENTRY(func_A795_b3, func_A6B2_b3_body, 13);
ENTRY(func_A7A6_b3, func_A6B2_b3_body, 14);
ENTRY(func_A7BB_b3, func_A6B2_b3_body, 15);
ENTRY(func_A7C6_b3, func_A6B2_b3_body, 16);
ENTRY(func_A7C7_b3, func_A6B2_b3_body, 17);
ENTRY(func_A7D3_b3, func_A6B2_b3_body, 18);
ENTRY(func_A7D6_b3, func_A6B2_b3_body, 19);
ENTRY(func_A7F1_b3, func_A6B2_b3_body, 20);
ENTRY(func_A7F8_b3, func_A6B2_b3_body, 21);
ENTRY(func_A800_b3, func_A6B2_b3_body, 22);
ENTRY(func_A803_b3, func_A6B2_b3_body, 23);
ENTRY(func_A807_b3, func_A6B2_b3_body, 24);
ENTRY(func_A80C_b3, func_A6B2_b3_body, 25);
ENTRY(func_A81C_b3, func_A6B2_b3_body, 26);
ENTRY(func_A81F_b3, func_A6B2_b3_body, 27);
ENTRY(func_A837_b3, func_A6B2_b3_body, 28);
ENTRY(func_A83F_b3, func_A6B2_b3_body, 29);
ENTRY(func_A854_b3, func_A6B2_b3_body, 30);
ENTRY(func_A863_b3, func_A6B2_b3_body, 31);
ENTRY(func_A874_b3, func_A6B2_b3_body, 32);
ENTRY(func_A87F_b3, func_A6B2_b3_body, 33);

// $A972: the second twin: in state 0 it waits (animation held) while the first twin (slot
// obj_work_b, read whether in use or not) is at x $30 or more; then, or at once when
// obj_work_a is not 0, x speed $03:$2D and obj_work_a := 3 ($A98F), and the twin routine
// in the same frame ($A99C). Other states: the twin routine. $A985: the x comparison with
// A = the first twin's obj_x. X kept.
BODY(func_A972_b3_body) {
    switch (entry) {
    case 1: goto l_A985;
    case 2: goto l_A98F;
    case 3: goto l_A99C;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_A99C;
    lda_absx(obj_work_a);
    if (bne()) goto l_A98F;
    // The slot goes through A (LDA, TAY) so that the comparison lands on $A985.
    lda_absx(obj_work_b);
    tay();
    lda_absy(obj_x);
l_A985:
    cmp_imm(0x30);
    if (bcc()) goto l_A98F;
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
l_A98F:
    lda_imm(0x2D);
    sta_absx(obj_xspeed_sub);
    lda_imm(0x03);
    sta_absx(obj_xspeed);
    sta_absx(obj_work_a);
l_A99C:
    return jmp(func_A6B2_b3);
}
ENTRY(func_A972_b3, func_A972_b3_body, 0);
ENTRY(func_A985_b3, func_A972_b3_body, 1);
ENTRY(func_A98F_b3, func_A972_b3_body, 2);
ENTRY(func_A99C_b3, func_A972_b3_body, 3);
