// Player follower (8 KB bank 28, $8796-$87DC): keeps to the player's x, closing the gap at
// up to 3 px per frame with wall probes, and hands the player's facing to slot 1.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
constexpr uint8_t kMaxSpeed = 3;
constexpr uint8_t kFaceRight = 0x40;
}  // namespace

// $8796: A := low byte of |player x - x| (carry set: player right or level); $87AC with
// that A and carry: whole speed min(A, 3), then a move that way (wall set 8 right, 9 left);
// $87CB: slot 1 takes the player's facing (sprite flags bit 6). tmp_00 clobbered; X kept.
BODY(func_8796_b14_body) {
    switch (entry) {
    case 1: goto l_87AC;
    case 2: goto l_87CB;
    default: break;
    }
    lda_abs(obj_x);  // the player's
    sec();
    sbc_absx(obj_x);
    pha();
    lda_abs(obj_x_screen);
    sbc_absx(obj_x_screen);
    pla();
    if (bcs()) goto l_87AC;
    eor_imm(0xFF);
    adc_imm(0x01);
    clc();
l_87AC:
    php();
    cmp_imm(kMaxSpeed);
    if (bcc()) goto l_speed;
    lda_imm(kMaxSpeed);
l_speed:
    sta_absx(obj_xspeed);
    lda_imm(0x00);
    sta_absx(obj_xspeed_sub);
    plp();
    if (bcc()) goto l_left;
    ldy_imm(0x08);
    if (!jsr(0x87C0, func_F580)) return;
    jmp_label();
    goto l_87CB;
l_left:
    ldy_imm(0x09);
    if (!jsr(0x87C8, func_F5C4)) return;
l_87CB:
    lda_abs(obj_sprite_flags + 1);
    and_imm(0xFF ^ kFaceRight);
    sta_zp(tmp_00);
    lda_abs(obj_sprite_flags);
    and_imm(kFaceRight);
    ora_zp(tmp_00);
    sta_abs(obj_sprite_flags + 1);
    return rts();
}
ENTRY(func_8796_b14, func_8796_b14_body, 0);
ENTRY(func_87AC_b14, func_8796_b14_body, 1);
ENTRY(func_87CB_b14, func_8796_b14_body, 2);
