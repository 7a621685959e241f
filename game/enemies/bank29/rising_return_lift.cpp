// Rising return lift (8 KB bank 29, $B8F7 and $B9E5-$BA6B): rests at its home height until
// the player is right at it, rises accelerating from 1 to 3 px/frame to line $3A, comes back
// down at 1 px/frame pressing a player on top down with it, and waits at home again.
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kTopLine = 0x3A;
constexpr uint8_t kRiseStep = 0x10;  // y speed fraction added per rising frame
constexpr uint8_t kTopSpeed = 0x03;
}  // namespace

// $B8F7: returns (the last instruction of the routine in front of the conveyor).
ROUTINE(func_B8F7_b14) { return rts(); }

// $B9E5: state 0: y speed $01:$00 and the home line from obj_y; the player within $14 lines
// and 9 px: state 1. $BA0B: rising (obj_work_a 0): up, the speed + $00:$10 up to $03:$00;
// $BA2D: above line $3A the return starts at $01:$00 ($BA41 returns). $BA42: returning
// (state bit 1 clear) by the pressing step ($B2AF) until obj_y reaches the home line, then
// state 2; $BA57: at rest, the player within $15 lines and 8 px rises it again (state 1,
// obj_work_a from 1 to 0). X kept.
BODY(func_B9E5_b14_body) {
    switch (entry) {
    case 1: goto l_BA0B;
    case 2: goto l_BA2D;
    case 3: goto l_BA41;
    case 4: goto l_BA42;
    case 5: goto l_BA57;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_BA0B;
    sta_absx(obj_yspeed_sub);  // A = 0 in state 0
    lda_imm(0x01);
    sta_absx(obj_yspeed);
    lda_absx(obj_y);
    sta_absx(obj_work_d);
    if (!jsr(0xB9FA, func_F8B3)) return;
    cmp_imm(0x15);
    if (bcs()) goto l_BA41;
    if (!jsr(0xBA01, func_F8C2)) return;
    cmp_imm(0x0A);
    if (bcs()) goto l_BA41;
    inc_absx(obj_flags);
l_BA0B:
    lda_absx(obj_work_a);
    if (bne()) goto l_BA42;
    if (!jsr(0xBA10, func_F779)) return;
    lda_absx(obj_yspeed_sub);
    clc();
    adc_imm(kRiseStep);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_yspeed);
    adc_imm(0x00);
    sta_absx(obj_yspeed);
    cmp_imm(kTopSpeed);
    if (bne()) goto l_BA2D;
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
l_BA2D:
    lda_absx(obj_y);
    cmp_imm(kTopLine);
    if (bcs()) goto l_BA41;
    lda_imm(0x01);
    sta_absx(obj_work_a);
    sta_absx(obj_yspeed);
    lda_imm(0x00);
    sta_absx(obj_yspeed_sub);
l_BA41:
    return rts();
l_BA42:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_BA57;
    if (!jsr(0xBA49, func_B2AF_b14)) return;
    lda_absx(obj_y);
    cmp_absx(obj_work_d);
    if (bcc()) goto l_BA6B;
    inc_absx(obj_flags);
l_BA57:
    if (!jsr(0xBA57, func_F8B3)) return;
    cmp_imm(0x16);
    if (bcs()) goto l_BA6B;
    if (!jsr(0xBA5E, func_F8C2)) return;
    cmp_imm(0x09);
    if (bcs()) goto l_BA6B;
    dec_absx(obj_flags);
    dec_absx(obj_work_a);  // 1 on every way into the rest: 0 now
l_BA6B:
    return rts();
}
ENTRY(func_B9E5_b14, func_B9E5_b14_body, 0);
ENTRY(func_BA0B_b14, func_B9E5_b14_body, 1);
ENTRY(func_BA2D_b14, func_B9E5_b14_body, 2);
ENTRY(func_BA41_b14, func_B9E5_b14_body, 3);
ENTRY(func_BA42_b14, func_B9E5_b14_body, 4);
ENTRY(func_BA57_b14, func_B9E5_b14_body, 5);
