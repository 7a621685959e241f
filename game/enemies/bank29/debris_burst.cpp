// Eight-piece debris burst (8 KB bank 29, $A960-$A9F9): on each frame whose animation timer
// reads 2 the object throws out its next two pieces, eight in all, at the offsets of its
// tables; the parent's type decides whether they hurt.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A98D_b14();
void func_A9F7_b14();

namespace {
constexpr uint16_t debris_x_offsets = 0xA9FA;  // signed, by piece number
constexpr uint16_t debris_y_offsets = 0xAA02;  // by piece number, 8-bit sum
constexpr uint8_t kPieces = 8;
constexpr uint8_t kTriggerTimer = 2;
constexpr uint8_t kHarmfulParentA = 0x56;
constexpr uint8_t kHarmfulParentB = 0x48;
constexpr uint8_t kBounceParent = 0x39;
constexpr uint8_t kHarmfulPiece = 0x54;
constexpr uint8_t kBouncePiece = 0x55;
constexpr uint8_t kHarmfulHitAttr = 0x80;
}  // namespace

// $A960: nothing unless obj_anim_timer is exactly 2 and fewer than eight pieces are made;
// else the parent's slot, x, y, animation and type go to tmp_00, tmp_02/03, tmp_04, tmp_10
// and tmp_11 and the piece loop runs with X = obj_work_a.
ROUTINE(func_A960_b14) {
    lda_absx(obj_anim_timer);
    cmp_imm(kTriggerTimer);
    if (bne_back()) return tail(func_A95F_b14);
    lda_absx(obj_work_a);
    cmp_imm(kPieces);
    if (beq_back()) return tail(func_A95F_b14);
    stx_zp(tmp_00);
    lda_absx(obj_x);
    sta_zp(tmp_02);
    lda_absx(obj_x_screen);
    sta_zp(tmp_03);
    lda_absx(obj_y);
    sta_zp(tmp_04);
    lda_absx(obj_anim);
    sta_zp(tmp_10);
    lda_absx(obj_type);
    sta_zp(tmp_11);
    lda_absx(obj_work_a);
    tax();
    return tail(func_A98D_b14);  // runs on into the piece loop
}

// $A98D: piece X (the piece number) in the highest free slot (none: X = tmp_00, return, the
// piece waits for the next frame with timer 2): the parent's animation through $F846 with
// X = the piece number (so the facing bit comes from slot i); parents $56 and $48 give
// harmful pieces of type $54, $39 type $55, others type 0 ($A9A9 other, $A9B3 $54, $A9BD
// the always-taken branch after it, $A9BF $55); $A9C9: x + debris_x_offsets[i] sign-
// extended through tmp_01 ($A9D4 from the low add, $A9DA from the high add), y +
// debris_y_offsets[i]. Counts the piece in the parent's obj_work_a and goes on while the
// count is odd.
BODY(func_A98D_b14_body) {
    switch (entry) {
    case 1: goto l_A9A9;
    case 2: goto l_A9B3;
    case 3: goto l_A9BD;
    case 4: goto l_A9BF;
    case 5: goto l_A9C9;
    case 6: goto l_A9D4;
    case 7: goto l_A9DA;
    default: break;
    }
l_A98D:
    if (!jsr(0xA98D, func_FC53)) return;
    if (bcs()) return tail(func_A9F7_b14);
    lda_zp(tmp_10);
    if (!jsr(0xA994, func_F846)) return;
    lda_zp(tmp_11);
    cmp_imm(kHarmfulParentA);
    if (beq()) goto l_A9B3;
    lda_zp(tmp_11);
    cmp_imm(kHarmfulParentB);
    if (beq()) goto l_A9B3;
    lda_zp(tmp_11);
    cmp_imm(kBounceParent);
    if (beq()) goto l_A9BF;
l_A9A9:
    lda_imm(0x00);
    sta_absy(obj_hit_attr);
    sta_absy(obj_type);
    if (beq()) goto l_A9C9;
l_A9B3:
    lda_imm(kHarmfulHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(kHarmfulPiece);
    sta_absy(obj_type);
l_A9BD:
    if (bne()) goto l_A9C9;
l_A9BF:
    lda_imm(kHarmfulHitAttr);
    sta_absy(obj_hit_attr);
    lda_imm(kBouncePiece);
    sta_absy(obj_type);
l_A9C9:
    lda_imm(0x00);
    sta_zp(tmp_01);
    lda_absx(debris_x_offsets);
    if (bpl()) goto l_A9D4;
    dec_zp(tmp_01);
l_A9D4:
    clc();
    adc_zp(tmp_02);
    sta_absy(obj_x);
l_A9DA:
    lda_zp(tmp_01);
    adc_zp(tmp_03);
    sta_absy(obj_x_screen);
    lda_zp(tmp_04);
    clc();
    adc_absx(debris_y_offsets);
    sta_absy(obj_y);
    ldx_zp(tmp_00);
    inc_absx(obj_work_a);
    lda_absx(obj_work_a);
    tax();
    and_imm(0x01);
    if (bne_back()) goto l_A98D;
    return tail(func_A9F7_b14);  // runs on into the return
}
ENTRY(func_A98D_b14, func_A98D_b14_body, 0);
ENTRY(func_A9A9_b14, func_A98D_b14_body, 1);
ENTRY(func_A9B3_b14, func_A98D_b14_body, 2);
ENTRY(func_A9BD_b14, func_A98D_b14_body, 3);
ENTRY(func_A9BF_b14, func_A98D_b14_body, 4);
ENTRY(func_A9C9_b14, func_A98D_b14_body, 5);
ENTRY(func_A9D4_b14, func_A98D_b14_body, 6);
ENTRY(func_A9DA_b14, func_A98D_b14_body, 7);

// $A9F7: X = the parent's slot from tmp_00; returns.
ROUTINE(func_A9F7_b14) {
    ldx_zp(tmp_00);
    return rts();
}
