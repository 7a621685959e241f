// Opening walker with a three-way burst (8 KB bank 28, $9783-$9884): opens when the player
// comes within 64 px, throws three type-$0F children on its animation frame 2, holds, walks
// 19 ground frames, closes and rests for a random time; its tables follow at $9875.
#include "game/enemies/bank28/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_981D_b14();

namespace {
constexpr uint16_t burst_xspeed_sub = 0x9875;  // three_way_burst_tables, by child 2, 1, 0
constexpr uint16_t burst_xspeed = 0x9878;
constexpr uint16_t burst_yspeed_sub = 0x987B;
constexpr uint16_t burst_yspeed = 0x987E;
constexpr uint16_t burst_rest_table = 0x9881;  // four rest times, by a random value AND 3
}  // namespace

// $9783: a running hold (obj_work_a) keeps the animation on its frame ($97B3). $978D: closed
// (state 0) it faces the player; on frame 0 with timer 1 it stays closed while the player is
// 65 px or more away, else opens (hit $C3). $97B9: on frame 2 the burst, then state 1 with
// 19 walking and 60 holding frames. $97D1: state 1 walks with animation $1D: gravity step
// (probe sets 0/1), and on the ground one wall move along obj_dir bit 0 per frame ($97DB,
// $97F6 left); $97FB: after the walk it closes (animation $1C, hit $A3, state 0) and rests
// for burst_rest_table[rng_state[2] AND 3], the stir taking the landing's set carry.
// $97D0: returns.
BODY(func_9783_b14_body) {
    switch (entry) {
    case 1: goto l_978D;
    case 2: goto l_97B3;
    case 3: goto l_97B9;
    case 4: goto l_97D0;
    case 5: goto l_97D1;
    case 6: goto l_97DB;
    case 7: goto l_97F6;
    case 8: goto l_97FB;
    default: break;
    }
    lda_absx(obj_work_a);
    if (beq()) goto l_978D;
    dec_absx(obj_work_a);
    if (bne()) goto l_97B3;
l_978D:
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_97D1;
    if (!jsr(0x9794, func_F869)) return;
    if (!jsr(0x9797, func_F883)) return;
    lda_absx(obj_anim_frame);
    if (bne()) goto l_97B9;
    lda_absx(obj_anim_timer);
    cmp_imm(0x01);
    if (bne()) goto l_97B9;
    if (!jsr(0x97A6, func_F8C2)) return;
    cmp_imm(0x41);
    if (bcs()) goto l_97B3;
    lda_imm(0xC3);
    sta_absx(obj_hit_attr);
    return rts();
l_97B3:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
l_97B9:
    lda_absx(obj_anim_frame);
    cmp_imm(0x02);
    if (bne()) goto l_97D0;
    if (!jsr(0x97C0, func_981D_b14)) return;
    inc_absx(obj_flags);
    lda_imm(0x13);
    sta_absx(obj_work_b);
    lda_imm(0x3C);
    sta_absx(obj_work_a);
l_97D0:
    return rts();
l_97D1:
    lda_imm(0x1D);
    cmp_absx(obj_anim);
    if (beq()) goto l_97DB;
    if (!jsr(0x97D8, func_F835)) return;
l_97DB:
    ldy_imm(0x00);
    if (!jsr(0x97DD, func_F67C)) return;
    if (bcc_back()) goto l_97D0;
    lda_absx(obj_work_b);
    if (beq()) goto l_97FB;
    dec_absx(obj_work_b);
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_97F6;
    ldy_imm(0x00);
    return jmp(func_F580);
l_97F6:
    ldy_imm(0x01);
    return jmp(func_F5C4);
l_97FB:
    lda_imm(0x1C);
    if (!jsr(0x97FD, func_F835)) return;
    lda_absx(obj_flags);
    and_imm(0xF0);
    sta_absx(obj_flags);
    lda_imm(0xA3);
    sta_absx(obj_hit_attr);
    lda_zp(rng_state + 1);
    adc_zp(rng_state + 2);
    sta_zp(rng_state + 2);
    and_imm(0x03);
    tay();
    lda_absy(burst_rest_table);
    sta_absx(obj_work_a);
    return rts();
}
ENTRY(func_9783_b14, func_9783_b14_body, 0);
ENTRY(func_978D_b14, func_9783_b14_body, 1);
ENTRY(func_97B3_b14, func_9783_b14_body, 2);
ENTRY(func_97B9_b14, func_9783_b14_body, 3);
ENTRY(func_97D0_b14, func_9783_b14_body, 4);
ENTRY(func_97D1_b14, func_9783_b14_body, 5);
ENTRY(func_97DB_b14, func_9783_b14_body, 6);
ENTRY(func_97F6_b14, func_9783_b14_body, 7);
ENTRY(func_97FB_b14, func_9783_b14_body, 8);

// $981D: the burst (X = the walker, kept): for child i = 2, 1, 0 a free slot from $FC53
// (none: the rest are not made) takes the speeds of three_way_burst_tables[i], animation
// $73 (set up with X = i, so its facing bit comes from slot i), hit $8B, type $0F, the
// walker's x, y + 4 and obj_dir. $9823: the loop head; $9872: X restored and return.
BODY(func_981D_b14_body) {
    switch (entry) { case 1: goto l_9823; case 2: goto l_9872; default: break; }
    stx_zp(tmp_00);
    lda_imm(0x02);
    sta_zp(tmp_01);
l_9823:
    if (!jsr(0x9823, func_FC53)) return;
    if (bcs()) goto l_9872;
    ldx_zp(tmp_01);
    lda_absx(burst_xspeed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(burst_xspeed);
    sta_absy(obj_xspeed);
    lda_absx(burst_yspeed_sub);
    sta_absy(obj_yspeed_sub);
    lda_absx(burst_yspeed);
    sta_absy(obj_yspeed);
    lda_imm(0x73);
    if (!jsr(0x9844, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    ldx_zp(tmp_00);
    lda_imm(0x0F);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    clc();
    adc_imm(0x04);
    sta_absy(obj_y);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    dec_zp(tmp_01);
    if (bpl_back()) goto l_9823;
l_9872:
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_981D_b14, func_981D_b14_body, 0);
ENTRY(func_9823_b14, func_981D_b14_body, 1);
ENTRY(func_9872_b14, func_981D_b14_body, 2);
