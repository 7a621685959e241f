// Straight movers (8 KB bank 28, $8DC8 and $9409-$945E): the ballistic object (gravity step
// only) and the projectile with signed velocities that a contact or leaving its screen
// vertically frees.
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

// $8DC8: the signed y speed and gravity, no collision.
ROUTINE(func_8DC8_b14) { return jmp(func_F797); }

// $9409: contact with the player frees the slot; otherwise the signed-velocity move from
// $940E: x (24 bits) += the sign-extended x speed, y += the signed y speed (down positive);
// the slot is freed when obj_y_screen + sign + carry is not 0 (not stored). $9419: from the
// x add with the x sign byte in tmp_00. The body is named after $940E; its code starts at
// $9409, whose contact test branches into the move's freeing tail.
BODY_AT(func_940E_b14_body, 0x9409) {
    switch (entry) { case 1: goto l_940E; case 2: goto l_9419; default: break; }
    if (!jsr(0x9409, func_FAE2)) return;
    if (bcc()) goto l_9459;
l_940E:
    lda_imm(0x00);
    sta_zp(tmp_00);
    lda_absx(obj_xspeed);
    if (bpl()) goto l_9419;
    dec_zp(tmp_00);
l_9419:
    clc();
    lda_absx(obj_x_sub);
    adc_absx(obj_xspeed_sub);
    sta_absx(obj_x_sub);
    lda_absx(obj_x);
    adc_absx(obj_xspeed);
    sta_absx(obj_x);
    lda_absx(obj_x_screen);
    adc_zp(tmp_00);
    sta_absx(obj_x_screen);
    lda_imm(0x00);
    sta_zp(tmp_00);
    lda_absx(obj_yspeed);
    if (bpl()) goto l_943F;
    dec_zp(tmp_00);
l_943F:
    clc();
    lda_absx(obj_y_sub);
    adc_absx(obj_yspeed_sub);
    sta_absx(obj_y_sub);
    lda_absx(obj_y);
    adc_absx(obj_yspeed);
    sta_absx(obj_y);
    lda_absx(obj_y_screen);
    adc_zp(tmp_00);
    if (beq()) goto l_945E;
l_9459:
    lda_imm(0x00);
    sta_absx(obj_flags);
l_945E:
    return rts();
}
ENTRY(func_9409_b14, func_940E_b14_body, 0);
ENTRY(func_940E_b14, func_940E_b14_body, 1);
ENTRY(func_9419_b14, func_940E_b14_body, 2);
