// Spawns of the twin jumpers (8 KB bank 7, $A880-$A96B; offset table $A96E-$A971): the
// second twin, one fast shot, and a volley of up to three objects in slots 16-18.
#include "game/enemies/bank07/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

void func_A8EE_b3();

namespace {
// 16-bit x offsets of a child by obj_dir AND 2: low byte $A96E + d, high byte $A96F + d.
constexpr uint16_t twin_shot_offset_lo = 0xA96E;
constexpr uint16_t twin_shot_offset_hi = 0xA96F;

constexpr uint8_t kSecondTwinType = 0xD7;
constexpr uint8_t kShotType = 0x40;
constexpr uint8_t kVolleyType = 0xB9;
constexpr uint8_t kVolleyEnd = 0x13;  // the volley fills slots 16 up to 18
}  // namespace

// $A880: make the second twin (type $D7, 28 points, hit attribute $8A, flags $C0, animation
// $33 from frame 1) at the twin's position and direction, and link the two through their
// obj_work_b; its obj_work_a = 0. No free slot: nothing. $A8D0: X := tmp_00, RTS.
// $A8D3: one fast shot (type $40, x speed $04:$00, animation $50); no free slot: nothing.
// $A8EE: the shot's common set-up for child Y: hit attribute $8B, the twin's position and
// direction, x offset from the table by obj_dir AND 2 (16-bit, CLC first; $A918 the
// addition with the carry as found), X := tmp_00 ($A927), RTS ($A929). $A92A: the volley:
// slots 16, 17, 18 in turn while each is free ($A92E the loop head), type $B9, x and y
// speed $03:$00 ($A940 from the whole-speed stores), obj_work_a $B4, obj_work_b $96,
// animation $4A, the set-up above, x rounded down to a multiple of 4. $A969: X := tmp_00,
// RTS. X kept (restored from tmp_00), Y = the last child or slot searched.
BODY(func_A880_b3_body) {
    switch (entry) {
    case 1: goto l_A8D0;
    case 2: goto l_A8D3;
    case 3: goto l_A8EE;
    case 4: goto l_A8FC;
    case 5: goto l_A902;
    case 6: goto l_A905;
    case 7: goto l_A90B;
    case 8: goto l_A918;
    case 9: goto l_A924;
    case 10: goto l_A927;
    case 11: goto l_A929;
    case 12: goto l_A92A;
    case 13: goto l_A92E;
    case 14: goto l_A940;
    case 15: goto l_A969;
    default: break;
    }
    stx_zp(tmp_00);
    if (!jsr(0xA882, func_FC53)) return;
    if (bcs()) goto l_A8D0;
    tya();
    sta_absx(obj_work_b);
    txa();
    sta_absy(obj_work_b);
    lda_imm(0x00);
    sta_absy(obj_work_a);
    lda_imm(0x33);
    if (!jsr(0xA896, func_F846)) return;
    lda_imm(0x01);
    sta_absy(obj_anim_frame);
    lda_imm(0x1C);
    sta_absy(obj_hp);
    lda_imm(0xC0);
    sta_absy(obj_flags);
    lda_imm(0x8A);
    sta_absy(obj_hit_attr);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
    sta_absy(obj_y);
    lda_absx(obj_y_screen);
    sta_absy(obj_y_screen);
    lda_imm(kSecondTwinType);
    sta_absy(obj_type);
    lda_absx(obj_dir);
    sta_absy(obj_dir);
l_A8D0:
    ldx_zp(tmp_00);
    return rts();
l_A8D3:
    stx_zp(tmp_00);
    if (!jsr(0xA8D5, func_FC53)) return;
    if (bcs_back()) goto l_A8D0;
    lda_imm(kShotType);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    lda_imm(0x04);
    sta_absy(obj_xspeed);
    lda_imm(0x50);
    if (!jsr(0xA8EB, func_F846)) return;
l_A8EE:
    lda_imm(0x8B);
    sta_absy(obj_hit_attr);
    lda_absx(obj_x);
    sta_absy(obj_x);
    lda_absx(obj_x_screen);
l_A8FC:
    sta_absy(obj_x_screen);
    lda_absx(obj_y);
l_A902:
    sta_absy(obj_y);
l_A905:
    lda_absx(obj_y_screen);
    sta_absy(obj_y_screen);
l_A90B:
    lda_absx(obj_dir);
    sta_absy(obj_dir);
    and_imm(0x02);
    tax();
    lda_absy(obj_x);
    clc();
l_A918:
    adc_absx(twin_shot_offset_lo);
    sta_absy(obj_x);
    lda_absy(obj_x_screen);
    adc_absx(twin_shot_offset_hi);
l_A924:
    sta_absy(obj_x_screen);
l_A927:
    ldx_zp(tmp_00);
l_A929:
    return rts();
l_A92A:
    stx_zp(tmp_00);
    ldy_imm(0x10);
l_A92E:
    lda_absy(obj_flags);
    if (bmi()) goto l_A969;
    lda_imm(kVolleyType);
    sta_absy(obj_type);
    lda_imm(0x00);
    sta_absy(obj_xspeed_sub);
    sta_absy(obj_yspeed_sub);
l_A940:
    lda_imm(0x03);
    sta_absy(obj_xspeed);
    sta_absy(obj_yspeed);
    lda_imm(0xB4);
    sta_absy(obj_work_a);
    lda_imm(0x96);
    sta_absy(obj_work_b);
    ldx_zp(tmp_00);
    lda_imm(0x4A);
    if (!jsr(0xA956, func_F846)) return;
    if (!jsr(0xA959, func_A8EE_b3)) return;
    lda_absy(obj_x);
    and_imm(0xFC);
    sta_absy(obj_x);
    iny();
    cpy_imm(kVolleyEnd);
    if (bcc_back()) goto l_A92E;
l_A969:
    ldx_zp(tmp_00);
    return rts();
}
ENTRY(func_A880_b3, func_A880_b3_body, 0);
ENTRY(func_A8D0_b3, func_A880_b3_body, 1);
ENTRY(func_A8D3_b3, func_A880_b3_body, 2);
ENTRY(func_A8EE_b3, func_A880_b3_body, 3);
ENTRY(func_A8FC_b3, func_A880_b3_body, 4);
ENTRY(func_A902_b3, func_A880_b3_body, 5);
ENTRY(func_A905_b3, func_A880_b3_body, 6);
ENTRY(func_A90B_b3, func_A880_b3_body, 7);
ENTRY(func_A918_b3, func_A880_b3_body, 8);
ENTRY(func_A924_b3, func_A880_b3_body, 9);
ENTRY(func_A927_b3, func_A880_b3_body, 10);
ENTRY(func_A929_b3, func_A880_b3_body, 11);
ENTRY(func_A92A_b3, func_A880_b3_body, 12);
ENTRY(func_A92E_b3, func_A880_b3_body, 13);
ENTRY(func_A940_b3, func_A880_b3_body, 14);
ENTRY(func_A969_b3, func_A880_b3_body, 15);
