// Player-carrying platforms (8 KB bank 29, $B2AF-$B2FD and $B8F8-$B930): the descending
// platform step that presses a player on top down with it, and the conveyor that shifts a
// touching player sideways by one of two 24-bit amounts ($B92B-$B930).
#include "game/enemies/bank29/internal.h"
#include "game/objects/objects.h"
#include "game/ram.h"
#include "runtime/kit.h"

namespace {
// Two 24-bit amounts added to the player's x, by obj_anim AND 1: fraction, pixel, screen.
constexpr uint16_t conveyor_x_sub = 0xB92B;
constexpr uint16_t conveyor_x = 0xB92D;
constexpr uint16_t conveyor_x_screen = 0xB92F;
constexpr uint8_t kFloorSet = 0x00;
}  // namespace

// $B2AF: contact with the platform raised by one line: a player above it goes 2 lines down
// (with the 240-line wrap); $B2DC: on contact the player's floor probe (set 0) puts it on a
// solid tile's top; $B2EE: X back from tmp_0f; $B2F0: the platform down by its y speed, kept
// on screen 0 (returning through $B2AE when it already is). X kept; tmp_0f clobbered.
BODY(func_B2AF_b14_body) {
    switch (entry) {
    case 1: goto l_B2DC;
    case 2: goto l_B2EE;
    case 3: goto l_B2F0;
    default: break;
    }
    lda_absx(obj_y);
    pha();
    dec_absx(obj_y);
    if (!jsr(0xB2B6, func_FAE2)) return;
    pla();
    sta_absx(obj_y);
    if (bcs()) goto l_B2F0;
    lda_abs(obj_y);
    cmp_absx(obj_y);
    if (bcs()) goto l_B2DC;
    lda_abs(obj_y);
    clc();
    adc_imm(0x02);
    sta_abs(obj_y);
    cmp_imm(0xF0);
    if (bcc()) goto l_B2DC;
    adc_imm(0x0F);  // carry set: +$10
    sta_abs(obj_y);
    inc_abs(obj_y_screen);
l_B2DC:
    stx_zp(tmp_0f);
    ldx_imm(0x00);
    ldy_imm(kFloorSet);
    if (!jsr(0xB2E2, func_E8D6)) return;
    lda_zp(tmp_10);
    and_imm(0x10);
    if (beq()) goto l_B2EE;
    if (!jsr(0xB2EB, func_EE13)) return;
l_B2EE:
    ldx_zp(tmp_0f);
l_B2F0:
    if (!jsr(0xB2F0, func_F759)) return;
    lda_absx(obj_y_screen);
    if (beq_back()) return tail(func_B2AE_b14);
    lda_imm(0x00);
    sta_absx(obj_y_screen);
    return rts();
}
ENTRY(func_B2AF_b14, func_B2AF_b14_body, 0);
ENTRY(func_B2DC_b14, func_B2AF_b14_body, 1);
ENTRY(func_B2EE_b14, func_B2AF_b14_body, 2);
ENTRY(func_B2F0_b14, func_B2AF_b14_body, 3);

// $B8F8: conveyor: contact with the platform raised by one line ($B903 stores A back into
// obj_y and takes the carry as the result) adds the 24-bit amount for obj_anim AND 1 to the
// player's x; no contact returns ($B92A). X kept.
BODY(func_B8F8_b14_body) {
    switch (entry) {
    case 1: goto l_B903;
    case 2: goto l_B92A;
    default: break;
    }
    lda_absx(obj_y);
    pha();
    dec_absx(obj_y);
    if (!jsr(0xB8FF, func_FAE2)) return;
    pla();
l_B903:
    sta_absx(obj_y);
    if (bcs()) goto l_B92A;
    lda_absx(obj_anim);
    and_imm(0x01);
    tay();
    clc();
    lda_abs(obj_x_sub);
    adc_absy(conveyor_x_sub);
    sta_abs(obj_x_sub);
    lda_abs(obj_x);
    adc_absy(conveyor_x);
    sta_abs(obj_x);
    lda_abs(obj_x_screen);
    adc_absy(conveyor_x_screen);
    sta_abs(obj_x_screen);
l_B92A:
    return rts();
}
ENTRY(func_B8F8_b14, func_B8F8_b14_body, 0);
ENTRY(func_B903_b14, func_B8F8_b14_body, 1);
ENTRY(func_B92A_b14, func_B8F8_b14_body, 2);
