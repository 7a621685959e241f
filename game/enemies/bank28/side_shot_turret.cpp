// Lobbing turret with side shots (8 KB bank 28, $9DB3-$9F11): a pair of slow type-$1B shots,
// one each way, on a steady timer, and while the player is within $50 px a series of two
// type-$0C lobs with an x speed picked by distance; its tables at $9EA5 and $9F06.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_9E46_b14();
void func_9EA9_b14();

namespace {
constexpr uint16_t pair_shot_offset_table = 0x9EA5;  // x offset pairs by obj_dir AND 2
constexpr uint16_t lob_distance_table = 0x9F06;      // distance bounds, classes 1-3
constexpr uint16_t lob_xspeed_sub_table = 0x9F0A;    // by class 0-3
constexpr uint16_t lob_xspeed_table = 0x9F0E;
}  // namespace

// $9DB3: returns.
ROUTINE(func_9DB3_b14) {
    return rts();
}

// $9DB4: state 0 sets the side-shot timer (30) and becomes state 1. $9DC3: state 1 with the
// player within $50 px: with obj_work_c at 0 a lob (animation $5A, facing the player, lob
// timer 30) ends the frame; otherwise the lob countdown ($9DE7), whose second expiry starts
// the 120-frame pause (state 2). $9E04: state 2 counts the pause down to state 1. $9E0C:
// the side-shot timer: a pair every 30 frames, 90 after every third. $9E31: animation $5A
// back to $59 once it has run through. $9E45: returns.
BODY(func_9DB4_b14_body) {
    switch (entry) {
    case 1: goto l_9DC3;
    case 2: goto l_9DE7;
    case 3: goto l_9E04;
    case 4: goto l_9E0C;
    case 5: goto l_9E31;
    case 6: goto l_9E45;
    default: break;
    }
    lda_absx(obj_flags);
    and_imm(0x0F);
    if (bne()) goto l_9DC3;
    lda_imm(0x1E);
    sta_absx(obj_work_a);
    inc_absx(obj_flags);
l_9DC3:
    lda_absx(obj_flags);
    and_imm(0x02);
    if (bne()) goto l_9E04;
    if (!jsr(0x9DCA, func_F8C2)) return;
    cmp_imm(0x50);
    if (bcs()) goto l_9E0C;
    lda_absx(obj_work_c);
    if (bne()) goto l_9DE7;
    lda_imm(0x5A);
    if (!jsr(0x9DD8, func_F835)) return;
    if (!jsr(0x9DDB, func_F869)) return;
    if (!jsr(0x9DDE, func_9EA9_b14)) return;
    lda_imm(0x1E);
    sta_absx(obj_work_c);
    return rts();
l_9DE7:
    dec_absx(obj_work_c);
    if (bne()) goto l_9E0C;
    inc_absx(obj_work_d);
    lda_absx(obj_work_d);
    cmp_imm(0x02);
    if (bcc()) goto l_9E0C;
    lda_imm(0x00);
    sta_absx(obj_work_d);
    lda_imm(0x78);
    sta_absx(obj_work_c);
    inc_absx(obj_flags);
    return rts();
l_9E04:
    dec_absx(obj_work_c);
    if (bne()) goto l_9E0C;
    dec_absx(obj_flags);
l_9E0C:
    dec_absx(obj_work_a);
    if (bne()) goto l_9E31;
    lda_imm(0x00);
    sta_zp(tmp_01);
    if (!jsr(0x9E15, func_9E46_b14)) return;
    lda_imm(0x1E);
    sta_absx(obj_work_a);
    inc_absx(obj_work_b);
    lda_absx(obj_work_b);
    cmp_imm(0x03);
    if (bne()) goto l_9E31;
    lda_imm(0x5A);
    sta_absx(obj_work_a);
    lda_imm(0x00);
    sta_absx(obj_work_b);
l_9E31:
    lda_absx(obj_anim);
    cmp_imm(0x5A);
    if (bne()) goto l_9E45;
    lda_absx(obj_anim_timer);
    ora_absx(obj_anim_frame);
    if (bne()) goto l_9E45;
    lda_imm(0x59);
    return jmp(func_F835);
l_9E45:
    return rts();
}
ENTRY(func_9DB4_b14, func_9DB4_b14_body, 0);
ENTRY(func_9DC3_b14, func_9DB4_b14_body, 1);
ENTRY(func_9DE7_b14, func_9DB4_b14_body, 2);
ENTRY(func_9E04_b14, func_9DB4_b14_body, 3);
ENTRY(func_9E0C_b14, func_9DB4_b14_body, 4);
ENTRY(func_9E31_b14, func_9DB4_b14_body, 5);
ENTRY(func_9E45_b14, func_9DB4_b14_body, 6);

