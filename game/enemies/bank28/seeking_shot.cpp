// Turning shot that seeks enemies (8 KB bank 28, $87DD-$8887): it flies left or right until
// an enemy that takes weapon damage is within 8 px of its x, then turns up or down toward
// it with its x speed as its y speed, accelerating by $0020 per frame while the whole speed
// is not 6, and frees its slot once it has left the screen vertically. The mode lives in
// obj_dir alone: a right/left bit = flying sideways, none = the vertical mode.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kSideAnim = 0x97;
constexpr uint8_t kUpAnim = 0x9A;
constexpr uint8_t kDownAnim = 0x9B;
constexpr uint8_t kSeekRange = 0x08;  // distance below which an enemy turns the shot
constexpr uint8_t kTopSpeed = 0x06;
constexpr uint8_t kAccelSub = 0x20;
}  // namespace

// $87DD: one frame. Sideways: animation $97, the move ($87EE; left at $87FB), then the
// search ($87FE) of slots 31-16 ($8800 loop head, $8805 the weapon-damage bit, $8821 the
// distance in A against 8, $8845 the next slot) for one in use, taking weapon damage and
// within 8 px (low byte of the 16-bit x difference, negated when negative); a find turns
// the shot: y speed := x speed, obj_dir := 8, or 4 when the enemy is lower. $884A: RTS.
// Vertical ($884B): accelerate unless the whole speed is 6, move up with $9A or down with
// $9B ($8863; down at $8875), and ($887D) free the slot off screen; $8887: RTS. X kept.
BODY(func_87DD_b14_body) {
    switch (entry) {
    case 1: goto l_87EE;
    case 2: goto l_87FB;
    case 3: goto l_87FE;
    case 4: goto l_8800;
    case 5: goto l_8805;
    case 6: goto l_8821;
    case 7: goto l_8845;
    case 8: goto l_884A;
    case 9: goto l_884B;
    case 10: goto l_8863;
    case 11: goto l_8875;
    case 12: goto l_887D;
    case 13: goto l_8887;
    default: break;
    }
    lda_absx(obj_dir);
    and_imm(0x03);
    if (beq()) goto l_884B;
    lda_imm(kSideAnim);
    cmp_absx(obj_anim);
    if (beq()) goto l_87EE;
    sta_absx(obj_anim);
l_87EE:
    lda_absx(obj_dir);
    and_imm(0x01);
    if (beq()) goto l_87FB;
    if (!jsr(0x87F5, func_F71D)) return;
    jmp_label();
    goto l_87FE;
l_87FB:
    if (!jsr(0x87FB, func_F73B)) return;
l_87FE:
    ldy_imm(0x1F);
l_8800:
    lda_absy(obj_flags);
    if (bpl()) goto l_8845;
l_8805:
    lda_absy(obj_hit_attr);
    and_imm(0x40);
    if (beq()) goto l_8845;
    lda_absx(obj_x);
    sec();
    sbc_absy(obj_x);
    pha();
    lda_absx(obj_x_screen);
    sbc_absy(obj_x_screen);
    pla();
    if (bcs()) goto l_8821;
    eor_imm(0xFF);
    adc_imm(0x01);
l_8821:
    cmp_imm(kSeekRange);
    if (bcs()) goto l_8845;
    // Turn toward slot Y: up, or down when it is lower on the screen.
    lda_absx(obj_xspeed_sub);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_xspeed);
    sta_absx(obj_yspeed);
    lda_imm(0x08);
    sta_absx(obj_dir);
    lda_absx(obj_y);
    sec();
    sbc_absy(obj_y);
    if (bcs()) goto l_turned;
    lda_imm(0x04);
    sta_absx(obj_dir);
l_turned:
    return rts();
l_8845:
    dey();
    cpy_imm(0x0F);
    if (bne_back()) goto l_8800;
l_884A:
    return rts();
l_884B:
    lda_absx(obj_yspeed);
    cmp_imm(kTopSpeed);
    if (beq()) goto l_8863;
    lda_absx(obj_yspeed_sub);
    clc();
    adc_imm(kAccelSub);
    sta_absx(obj_yspeed_sub);
    lda_absx(obj_yspeed);
    adc_imm(0x00);
    sta_absx(obj_yspeed);
l_8863:
    lda_absx(obj_dir);
    and_imm(0x08);
    if (beq()) goto l_8875;
    lda_imm(kUpAnim);
    sta_absx(obj_anim);
    if (!jsr(0x886F, func_F779)) return;
    jmp_label();
    goto l_887D;
l_8875:
    if (!jsr(0x8875, func_F759)) return;
    lda_imm(kDownAnim);
    sta_absx(obj_anim);
l_887D:
    lda_absx(obj_y_screen);
    if (beq()) goto l_8887;
    lda_imm(0x00);
    sta_absx(obj_flags);
l_8887:
    return rts();
}
ENTRY(func_87DD_b14, func_87DD_b14_body, 0);
ENTRY(func_87EE_b14, func_87DD_b14_body, 1);
ENTRY(func_87FB_b14, func_87DD_b14_body, 2);
ENTRY(func_87FE_b14, func_87DD_b14_body, 3);
ENTRY(func_8800_b14, func_87DD_b14_body, 4);
ENTRY(func_8805_b14, func_87DD_b14_body, 5);
ENTRY(func_8821_b14, func_87DD_b14_body, 6);
ENTRY(func_8845_b14, func_87DD_b14_body, 7);
ENTRY(func_884A_b14, func_87DD_b14_body, 8);
ENTRY(func_884B_b14, func_87DD_b14_body, 9);
ENTRY(func_8863_b14, func_87DD_b14_body, 10);
ENTRY(func_8875_b14, func_87DD_b14_body, 11);
ENTRY(func_887D_b14, func_87DD_b14_body, 12);
ENTRY(func_8887_b14, func_87DD_b14_body, 13);
