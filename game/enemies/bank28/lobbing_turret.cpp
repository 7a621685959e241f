// Lobbing turret (8 KB bank 28, $98B3-$999A): rests closed, opens when the player is within
// 80 px and lobs a type-$13 shot on animation frames 9 and 18 with an x speed picked by the
// player's distance; its tables follow at $9989.
#include "game/kernel/kernel.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint16_t lob_range_table = 0x9989;     // distance bounds, classes 1-3
constexpr uint16_t lob_speed_sub = 0x998D;       // lob_speed_tables by class 0-3
constexpr uint16_t lob_speed_whole = 0x9991;
constexpr uint16_t lob_rest_table = 0x9995;      // two rest times
constexpr uint16_t lob_offset_table = 0x9997;    // x offset pairs by obj_dir AND 2
}  // namespace

// $98B3: a running rest (obj_work_a) holds the animation ($98D0). $98BD: on frame 0 with
// timer 1 it stays closed while the player is 81 px or more away, else opens ($98D6, hit
// $C9). $98DB: faces the player; on frame 0 with timer 0 it closes (hit $A9) and rests for
// lob_rest_table[rng_state[3] AND 1], the stir taking $F883's carry. $98FE: on the first
// frame of animation frames 9 and $12 ($990C) the lob ($990F): a free slot (none: nothing)
// gets y speed $04:$00 ($991B: the whole part stored), animation $6F ($9920), sound $1E,
// hit $C0, type $13, the turret's x, y - 12, y screen and obj_dir; the speed class k is
// the first of 3, 2, 1 with distance < lob_range_table[k] ($995B), else 0, and gives the
// x speed ($9963); then x += lob_offset_table[obj_dir AND 2] ($9980: the screen byte), the
// heading kept on the stack from the child set-up to the offset add ($995B and $9963 lie
// inside that push). $98FD: returns.
BODY(func_98B3_b14_body) {
    switch (entry) {
    case 1: goto l_98FD;
    case 2: goto l_990C;
    case 3: goto l_991B;
    case 4: goto l_9980;
    case 5: goto l_9920;
    case 6: goto l_98BD;
    case 7: goto l_98D0;
    case 8: goto l_98D6;
    case 9: goto l_98DB;
    case 10: goto l_98FE;
    case 11: goto l_990F;
    case 12: goto l_995B;
    case 13: goto l_9963;
    default: break;
    }
    lda_absx(obj_work_a);
    if (beq()) goto l_98BD;
    dec_absx(obj_work_a);
    if (bne()) goto l_98D0;
l_98BD:
    lda_absx(obj_anim_frame);
    if (bne()) goto l_98DB;
    lda_absx(obj_anim_timer);
    cmp_imm(0x01);
    if (bne()) goto l_98DB;
    if (!jsr(0x98C9, func_F8C2)) return;
    cmp_imm(0x51);
    if (bcc()) goto l_98D6;
l_98D0:
    lda_imm(0x00);
    sta_absx(obj_anim_timer);
    return rts();
l_98D6:
    lda_imm(0xC9);
    sta_absx(obj_hit_attr);
l_98DB:
    if (!jsr(0x98DB, func_F869)) return;
    if (!jsr(0x98DE, func_F883)) return;
    lda_absx(obj_anim_frame);
    ora_absx(obj_anim_timer);
    if (bne()) goto l_98FE;
    lda_zp(rng_state + 0);
    adc_zp(rng_state + 3);
    sta_zp(rng_state + 3);
    and_imm(0x01);
    tay();
    lda_absy(lob_rest_table);
    sta_absx(obj_work_a);
    lda_imm(0xA9);
    sta_absx(obj_hit_attr);
l_98FD:
    return rts();
l_98FE:
    lda_absx(obj_anim_timer);
    if (bne()) goto l_990E;
    lda_absx(obj_anim_frame);
    cmp_imm(0x09);
    if (beq()) goto l_990F;
    cmp_imm(0x12);
l_990C:
    if (beq()) goto l_990F;
l_990E:
    return rts();
l_990F:
    if (!jsr(0x990F, func_FC53)) return;
    if (bcs_back()) goto l_990E;
    lda_imm(0x00);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
l_991B:
    sta_absy(obj_yspeed);
    lda_imm(0x6F);
l_9920:
    if (!jsr(0x9920, func_F846)) return;
    lda_imm(0x1E);
    if (!jsr(0x9925, func_F89A)) return;
    lda_imm(0xC0);
    sta_absy(obj_hit_attr);
    lda_imm(0x13);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x0C);
    sta_absy(obj_y);
    lda_absx(obj_y_screen);
    sta_absy(obj_y_screen);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    pha();  // the heading, kept for the offset index
    if (!jsr(0x9954, func_F8C2)) return;
    stx_zp(tmp_00);
    ldx_imm(0x03);
l_995B:
    cmp_absx(lob_range_table);
    if (bcc()) goto l_9963;
    dex();
    if (bne_back()) goto l_995B;
l_9963:
    lda_absx(lob_speed_sub);
    sta_absy(obj_xspeed_sub);
    lda_absx(lob_speed_whole);
    sta_absy(obj_xspeed);
    pla();
    and_imm(0x02);
    tax();
    clc();
    lda_absy(obj_x);
    adc_absx(lob_offset_table);
    sta_absy(obj_x);
    lda_absy(obj_x_screen);
l_9980:
    adc_absx(lob_offset_table + 1);
    sta_absy(obj_x_screen);
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_98B3_b14, func_98B3_b14_body, 0);
ENTRY(func_98BD_b14, func_98B3_b14_body, 6);
ENTRY(func_98D0_b14, func_98B3_b14_body, 7);
ENTRY(func_98D6_b14, func_98B3_b14_body, 8);
ENTRY(func_98DB_b14, func_98B3_b14_body, 9);
ENTRY(func_98FD_b14, func_98B3_b14_body, 1);
ENTRY(func_98FE_b14, func_98B3_b14_body, 10);
ENTRY(func_990C_b14, func_98B3_b14_body, 2);
ENTRY(func_990F_b14, func_98B3_b14_body, 11);
ENTRY(func_991B_b14, func_98B3_b14_body, 3);
ENTRY(func_9920_b14, func_98B3_b14_body, 5);
ENTRY(func_995B_b14, func_98B3_b14_body, 12);
ENTRY(func_9963_b14, func_98B3_b14_body, 13);
ENTRY(func_9980_b14, func_98B3_b14_body, 4);