// $9E46: side shots while tmp_01 < 2 (X = the turret, kept): a free slot (none: returns)
// takes the turret's obj_dir, x + pair_shot_offset_table[obj_dir AND 2] (16-bit), y - 4,
// x speed $01:$80, animation $73, type $1B ($9E85: from there on), hit $8B and hp 0; the
// turret turns round ($9E99: the caller's A stored as its obj_dir) and counts tmp_01.
// $9EA4: returns.
BODY(func_9E46_b14_body) {
    switch (entry) {
    case 1: goto l_9E85;
    case 2: goto l_9E99;
    case 3: goto l_9EA4;
    default: break;
    }
l_9E46:
    if (!jsr(0x9E46, func_FC53)) return;
    if (bcs()) goto l_9EA4;
    sty_zp(tmp_00);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tay();
    lda_absx(obj_x);
    clc();
    adc_absy(pair_shot_offset_table);
    pha();
    lda_absx(obj_x_screen);
    adc_absy(pair_shot_offset_table + 1);
    ldy_zp(tmp_00);
    sta_absy(obj_x_screen);
    pla();
    sta_absy(obj_x);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x04);
    sta_absy(obj_y);
    lda_imm(0x80);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x01);
    sta_absy(obj_xspeed);
    lda_imm(0x73);
    if (!jsr(0x9E82, func_F846)) return;
l_9E85:
    lda_imm(0x1B);
    sta_absy(obj_type);
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0x00);
    sta_absy(obj_hp);
    lda_absx(obj_dir);
    eor_imm(0x03);
l_9E99:
    sta_absx(obj_dir);
    inc_zp(tmp_01);
    lda_zp(tmp_01);
    cmp_imm(0x02);
    if (bcc_back()) goto l_9E46;
l_9EA4:
    return rts();
}
ENTRY(func_9E46_b14, func_9E46_b14_body, 0);
ENTRY(func_9E85_b14, func_9E46_b14_body, 1);
ENTRY(func_9E99_b14, func_9E46_b14_body, 2);
ENTRY(func_9EA4_b14, func_9E46_b14_body, 3);

// $9EA9: the lob (X = the turret, kept): a free slot (none: returns at $9EA4) takes y speed
// $04:$00, animation $73, hit $8B, type $0C, the turret's x, y - $10, y screen and obj_dir;
// the distance class ($9EEF: X = 3 down to 1 while A >= lob_distance_table[X], class 0
// without a compare) gives its x speed ($9EF7, which restores X from tmp_00).
BODY(func_9EA9_b14_body) {
    switch (entry) { case 1: goto l_9EEF; case 2: goto l_9EF7; default: break; }
    if (!jsr(0x9EA9, func_FC53)) return;
    if (bcs_back()) return tail(func_9EA4_b14);
    lda_imm(0x00);
    sta_absy(obj_yspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_yspeed);
    lda_imm(0x73);
    if (!jsr(0x9EBA, func_F846)) return;
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_imm(0x0C);
    sta_absy(obj_type);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sec();
    sbc_imm(0x10);
    sta_absy(obj_y);
    lda_absx(obj_y_screen);
    sta_absy(obj_y_screen);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    if (!jsr(0x9EE8, func_F8C2)) return;
    stx_zp(tmp_00);
    ldx_imm(0x03);
l_9EEF:
    cmp_absx(lob_distance_table);
    if (bcc()) goto l_9EF7;
    dex();
    if (bne_back()) goto l_9EEF;
l_9EF7:
    lda_absx(lob_xspeed_sub_table);
    sta_absy(obj_xspeed_sub);
    lda_absx(lob_xspeed_table);
    sta_absy(obj_xspeed);
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_9EA9_b14, func_9EA9_b14_body, 0);
ENTRY(func_9EEF_b14, func_9EA9_b14_body, 1);
ENTRY(func_9EF7_b14, func_9EA9_b14_body, 2);
